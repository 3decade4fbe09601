#pragma once
// The point of sale's devices: the receipt of a stored ticket on the ticket printer (RAW), the cash
// drawer (through the ticket printer or on its own serial port) and the customer display. Settings
// come from the options row and printer.ini at each use, so a change in the settings counts at
// once. Widget-free: failures come back as text for the operator.
#include <QLocale>
#include <QString>
#include <functional>
#include "pos/printing/ReciboTPV.h"
#include "shared/money/Money.h"

namespace orv {

class Database;

class DispositivosTPV {
public:
    struct Resultado {
        enum class Tipo { Hecho, SinImpresora, Error } tipo = Tipo::Hecho;
        QString error;
        bool ok() const { return tipo == Tipo::Hecho; }
    };

    // printerIni: the path of printer.ini; tr: the sale window's texts by key.
    DispositivosTPV(std::function<Database *()> db, QString printerIni, std::function<QString(const QString &)> tr,
                    QLocale locale = QLocale());

    // ImprimirTicket: the receipt of that ticket in the payment being made (nullopt: a copy, with
    // no payment lines).
    Resultado imprimirTicket(int idTick, const std::optional<recibotpv::Pago> &pago);
    // The receipt's text (what imprimirTicket sends).
    QString textoTicket(int idTick, const std::optional<recibotpv::Pago> &pago);
    // AbrirCajon.
    Resultado abrirCajon();
    // EnviarVisor, when the display is switched on in the options; a port that cannot be opened is
    // skipped silently.
    Resultado enviarVisor(const QString &l1, const QString &l2);

    // The language switched: receipts from now on follow its locale.
    void setLocale(const QLocale &l) { locale_ = l; }

    // The ticket printer chosen in the options (impresoratick_tpv).
    QString impresora();

private:
    Database &db();
    std::function<Database *()> db_;
    QString printerIni_;
    std::function<QString(const QString &)> tr_;
    Resultado imprimir(const QString &impresora, const QByteArray &bytes);
    QLocale locale_;
};

} // namespace orv
