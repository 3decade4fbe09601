#pragma once
// The console's printing as its windows reach it: the slips and the cash drawer (ImpresionRecibos)
// and the change dialog Frmcambio wired to them, made once by the main window and living for the
// whole run. The keypad dialog, the account windows and the lists call these.
#include <QObject>
#include <functional>
#include <memory>
#include <optional>
#include "console/receipts/ReciboImpresion.h"
#include "shared/change/Cambio.h"

class QWidget;

namespace orv {

class Database;
class TFrmcambio;
class Translator;

// What one payment pays: tickets (each with what of it is paid now), rows owed on no ticket, and
// the sum asked.
struct CobroConsola {
    QList<ImpresionRecibos::ParteCobro> partes;
    QList<std::pair<QString, Money>> sueltas;
    Money total;
    // Accounts sold by this payment whose login cards were not printed: the receipt carries
    // their cards (ImprimirTicketConCuentas).
    QStringList cuentas;
};

class ImpresionConsola : public QObject {
    Q_OBJECT
public:
    // ventana: the main window (parent of the dialog); lenguaje: its language file, followed as it
    // changes; config: printer and ports (db and tr are filled in here).
    ImpresionConsola(QWidget *ventana, std::function<Database *()> db, const Translator &lenguaje,
                     ImpresionRecibos::Config config = {});
    ~ImpresionConsola() override;

    ImpresionRecibos &recibos() { return *recibos_; }
    FilaCambio &fila() { return *fila_; }
    TFrmcambio &cambio() { return *cambio_; }

    // A payment: the dialog prepared (Total, IdTicket, LoginCuenta, BtnImprimir.Tag), the amount
    // handed over set to 0, the dialog shown modally. tag 0 prints the receipt, 1 the receipt with
    // the login card of loginCuenta.
    void MostrarCambio(Money total, int idTicket, const QString &loginCuenta = {}, int tag = 0);
    // A payment of the keypad: one ticket paid whole is MostrarCambio; several tickets, or part of
    // one, are asked as their sum, named on the display as due now, and "Imprimir Ticket" prints
    // one slip of them all (ImprimirCobro) with this payment's amount handed over and change.
    void MostrarCobro(const CobroConsola &c);
    // A session's cost was added to ticket idTick, whose amount is now importeTicket: while the
    // dialog shows that ticket it asks what it asked plus what was added, and, once no station
    // holds the ticket any more (ultimo), what of it was left owed for such a station. Returns
    // what the ticket grew by since the dialog last read it and what was released; nothing when
    // the dialog does not show that ticket.
    struct Crecimiento {
        Money anadido, liberado;
    };
    std::optional<Crecimiento> ActualizarTicket(int idTick, Money importeTicket, bool ultimo);
    // Whether the dialog is asking the ticket with that number now.
    bool CobrandoTicket(const QString &numero) const;
    // Every close of the change dialog (the keypad dialog ends itself with Cancel here).
    void setAlCerrarCambio(std::function<void()> f) { alCerrar_ = std::move(f); }

private:
    const Translator &lenguaje_;
    std::unique_ptr<ImpresionRecibos> recibos_;
    std::unique_ptr<FilaCambioDb> fila_;
    TFrmcambio *cambio_ = nullptr;
    std::function<void()> alCerrar_;
    std::function<Database *()> db_;
    std::optional<Money> importeTicket_;   // the shown ticket's amount when last read
    QString numeroTicket_;                  // and its number
    std::optional<CobroConsola> cobro_;     // the payment shown, when not one ticket paid whole
    QStringList cuentasRecibo_;             // the accounts whose cards the receipt carries
    void mostrar(Money total, int idTicket, const QString &loginCuenta, int tag, bool ahora);
};

} // namespace orv
