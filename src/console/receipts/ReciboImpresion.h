#pragma once
// The console's printing of slips and its cash drawer: ImprimirRaw, ImprimirTicket,
// ImprimirTicketCuenta, ImprimirEstadoCuenta, ImprimirDatosCuenta and AbrirCajon of the main
// window, on the main thread. The windows (change dialog, keypad dialog, account windows, lists)
// call these; the texts come from Recibo.h, the bytes go out through RawPrinter.
//
// No ticket printer chosen (or a print queue the spooler does not know): the warning "conf_imp"
// is shown and nothing is printed (the caller goes on). A printer or drawer that fails throws ErrorImpresion with the system's text, which the
// caller shows.
#include <QLocale>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <stdexcept>
#include "shared/receipts/Recibo.h"
#include "platform/RawPrinter.h"

namespace orv {

class Database;

class ErrorImpresion : public std::runtime_error {
public:
    explicit ErrorImpresion(const QString &text) : std::runtime_error(text.toStdString()), text_(text) {}
    const QString &text() const { return text_; }
private:
    QString text_;
};

class ImpresionRecibos {
public:
    struct Config {
        std::function<Database *()> db;             // the console's connection
        std::function<QString(const QString &)> tr;   // the main window's texts
        QString printerIni;                           // empty: database/printer.ini of the programs
        QString puertoCajon = QStringLiteral("/dev/ttyS0");   // the serial drawer's port ("COM1")
        std::optional<QLocale> locale;                // none: the program's locale at each slip
        std::function<QDateTime()> ahora;             // empty: Clock::instance().now()
    };
    explicit ImpresionRecibos(Config c);
    // What an account in session at a station has left now (seconds, money), for the card of a
    // receipt printed while it runs; nullopt when the account is in no session.
    struct SaldoVivo {
        std::int64_t segundos = 0;
        Money dinero;
    };
    void setSaldoEnSesion(std::function<std::optional<SaldoVivo>(const QString &login)> f) { saldoEnSesion_ = std::move(f); }
    // The main window's texts, once its language file is loaded.
    void setTextos(std::function<QString(const QString &)> tr) { c_.tr = std::move(tr); }
    void setLocale(const QLocale &l) { c_.locale = l; }

    // The whole text as one RAW job on the ticket printer. false: no printer chosen (warned).
    bool ImprimirRaw(const QString &texto);
    // The receipt of a ticket, with the amounts of the scratch row udart.
    bool ImprimirTicket(int idTick);
    bool ImprimirTicketCuenta(int idTick, bool sinCredito, const QString &login, const QString &password,
                              const QString &tiempo, const QString &copias, const QString &credito);
    // One ticket of a payment and what of it is paid now (the rest paid before or still owed).
    struct ParteCobro {
        int idTick = 0;
        Money ahora;
        Money pendiente;
    };
    // The receipt of a payment over several tickets, or over part of one (recibo::cobro).
    bool ImprimirCobro(const QList<ParteCobro> &partes, const QList<std::pair<QString, Money>> &sueltas,
                       Money entregado, Money cambio);
    // Prepaid codes created together: with a ticket and one code, its receipt with the card; with
    // several, the shared ticket's receipt once and then one card per code (each customer takes
    // their own); without a ticket, the cards. false: no printer chosen (warned once).
    bool ImprimirCodigos(int idTick, const QList<TarjetaCuenta> &tarjetas);
    // The receipt with the card of an account read from `cuentas` (the change dialog's print with
    // Tag 1), with what was handed over and the change.
    bool ImprimirTicketConCuenta(int idTick, const QString &login, Money entregado = {}, Money cambio = {});
    // Accounts sold together whose login cards were not printed: one account, its receipt with
    // the card; several, the receipt with the payment and then one card per account.
    bool ImprimirTicketConCuentas(int idTick, const QStringList &logins, Money entregado = {}, Money cambio = {});
    // The login card of an account or prepaid code read from `cuentas` (a code's has no money).
    bool ImprimirLoginDe(const QString &login, bool codigo);
    // The card of an account as it stands now: the stored balances, or, while it is in session,
    // what the station shows of the kind its session spends (time for time accounts and codes,
    // money for money accounts). An account that is no longer there gives an empty card.
    TarjetaCuenta TarjetaDe(const QString &login, bool sinCredito);
    bool ImprimirEstadoCuenta(const QString &login, const QString &nombre, const QString &fecha, const QString &hora,
                              const QString &concepto, const QString &saldoAnterior, const QString &movimiento,
                              const QString &saldoActual);
    bool ImprimirDatosCuenta(bool sinCredito, const QString &login, const QString &password, const QString &tiempo,
                             const QString &copias, const QString &credito);
    // Through the printer (CashDrawer 1) or the serial port. false: no printer chosen (warned).
    bool AbrirCajon();

    CodigosImpresora codigos() const;
    EntornoRecibo entorno();
    // The ticket printer named by the options, read at start and again at every slip (the one
    // last read serves while the options cannot be read).
    void ElegirImpresora();

private:
    Database &db();
    QString printerIni() const;
    bool enviar(const QByteArray &bytes);
    QString impresora();
    Config c_;
    std::optional<QString> impresoraLeida_;
    std::function<std::optional<SaldoVivo>(const QString &)> saldoEnSesion_;
};

} // namespace orv
