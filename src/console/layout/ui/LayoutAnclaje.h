#pragma once
// Docking of a window into its host panel of the main window (the print monitor into "JvMonitor",
// the message queue into "JvMensajes"). The window lives in the panel's body; dragging the panel's
// header out of the panel floats it as a tool window of its own, and the panel then shows its
// docking zone: a header "Zona de anclaje" and a label that docks the window back when clicked.
// The floating window also docks when it is dropped on the zone: moved there by its title bar and
// left there. Only this panel's own window is ever docked into it.
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QTimer>

class QLabel;
class QSplitter;
class QWidget;

namespace orv {

class LayoutAnclaje : public QObject {
    Q_OBJECT
public:
    // panel: the host (its body is panel->objectName() + "Body"), in a splitter whose bar above
    // the panel is disabled while the window floats, also after the panel moves to another
    // splitter; header: what is dragged out; zona: the docking zone's name ("JvMonitorAnclaje");
    // texto: the zone's label.
    LayoutAnclaje(QWidget *panel, QWidget *header, const QString &zona, const QString &titulo, const QString &texto);

    // The docked window: the first widget in the panel's body other than the zone; null without one.
    QWidget *ventana() const;
    bool flotante() const { return flotante_; }
    // Floats the window at this place (screen coordinates); nothing without a window.
    void desacoplar(const QRect &geometria);
    // Docks the window back, filling the panel (the label's click).
    void acoplar();
    // The floating window follows its panel when the View menu shows or hides it.
    void panelVisible(bool shown);
    QWidget *zona() const { return zona_; }
    bool separadorHabilitado() const;
    QLabel *etiqueta() const { return etiqueta_; }
    // The zone's header and label, in the main window's language.
    void setTextos(const QString &titulo, const QString &texto);

signals:
    void desacoplada();
    void acoplada();
    // The floating window was closed by its own close button: the host hides the panel as the
    // View menu does.
    void cerrada();

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void habilitarSeparador(bool on);
    QSplitter *splitter() const;
    void trasMover();

    QWidget *panel_;
    QWidget *header_;
    QWidget *zona_ = nullptr;
    QLabel *etiqueta_ = nullptr;
    QLabel *cabeceraZona_ = nullptr;
    QPointer<QWidget> flotando_;
    QSize minimoAcoplada_, maximoAcoplada_;   // the docked window's limits (a window's title may widen them)
    bool flotante_ = false;
    bool arrastre_ = false;
    QPoint inicio_;
    QTimer soltado_{this};   // a floating window that stopped moving has been dropped
};

} // namespace orv
