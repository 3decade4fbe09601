#pragma once
// Many controls show no sign of holding the focus under the program's style: flat tool buttons,
// link buttons, a push button that is the default anyway, frameless lists and grids, canvases.
// Installed once on the application, this draws a ring inside whichever such control the keyboard
// moved the focus to, so the operator always sees where a key goes.
#include <QObject>
#include <QPointer>

class QWidget;

namespace orv {

// Whether `w`'s style already marks the focus on its own (text boxes, spin and combo boxes, check
// and radio boxes, tab bars, sliders): those get no ring.
bool marcaFocoPropia(const QWidget *w);

class MarcoFoco : public QObject {
public:
    // Installs the ring on the running application (once; later calls do nothing).
    static void instalar();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
    void seguir(QWidget *nuevo);
    void colocar();

    QPointer<QWidget> dueno_;
    QPointer<QWidget> anillo_;
};

} // namespace orv
