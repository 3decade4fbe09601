#pragma once
// Page 6 of the options window: the ticket counter and layout, the ticket printer with its
// printer.ini codes, and the texts printed on a balance and a voucher receipt.
#include <array>
#include "config/options/OpcionesPaginas.h"
#include "config/options/ui/OpcPagina.h"

class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QSpinBox;

namespace orv {

class OpcTickets : public OpcPagina {
    Q_OBJECT
public:
    OpcTickets(TFrmConsola &consola, const Translator &lenguaje, QWidget *parent);

    void cargar(const Opciones &o) override;
    void leer(Opciones &o) const override;
    // Rows 100 and on of the tree are the texts' own pages.
    void mostrarSubpagina(int n) override;

    // What printer.ini gets from the page.
    PrinterIni leerPrinter() const;
    // The next ticket number asked for.
    int siguiente() const;

private:
    QSpinBox *ultimo_ = nullptr, *siguiente_ = nullptr;
    QComboBox *desglose_ = nullptr, *cargo_ = nullptr, *impresora_ = nullptr, *puerto_ = nullptr;
    std::array<QPlainTextEdit *, 4> textos_{};   // Re_Txt_3 .. Re_Txt_6
    std::array<QLineEdit *, 25> codigos_{};
    QRadioButton *cajon1_ = nullptr, *cajon2_ = nullptr;
    QStackedWidget *textosTicket_ = nullptr;
};

} // namespace orv
