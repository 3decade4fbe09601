#pragma once
// The ticket service: every ticket of the console and of the point of sale is written here. A
// ticket is a `ticket` row with its `lintick` lines; the number comes from `contador`, which
// always holds the last number issued.
//
// Two programs issuing tickets at the same moment must never share a number, and a line must
// never land on another program's ticket: the number is drawn with one atomic UPDATE inside the
// ticket's transaction, the ticket's id comes from its own INSERT (never from a look-up by
// number), and the ticket, its lines and its stock changes are written all or nothing.
//
// Values are bound, money is Money, "now" is the server's. Widget-free; throws DbError.
#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include "shared/money/Money.h"

namespace orv {

class Database;

// One ticket line as written to `lintick`.
struct LineaTicket {
    int idArt = 0;            // articulos.ID; -1 station time; 0 credit, voucher, print or free line
    Money importe;            // line amount
    double cant = 1;          // units
    Money precio;             // unit price
    QString articulo;         // cut to 20 characters when written
    QString codigo;           // cut to 20 characters when written
    bool bono = false;        // credit sales, vouchers and print jobs
    int idTax = 0;
    bool bajarStock = false;  // lower articulos.Stock by cant
};

// A ticket row as read back.
struct TicketLeido {
    int idTick = 0;
    QString numero;
    QDateTime fecha;
    Money importe;
    int npuesto = 0;
    QString modo;
    int conta = 0;
    QString operador;
    QString observaciones;
};

// A ticket line as read back (for the ticket displays).
struct LineaLeida {
    int idArt = 0;
    Money importe;
    double cant = 0;
    Money precio;
    QString articulo;
    QString codigo;
    bool bono = false;
    int idTax = 0;
};

// What issuing a ticket gives back.
struct TicketEmitido {
    int idTick = 0;
    int numero = 0;
    QString numeroTexto() const { return QString::number(numero); }
};

// Width of ARTICULO and CODIGO in lintick.
constexpr int AnchoTextoLinea = 20;

// The ticket modes a session writes.
inline const QString ModoContador = QStringLiteral("CONTADOR");
inline const QString ModoPrepago = QStringLiteral("PREPAGO");

class TicketService {
public:
    // operador: the operator logged in, recorded on every ticket (ticket.OPERADOR).
    explicit TicketService(Database &db, QString operador = {});
    ~TicketService();
    TicketService(TicketService &&) noexcept;
    void setOperador(const QString &nombre) { operador_ = nombre; }
    const QString &operador() const { return operador_; }
    Database &db() { return db_; }

    // --- The three writers every ticket goes through ----------------------------------------------
    // Draws the next number: contador.num_ticket + 1, stored at once in one statement, so no two
    // callers ever draw the same number. Call it inside the ticket's transaction (a rollback gives
    // the number back). Throws DbError when the contador row is missing.
    int SiguienteNumTicket();
    // The settings' "next ticket": contador.num_ticket raised to siguiente - 1, never lowered,
    // compared with its value at the moment of writing (tickets issued meanwhile are never
    // numbered twice). A NULL counter counts as 0; a missing row is made when siguiente is above 1.
    // Returns whether the counter changed.
    bool SubirNumTicket(int siguiente);
    // InsertarTicket: one ticket row stamped with the server's now in FECHA and HORA and the
    // operator; returns its ID_TICK from the insert itself.
    int InsertarTicket(const QString &numero, Money importe, int npuesto, const QString &modo, bool contabilizado);
    // InsertarLinTicket: one line (texts cut to 20 characters); with bajarStock the article's
    // Stock is lowered by the quantity, relative to its current value.
    void InsertarLinTicket(int idTick, int idArt, Money importe, double cant, Money precio, const QString &articulo,
                           const QString &codigo, bool bono, int idTax, bool bajarStock);
    void InsertarLinTicket(int idTick, const LineaTicket &l);

    // --- Whole tickets ----------------------------------------------------------------------------
    // Issues a ticket in one transaction: the next number, the ticket row, its lines and their
    // stock changes (by ascending article id), then `extra` (movements, balances) with the new
    // ticket. All or nothing; without `extra`, run once more when the engine aborts it for a
    // deadlock or a serialization failure.
    TicketEmitido EmitirTicket(Money importe, int npuesto, const QString &modo, bool contabilizado,
                               const QList<LineaTicket> &lineas = {},
                               const std::function<void(const TicketEmitido &)> &extra = {});
    // Adds lines to an existing ticket and their amounts to its total, in one transaction
    // (IMPORTE is raised relative to its current value); stock as EmitirTicket, and run once more
    // on a deadlock or a serialization failure.
    void AnadirLineas(int idTick, const QList<LineaTicket> &lineas);

    // A session's amount onto a ticket: NPUESTO = the station, IMPORTE raised by the amount
    // relative to its current value, CONTA 0 (it is to be accounted again), MODO = the mode.
    void SumarSesion(int idTick, int npuesto, Money importe, const QString &modo);

    // --- Reading ----------------------------------------------------------------------------------
    // The ticket with that number (the first issued, should an old database hold it twice).
    std::optional<TicketLeido> BuscarTicket(const QString &numero);
    std::optional<TicketLeido> LeerTicket(int idTick);
    QList<LineaLeida> LineasTicket(int idTick);
    // contador.num_ticket, the last number issued (0 when the row is missing).
    int UltimoNumTicket();

private:
    TicketEmitido emitir(Money importe, int npuesto, const QString &modo, bool contabilizado,
                         const QList<LineaTicket> &lineas, const std::function<void(const TicketEmitido &)> &extra);
    // PostgreSQL: number, ticket and lines in one statement (one round trip).
    TicketEmitido emitirDeUnaVez(Money importe, int npuesto, const QString &modo, bool contabilizado,
                                 const QList<LineaTicket> &lineas);
    void bajarStock(int idArt, double cant);

    Database &db_;
    QString operador_;
    // The writers' statements, kept from ticket to ticket on this connection (made at first use).
    struct Sentencias;
    std::unique_ptr<Sentencias> sentencias_;
    Sentencias &sentencias();
};

} // namespace orv
