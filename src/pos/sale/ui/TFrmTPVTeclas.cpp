// The sale window's keyboard: Enter, Escape and Delete, the function keys, the arrows that page
// the buttons, and the keys that stand for the on-screen keypad.
#include "pos/sale/ui/TFrmTPV.h"
#include "pos/sale/ui/BotoneraTPV.h"
#include "pos/sale/ui/PanelCodigo.h"
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace orv {

void TFrmTPV::keyPressEvent(QKeyEvent *e)
{
    QMainWindow::keyPressEvent(e);
}

namespace {

// The keypad key a key of the keyboard stands for, outside a text being edited.
std::optional<std::pair<VentaTPV::Tecla, int>> teclaDelTeclado(int key)
{
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return std::pair{VentaTPV::Tecla::Digito, key - Qt::Key_0};
    switch (key) {
    case Qt::Key_C: return std::pair{VentaTPV::Tecla::C, 0};
    case Qt::Key_Asterisk: return std::pair{VentaTPV::Tecla::Por, 0};
    case Qt::Key_Minus: return std::pair{VentaTPV::Tecla::Menos, 0};
    case Qt::Key_Period:
    case Qt::Key_Comma: return std::pair{VentaTPV::Tecla::Punto, 0};
    case Qt::Key_Slash: return std::pair{VentaTPV::Tecla::Barra, 0};
    default: return std::nullopt;
    }
}

// The arrow keys page the buttons: left and right the articles, up and down the families.
std::optional<PanelBotones::Flecha> flechaDe(int key)
{
    switch (key) {
    case Qt::Key_Left: return PanelBotones::Flecha::ArticulosArriba;
    case Qt::Key_Right: return PanelBotones::Flecha::ArticulosAbajo;
    case Qt::Key_Up: return PanelBotones::Flecha::FamiliasArriba;
    case Qt::Key_Down: return PanelBotones::Flecha::FamiliasAbajo;
    default: return std::nullopt;
    }
}

} // namespace

// Enter in the code panel: the code is looked up, the other fields move on. False when the key
// is not the panel's.
bool TFrmTPV::introPanelCodigo(QWidget *w)
{
    if (w == codigo_->codigo) {
        Edit1Enter();
        return true;
    }
    return codigo_->siguiente(w, venta_->leerPrecio(codigo_->precio->text()).value.value_or(Money()).isZero());
}

// The function keys: each one presses its button when the button would take the click.
bool TFrmTPV::teclaFuncion(int key, PanelTPV panel)
{
    auto pulsar = [this](QAbstractButton *b, void (TFrmTPV::*accion)()) {
        if (b->isEnabled())
            (this->*accion)();
    };
    switch (key) {
    case Qt::Key_F1: pulsar(BtnF1, &TFrmTPV::BtnF1Click); return true;
    case Qt::Key_F2: pulsar(BtnF2, &TFrmTPV::BtnF2Click); return true;
    case Qt::Key_F3: pulsar(BtnF3, &TFrmTPV::BtnF3Click); return true;
    case Qt::Key_F4: pulsar(BtnF4, &TFrmTPV::BtnF4Click); return true;
    case Qt::Key_F6: pulsar(BtnF6, &TFrmTPV::BtnF6Click); return true;
    case Qt::Key_F5:
        switch (panel) {
        case PanelTPV::Buscar: mostrarPanel(PanelTPV::Botones); break;
        case PanelTPV::Botones: mostrarPanel(PanelTPV::Codigo); break;
        case PanelTPV::Codigo: mostrarPanel(PanelTPV::Imagenes); break;
        case PanelTPV::Imagenes: mostrarPanel(PanelTPV::Botones); break;
        }
        return true;
    case Qt::Key_F9:
        if (panel == PanelTPV::Codigo && codigo_->buscar->isEnabled())
            codigo_->buscar->click();
        return true;
    case Qt::Key_F10:
        if (panel == PanelTPV::Codigo && codigo_->anadir->isEnabled())
            BtnlineaClick();
        return true;
    default: return false;
    }
}

bool TFrmTPV::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() != QEvent::KeyPress || !venta_)
        return QMainWindow::eventFilter(o, e);
    auto *w = qobject_cast<QWidget *>(o);
    if (!w || w->window() != this || QApplication::activeModalWidget())
        return false;
    const int key = static_cast<QKeyEvent *>(e)->key();
    const bool enEdicion = qobject_cast<QLineEdit *>(QApplication::focusWidget()) != nullptr;
    const PanelTPV panel = venta_->panel();
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (panel == PanelTPV::Codigo && introPanelCodigo(w))
            return true;
        if (w == codigo_->anadir) {
            // A push button of a main window does not take Enter by itself.
            if (panel == PanelTPV::Codigo && codigo_->anadir->isEnabled())
                BtnlineaClick();
            return true;
        }
        teclado(VentaTPV::Tecla::Intro);
        return true;
    case Qt::Key_Escape:
        salir();
        return true;
    case Qt::Key_Delete:
        // Delete removes the last line, except while the operator edits a text.
        if (enEdicion)
            return false;
        teclado(VentaTPV::Tecla::Supr);
        return true;
    default: break;
    }
    if (teclaFuncion(key, panel))
        return true;
    if (const auto f = flechaDe(key)) {
        if (panel != PanelTPV::Botones && panel != PanelTPV::Imagenes)
            return false;
        botonera_->pulsarFlecha(*f, panel == PanelTPV::Imagenes);
        return true;
    }
    if (enEdicion)
        return false;   // typing in an edit is typing, not the keypad
    if (const auto t = teclaDelTeclado(key)) {
        teclado(t->first, t->second);
        return true;
    }
    return false;
}

} // namespace orv
