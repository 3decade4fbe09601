/*
 * Paints menus and menu-bar items through a proxy style built on Fusion, and leaves every other
 * element to Fusion. sizeFromContents enlarges each non-separator item so it fits an image column
 * and a small icon with margins. drawControl then fills that space with the column, the selection
 * frame, the background of a checked item, the icon, the caption, the right-aligned shortcut and
 * the submenu arrow.
 */
#include "console/app/ui/TXPMenuItemPainter.h"
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>

namespace orv {

TXPMenuItemPainter::TXPMenuItemPainter()
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))),
      ShadowColor(136, 141, 157),
      ImageBackgroundColor(216, 216, 209),
      SelectionFrameBrush(182, 189, 210),
      SelectionFramePen(10, 36, 106),
      SeparatorColor(166, 166, 166),
      CheckedImageBackColor(212, 213, 216),
      CheckedImageBackColorSelected(133, 146, 181)
{
}

QSize TXPMenuItemPainter::sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                                           const QWidget *widget) const
{
    QSize s = QProxyStyle::sizeFromContents(type, option, size, widget);
    if (type == CT_MenuItem) {
        const auto *mi = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
        if (mi && mi->menuItemType != QStyleOptionMenuItem::Separator) {
            // With the default margins of 6 and 4, each item grows 10 pixels wider.
            s.rwidth() += ImageMarginLeft + ImageMargin;
            // For example, a 16-pixel small icon needs 16 + 2×4 = 24 pixels, so the item is at
            // least 26 pixels tall.
            s.rheight() = qMax(s.height(), pixelMetric(PM_SmallIconSize, option, widget) + 2 * ImageMargin) + 2;
        }
    }
    return s;
}

void TXPMenuItemPainter::drawControl(ControlElement element, const QStyleOption *option, QPainter *p,
                                     const QWidget *widget) const
{
    if (element == CE_MenuBarItem) {
        const auto *mi = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
        if (!mi) {
            QProxyStyle::drawControl(element, option, p, widget);
            return;
        }
        // A disabled item never shows as selected, here and in the menu items below.
        const bool selected = (mi->state & State_Selected) && (mi->state & State_Enabled);
        p->fillRect(mi->rect, selected ? QColor(Qt::white) : mi->palette.color(QPalette::Window));
        if (selected) {
            p->setPen(SelectionFramePen);
            // Shrinking by one pixel keeps the right and bottom edges of the frame inside the
            // item's rectangle.
            p->drawRect(mi->rect.adjusted(0, 0, -1, -1));
        }
        drawItemText(p, mi->rect, Qt::AlignCenter | Qt::TextShowMnemonic | Qt::TextSingleLine, mi->palette,
                     mi->state & State_Enabled, mi->text, QPalette::ButtonText);
        return;
    }
    if (element != CE_MenuItem) {
        QProxyStyle::drawControl(element, option, p, widget);
        return;
    }
    const auto *mi = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
    if (!mi) {
        QProxyStyle::drawControl(element, option, p, widget);
        return;
    }
    const int icon = pixelMetric(PM_SmallIconSize, option, widget);
    // With a 16-pixel icon and the default margins, the column is 6 + 16 + 4 = 26 pixels wide.
    const int col = anchoColumnaImagen(icon);
    const QRect r = mi->rect;
    const QRect columna(r.left(), r.top(), col, r.height());
    // Every return after this point restores the painter first, so pen changes do not leak to the
    // next item.
    p->save();
    p->fillRect(r, mi->palette.color(QPalette::Base));
    p->fillRect(columna, ImageBackgroundColor);
    if (mi->menuItemType == QStyleOptionMenuItem::Separator) {
        const int y = r.center().y();
        p->setPen(SeparatorColor);
        // The separator line starts 4 pixels past the image column and runs to the item's right
        // edge.
        p->drawLine(r.left() + col + 4, y, r.right(), y);
        p->restore();
        return;
    }
    const bool enabled = mi->state & State_Enabled;
    const bool selected = (mi->state & State_Selected) && enabled;
    if (selected) {
        p->fillRect(r.adjusted(0, 0, -1, -1), SelectionFrameBrush);
        p->setPen(SelectionFramePen);
        p->drawRect(r.adjusted(0, 0, -1, -1));
    }
    // The icon is centred vertically: in a 26-pixel item, a 16-pixel icon starts 5 pixels below
    // the top.
    const QRect imagen(r.left() + ImageMarginLeft, r.top() + (r.height() - icon) / 2, icon, icon);
    if (mi->checked) {
        // The checked background reaches 2 pixels around the image, and the frame is drawn just
        // inside that area.
        p->fillRect(imagen.adjusted(-2, -2, 2, 2), selected ? CheckedImageBackColorSelected : CheckedImageBackColor);
        p->setPen(SelectionFramePen);
        p->drawRect(imagen.adjusted(-2, -2, 1, 1));
    }
    if (!mi->icon.isNull()) {
        // Rendering at the device's pixel ratio keeps icons sharp on high-DPI screens; disabled
        // items get the dimmed icon mode.
        const QPixmap pm = mi->icon.pixmap(QSize(icon, icon), p->device() ? p->device()->devicePixelRatio() : 1.0,
                                           enabled ? QIcon::Normal : QIcon::Disabled);
        p->drawPixmap(imagen, pm);
    }
    // Caption, then the shortcut at the right after a tab.
    QString texto = mi->text;
    QString atajo;
    // Only the first tab splits the text, so a later tab stays in the shortcut.
    const int tab = texto.indexOf(QLatin1Char('\t'));
    if (tab >= 0) {
        atajo = texto.mid(tab + 1);
        texto.truncate(tab);
    }
    // The caption stops before the reserved shortcut width plus 12 pixels, so a long caption does
    // not run over the shortcut.
    const QRect rt = r.adjusted(col + 8, 0, -(mi->reservedShortcutWidth + 12), 0);
    const QPalette::ColorRole rol = QPalette::Text;
    drawItemText(p, rt, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextShowMnemonic | Qt::TextSingleLine,
                 mi->palette, enabled, texto, rol);
    if (!atajo.isEmpty())
        drawItemText(p, r.adjusted(0, 0, -12, 0), Qt::AlignVCenter | Qt::AlignRight | Qt::TextSingleLine,
                     mi->palette, enabled, atajo, rol);
    if (mi->menuItemType == QStyleOptionMenuItem::SubMenu) {
        QStyleOption flecha = *option;
        // An 8×8 arrow, centred vertically, sits 12 pixels in from the right edge.
        flecha.rect = QRect(r.right() - 12, r.top() + (r.height() - 8) / 2, 8, 8);
        drawPrimitive(PE_IndicatorArrowRight, &flecha, p, widget);
    }
    p->restore();
}

} // namespace orv
