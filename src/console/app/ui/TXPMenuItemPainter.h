#pragma once
// The main menu's item painter, drawn through a Qt style: an image column in its own colour on the
// left of every item, selected items as a filled and framed rectangle, separators that start after
// the image column, the menu bar's selected item on white. Set on the menu bar and on each of its
// menus (menus are windows of their own and do not inherit a widget's style).
#include <QColor>
#include <QProxyStyle>

namespace orv {

class TXPMenuItemPainter : public QProxyStyle {
    Q_OBJECT
public:
    TXPMenuItemPainter();

    QColor ShadowColor;
    QColor ImageBackgroundColor;
    QColor SelectionFrameBrush;     // solid
    QColor SelectionFramePen;       // solid
    QColor SeparatorColor;
    QColor CheckedImageBackColor;
    QColor CheckedImageBackColorSelected;
    // Margins around an item's picture: the style's own, grown by 6 on the left and 4 elsewhere.
    int ImageMarginLeft = 6;
    int ImageMargin = 4;

    // Width of the image column of a menu whose pictures are iconSize wide.
    int anchoColumnaImagen(int iconSize) const { return ImageMarginLeft + iconSize + ImageMargin; }

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget = nullptr) const override;
};

} // namespace orv
