#pragma once
// The credit windows' own frame. They show no system title bar or border: a coloured strip along
// the top (Shape_caption) carries the window's caption (lbl_caption) and a close button
// (TrayBtn1), and a thin line of the strip's colour edges the rest. The close button closes the
// window as the system's close would. Where the window may be moved, pressing the left button on
// it or on its title moves it with the pointer for as long as the button is held.
#include <QObject>
#include <QPoint>

class QDialog;
class QLabel;
class QLayout;
class QWidget;

namespace orv {

class TTrayBtn;

class MarcoRecarga : public QObject {
public:
    // Lays the strip and then `contenido` (the window's controls, not yet set on any widget) out
    // on `ventana`, whose title is copied into the strip now. Call it before the window's language
    // file is applied, so that the close button's hint is translated with the rest.
    static MarcoRecarga *instalar(QDialog *ventana, QLayout *contenido, bool arrastrable);

    QWidget *Shape_caption = nullptr;
    QLabel *lbl_caption = nullptr;
    TTrayBtn *TrayBtn1 = nullptr;

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    MarcoRecarga(QDialog *ventana, bool arrastrable);
    void pintarBorde();

    QDialog *ventana_;
    bool arrastrable_;
    bool arrastrando_ = false;
    QPoint agarre_;   // where the pointer holds the window, from its top-left corner
};

} // namespace orv
