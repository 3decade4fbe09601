#pragma once
// The on-screen keypad of the point of sale: digits, C, / * - . , Delete and Enter, each
// pressed as the keyboard's own key would be.
#include <QWidget>
#include "pos/sale/VentaTPV.h"

namespace orv {

class TecladoTPV : public QWidget {
    Q_OBJECT
public:
    explicit TecladoTPV(QWidget *parent = nullptr);

signals:
    void tecla(VentaTPV::Tecla t, int digito);
};

} // namespace orv
