#pragma once
// The point of sale's code panel: a line typed by its code or barcode, description, quantity and
// price, with the article search [F9] and [F10] to add it to the ticket.
#include <QWidget>
#include "pos/sale/VentaTPV.h"

class QLineEdit;
class QPushButton;

namespace orv {

class PanelCodigo : public QWidget {
    Q_OBJECT
public:
    explicit PanelCodigo(QWidget *parent = nullptr);

    // What the fields hold, as the sale reads a typed line.
    VentaTPV::EntradaCodigo entrada() const;
    // The fields of an article chosen, the quantity selected for typing over.
    void rellenar(const VentaTPV::EntradaCodigo &c);
    void limpiar();
    // The fields and buttons take input only while a ticket is open.
    void setAbierta(bool abierta);
    // Enter in description, quantity or price moves on: description -> quantity -> add, a line
    // without a price yet stopping at the price. False for a widget that is not one of them.
    bool siguiente(QWidget *w, bool sinPrecio);

    QLineEdit *const codigo, *const descripcion, *const cantidad, *const precio;
    QPushButton *const buscar, *const anadir;
};

} // namespace orv
