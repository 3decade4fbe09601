/*
 * Lays out the code panel's four edits and two buttons in a grid and exposes them as public
 * members. The sale window reads them through entrada, fills them with rellenar and routes Enter
 * through siguiente.
 */
#include "pos/sale/ui/PanelCodigo.h"
#include "platform/TextoSinControles.h"
#include "pos/sale/ui/BotoneraTPV.h"
#include "shared/tickets/TicketService.h"
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace orv {

PanelCodigo::PanelCodigo(QWidget *parent)
    : QWidget(parent), codigo(new QLineEdit(this)), descripcion(new QLineEdit(this)), cantidad(new QLineEdit(this)),
      precio(new QLineEdit(this)), buscar(botonTPV(this, QStringLiteral("BtnF9"), QStringLiteral("[F9] "))),
      anadir(botonTPV(this, QStringLiteral("Btn_linea"), QStringLiteral("[F10] Añadir al ticket")))
{
    setObjectName(QStringLiteral("Panel_cod"));
    auto *g = new QGridLayout(this);
    auto label = [&](const QString &name, const QString &text, int row) {
        auto *l = new QLabel(text, this);
        l->setObjectName(name);
        g->addWidget(l, row, 0);
    };
    label(QStringLiteral("Label1"), QStringLiteral("Código / código de barras"), 0);
    label(QStringLiteral("Label2"), QStringLiteral("Descripción"), 1);
    label(QStringLiteral("Label3"), QStringLiteral("Cantidad"), 2);
    label(QStringLiteral("Label4"), QStringLiteral("Precio"), 3);
    codigo->setObjectName(QStringLiteral("Edit1"));
    codigo->setMaxLength(20);
    descripcion->setObjectName(QStringLiteral("DBEdit5"));
    // What a ticket line keeps of it.
    descripcion->setMaxLength(AnchoTextoLinea);
    rechazarControles(codigo);
    rechazarControles(descripcion);
    cantidad->setObjectName(QStringLiteral("DBEdit4"));
    precio->setObjectName(QStringLiteral("DBEdit6"));
    g->addWidget(codigo, 0, 1);
    g->addWidget(descripcion, 1, 1);
    g->addWidget(cantidad, 2, 1);
    g->addWidget(precio, 3, 1);
    // Unlike the other panel buttons, this one can take the focus, so siguiente can move the focus
    // to it.
    anadir->setFocusPolicy(Qt::StrongFocus);
    g->addWidget(buscar, 0, 2);
    g->addWidget(anadir, 4, 1);
    g->setRowStretch(5, 1);
    // Search starts disabled until setAbierta(true); the add button does not.
    buscar->setEnabled(false);
}

VentaTPV::EntradaCodigo PanelCodigo::entrada() const
{
    return {codigo->text(), descripcion->text(), cantidad->text(), precio->text()};
}

void PanelCodigo::rellenar(const VentaTPV::EntradaCodigo &c)
{
    codigo->setText(c.codigo);
    descripcion->setText(c.articulo);
    cantidad->setText(c.cantidad);
    precio->setText(c.precio);
    // Focus and selection on the quantity let the next keys replace it.
    cantidad->setFocus();
    cantidad->selectAll();
}

void PanelCodigo::limpiar()
{
    for (QLineEdit *e : {codigo, descripcion, cantidad, precio})
        e->clear();
}

void PanelCodigo::setAbierta(bool abierta)
{
    buscar->setEnabled(abierta);
    anadir->setEnabled(abierta);
    for (QLineEdit *e : {codigo, descripcion, cantidad, precio})
        e->setEnabled(abierta);
}

bool PanelCodigo::siguiente(QWidget *w, bool sinPrecio)
{
    // Any other widget, the code box included, returns false and leaves Enter to the caller.
    if (w != cantidad && w != precio && w != descripcion)
        return false;
    // The add button is the target from the price always, and from the quantity when sinPrecio is
    // false.
    QWidget *sig = anadir;
    if (w == descripcion)
        sig = cantidad;
    else if (w == cantidad && sinPrecio)
        sig = precio;
    sig->setFocus();
    // A button only gets the focus; an edit also has its text selected.
    if (auto *e = qobject_cast<QLineEdit *>(sig))
        e->selectAll();
    return true;
}

} // namespace orv
