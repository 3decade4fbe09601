#pragma once
// The action panel of the station views: three bars (session, computer, group actions) of
// collapsible items, and the grid's popup menu mirroring them. Only the actions the selection
// allows are shown (CalcularAccionesVisibles); the popup's twins are enabled exactly then.
#include "console/grid/RejillaPuestos.h"
#include <QWidget>
#include <array>

class QMenu;
class QScrollArea;
class QPushButton;
class QVBoxLayout;
class QAction;

namespace orv {

class AccionesPanel : public QWidget {
    Q_OBJECT
public:
    // imagenes: the action pictures (16 x 16) by position.
    AccionesPanel(const QList<QPixmap> &imagenes, QWidget *parent = nullptr);

    void setTextos(const TextoClave &tr);
    void mostrar(const AccionesVisibles &v);
    AccionesVisibles visibles() const { return visibles_; }
    QMenu *popup() const { return popup_; }
    QPushButton *boton(AccionPuesto a) const { return botones_[std::size_t(a)]; }
    QAction *accionMenu(AccionPuesto a) const { return menu_[std::size_t(a)]; }
    // Up/Down/Enter while the panel has the focus (the keyboard hook).
    bool tecla(int key);
    // Tab into the panel: the first bar's header, whatever item had the focus before.
    void entrar();

signals:
    void accion(orv::AccionPuesto a);

private:
    void enfocar(int paso);
    std::array<QPushButton *, 3> cabeceras_{};
    std::array<QWidget *, 3> barras_{};
    std::array<QWidget *, 3> cuerpos_{};
    std::array<bool, 3> colapsada_{};
    std::array<bool, 3> conItems_{};
    void ajustarBarra(int b);
    void ajustarAncho();
    QScrollArea *scroll_ = nullptr;
    std::array<QPushButton *, NumAccionesPuesto> botones_{};
    std::array<QAction *, NumAccionesPuesto> menu_{};
    QMenu *popup_ = nullptr;
    AccionesVisibles visibles_;
};

} // namespace orv
