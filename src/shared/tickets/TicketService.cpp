#include "shared/tickets/TicketService.h"
#include <QSqlRecord>   // before Database.h, which uses it
#include "shared/db/Database.h"
#include <algorithm>

namespace orv {

namespace {

// A sale with no mode (the point of sale, an account's credits) stores MODO empty, never NULL.
QString modoGuardado(const QString &modo)
{
    return modo.isNull() ? QStringLiteral("") : modo;
}

TicketLeido leerTicket(const Query &q)
{
    TicketLeido t;
    t.idTick = q.toInt(0);
    t.numero = q.toString(1);
    t.fecha = q.toDateTime(2);
    t.importe = q.toMoney(3);
    t.npuesto = q.toInt(4);
    t.modo = q.toString(5);
    t.conta = q.toInt(6);
    t.operador = q.toString(7);
    t.observaciones = q.toString(8);
    return t;
}

const char *const ColumnasTicket =
    "SELECT id_tick, num_ticket, fecha, importe, npuesto, modo, conta, operador, observaciones FROM ticket ";

// A line beyond what any typed amount may be is a fault upstream: it never reaches a ticket.
void comprobarImporte(Money importe, Money precio)
{
    const Money max = Money::typedLimit();
    if (importe > max || importe < -max || precio > max || precio < -max)
        throw DbError(QStringLiteral("A ticket line's amount is out of range (at most %1): nothing was written.")
                          .arg(max.toString(2)));
}

void comprobarImportes(const QList<LineaTicket> &lineas)
{
    for (const LineaTicket &l : lineas)
        comprobarImporte(l.importe, l.precio);
}

// The stock changes of these lines, one per article, in ascending article id: every writer of
// stock takes the articles' row locks in this one order, so two tills never wait on each other
// in a circle.
QList<std::pair<int, double>> cambiosDeStock(const QList<LineaTicket> &lineas)
{
    QList<std::pair<int, double>> r;
    for (const LineaTicket &l : lineas) {
        if (!l.bajarStock)
            continue;
        auto it = std::find_if(r.begin(), r.end(), [&l](const auto &c) { return c.first == l.idArt; });
        if (it == r.end())
            r.append({l.idArt, l.cant});
        else
            it->second += l.cant;
    }
    std::sort(r.begin(), r.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    return r;
}

} // namespace

// Each is prepared once and run again for every ticket; a reconnection of the database makes the
// query take a statement of the new connection by itself.
struct TicketService::Sentencias {
    explicit Sentencias(Database &db)
        : numero(db, QStringLiteral("UPDATE contador SET num_ticket = COALESCE(num_ticket, 0) + 1 RETURNING num_ticket")),
          ticket(db, QStringLiteral("INSERT INTO ticket (num_ticket, fecha, hora, importe, npuesto, modo, conta, operador) "
                                    "VALUES (?, %1, %1, ?, ?, ?, ?, ?) RETURNING id_tick").arg(db.dialect().now())),
          linea(db, QStringLiteral("INSERT INTO lintick (id_tick, id_art, importe, cant, precio, articulo, codigo, bono, idtax) "
                                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"))
    {
    }
    Query numero, ticket, linea;
};

TicketService::TicketService(Database &db, QString operador) : db_(db), operador_(std::move(operador)) {}
TicketService::~TicketService() = default;
TicketService::TicketService(TicketService &&) noexcept = default;

TicketService::Sentencias &TicketService::sentencias()
{
    if (!sentencias_)
        sentencias_ = std::make_unique<Sentencias>(db_);
    return *sentencias_;
}

int TicketService::SiguienteNumTicket()
{
    // One statement reads and raises the counter: a second issuer waits for this transaction
    // (PostgreSQL's row lock, SQLite's writer lock) and then sees the raised value.
    Query &q = sentencias().numero;
    q.exec();
    if (!q.next())
        throw DbError(QStringLiteral("The ticket counter (table contador) has no row: no ticket number can be issued."));
    const int n = q.toInt(0);
    if (q.next())
        throw DbError(QStringLiteral("The ticket counter (table contador) has more than one row."));
    return n;
}

bool TicketService::SubirNumTicket(int siguiente)
{
    const int ultimo = siguiente - 1;
    Transaction tx(db_);
    Query q = db_.query(QStringLiteral("UPDATE contador SET num_ticket = ? WHERE COALESCE(num_ticket, 0) < ?"));
    q.bind(ultimo).bind(ultimo).exec();
    bool cambiado = q.numRowsAffected() > 0;
    if (!cambiado && ultimo > 0 && db_.scalar(QStringLiteral("SELECT COUNT(*) FROM contador")).toInt() == 0) {
        db_.exec(QStringLiteral("INSERT INTO contador (num_ticket) VALUES (?)"), {ultimo});
        cambiado = true;
    }
    tx.commit();
    return cambiado;
}

int TicketService::UltimoNumTicket()
{
    return db_.scalar(QStringLiteral("SELECT num_ticket FROM contador")).toInt();
}

int TicketService::InsertarTicket(const QString &numero, Money importe, int npuesto, const QString &modo,
                                  bool contabilizado)
{
    Query &q = sentencias().ticket;
    q.bindText(numero).bindMoney(importe).bindInt(npuesto).bindText(modoGuardado(modo)).bindInt(contabilizado).bindText(operador_).exec();
    if (!q.next())
        throw DbError(QStringLiteral("The insert returned no row."));
    return q.toInt(0);
}

void TicketService::InsertarLinTicket(int idTick, int idArt, Money importe, double cant, Money precio,
                                      const QString &articulo, const QString &codigo, bool bono, int idTax,
                                      bool bajarStock)
{
    comprobarImporte(importe, precio);
    Query &q = sentencias().linea;
    q.bindInt(idTick).bindInt(idArt).bindMoney(importe).bindReal(cant).bindMoney(precio)
        .bindText(articulo.left(AnchoTextoLinea)).bindText(codigo.left(AnchoTextoLinea)).bindInt(bono).bindInt(idTax).exec();
    if (bajarStock)
        this->bajarStock(idArt, cant);
}

void TicketService::InsertarLinTicket(int idTick, const LineaTicket &l)
{
    InsertarLinTicket(idTick, l.idArt, l.importe, l.cant, l.precio, l.articulo, l.codigo, l.bono, l.idTax,
                      l.bajarStock);
}

TicketEmitido TicketService::EmitirTicket(Money importe, int npuesto, const QString &modo, bool contabilizado,
                                          const QList<LineaTicket> &lineas,
                                          const std::function<void(const TicketEmitido &)> &extra)
{
    comprobarImportes(lineas);
    // A ticket of lines alone is run again when the engine aborts it for a conflict with another
    // till; `extra` may hold effects of its caller's, so a ticket with it runs once.
    if (!extra)
        return conReintento(db_, [&] { return emitir(importe, npuesto, modo, contabilizado, lineas, extra); });
    return emitir(importe, npuesto, modo, contabilizado, lineas, extra);
}

TicketEmitido TicketService::emitir(Money importe, int npuesto, const QString &modo, bool contabilizado,
                                    const QList<LineaTicket> &lineas,
                                    const std::function<void(const TicketEmitido &)> &extra)
{
    const QList<std::pair<int, double>> stock = cambiosDeStock(lineas);
    if (db_.engine() == DbEngine::PostgreSQL) {
        // A server is a round trip away: the number, the ticket and its lines go in one statement.
        // Alone it is its own transaction; with stock changes or `extra` it runs inside one.
        if (!extra && stock.isEmpty() && db_.transactionDepth() == 0)
            return emitirDeUnaVez(importe, npuesto, modo, contabilizado, lineas);
        Transaction tx(db_);
        const TicketEmitido t = emitirDeUnaVez(importe, npuesto, modo, contabilizado, lineas);
        for (const auto &[id, cant] : stock)
            bajarStock(id, cant);
        if (extra)
            extra(t);
        tx.commit();
        return t;
    }
    Transaction tx(db_);
    TicketEmitido t;
    t.numero = SiguienteNumTicket();
    t.idTick = InsertarTicket(t.numeroTexto(), importe, npuesto, modo, contabilizado);
    for (LineaTicket l : lineas) {
        l.bajarStock = false;
        InsertarLinTicket(t.idTick, l);
    }
    for (const auto &[id, cant] : stock)
        bajarStock(id, cant);
    if (extra)
        extra(t);
    tx.commit();
    return t;
}

TicketEmitido TicketService::emitirDeUnaVez(Money importe, int npuesto, const QString &modo, bool contabilizado,
                                            const QList<LineaTicket> &lineas)
{
    // The counter is raised by the statement's own UPDATE (the row lock makes a second issuer
    // wait); the number is read through a scalar subquery, so a second contador row fails the
    // whole statement instead of issuing two tickets.
    QString sql = QStringLiteral(
        "WITH n AS (UPDATE contador SET num_ticket = COALESCE(num_ticket, 0) + 1 RETURNING num_ticket), "
        "t AS (INSERT INTO ticket (num_ticket, fecha, hora, importe, npuesto, modo, conta, operador) "
        "SELECT CAST((SELECT num_ticket FROM n) AS TEXT), %1, %1, CAST(? AS BIGINT), CAST(? AS INTEGER), ?, "
        "CAST(? AS INTEGER), ? FROM n RETURNING id_tick)").arg(db_.dialect().now());
    if (!lineas.isEmpty()) {
        sql += QStringLiteral(", l AS (INSERT INTO lintick (id_tick, id_art, importe, cant, precio, articulo, codigo, bono, idtax) "
                              "SELECT t.id_tick, v.* FROM t, (VALUES ");
        for (int i = 0; i < lineas.size(); ++i)
            sql += QLatin1String(i ? ", " : "")
                + QLatin1String("(CAST(? AS INTEGER), CAST(? AS BIGINT), CAST(? AS DOUBLE PRECISION), CAST(? AS BIGINT), "
                                "CAST(? AS TEXT), CAST(? AS TEXT), CAST(? AS INTEGER), CAST(? AS INTEGER))");
        sql += QStringLiteral(") AS v) ");
    }
    sql += QStringLiteral(" SELECT t.id_tick, n.num_ticket FROM t, n");
    Query q = db_.query(sql);
    q.bindMoney(importe).bindInt(npuesto).bindText(modoGuardado(modo)).bindInt(contabilizado).bindText(operador_);
    for (const LineaTicket &l : lineas)
        q.bindInt(l.idArt).bindMoney(l.importe).bindReal(l.cant).bindMoney(l.precio).bindText(l.articulo.left(AnchoTextoLinea))
            .bindText(l.codigo.left(AnchoTextoLinea)).bindInt(l.bono).bindInt(l.idTax);
    try {
        q.exec();
    } catch (const DbError &e) {
        if (e.text().contains(QLatin1String("more than one row returned by a subquery")))
            throw DbError(QStringLiteral("The ticket counter (table contador) has more than one row."));
        throw;
    }
    if (!q.next())
        throw DbError(QStringLiteral("The ticket counter (table contador) has no row: no ticket number can be issued."));
    TicketEmitido t;
    t.idTick = q.toInt(0);
    t.numero = q.toInt(1);
    return t;
}

void TicketService::bajarStock(int idArt, double cant)
{
    db_.exec(QStringLiteral("UPDATE articulos SET stock = COALESCE(stock, 0) - ? WHERE id = ?"), {cant, idArt});
}

void TicketService::AnadirLineas(int idTick, const QList<LineaTicket> &lineas)
{
    comprobarImportes(lineas);
    conReintento(db_, [&] {
        // Locks in the order a sale takes them: the articles' stock (ascending id), then the ticket.
        Transaction tx(db_);
        for (const auto &[id, cant] : cambiosDeStock(lineas))
            bajarStock(id, cant);
        Money suma;
        for (LineaTicket l : lineas) {
            l.bajarStock = false;
            InsertarLinTicket(idTick, l);
            suma += l.importe;
        }
        db_.exec(QStringLiteral("UPDATE ticket SET importe = COALESCE(importe, 0) + ? WHERE id_tick = ?"),
                 {Dialect::moneyValue(suma), idTick});
        tx.commit();
    });
}

void TicketService::SumarSesion(int idTick, int npuesto, Money importe, const QString &modo)
{
    db_.exec(QStringLiteral("UPDATE ticket SET npuesto = ?, importe = COALESCE(importe, 0) + ?, conta = 0, modo = ? "
                            "WHERE id_tick = ?"),
             {npuesto, Dialect::moneyValue(importe), modoGuardado(modo), idTick});
}

std::optional<TicketLeido> TicketService::BuscarTicket(const QString &numero)
{
    if (numero.trimmed().isEmpty())
        return std::nullopt;
    Query q = db_.query(QString::fromLatin1(ColumnasTicket)
                        + QStringLiteral("WHERE num_ticket = ? ORDER BY id_tick LIMIT 1"));
    q.bind(numero.trimmed()).exec();
    if (!q.next())
        return std::nullopt;
    return leerTicket(q);
}

std::optional<TicketLeido> TicketService::LeerTicket(int idTick)
{
    Query q = db_.query(QString::fromLatin1(ColumnasTicket) + QStringLiteral("WHERE id_tick = ?"));
    q.bind(idTick).exec();
    if (!q.next())
        return std::nullopt;
    return leerTicket(q);
}

QList<LineaLeida> TicketService::LineasTicket(int idTick)
{
    // Lines in the order they were written: by their number on PostgreSQL, whose rows move into
    // whatever space was freed; by rowid on SQLite, which a database made before the lines were
    // numbered keeps in that order too.
    const QString orden = db_.engine() == DbEngine::SQLite ? QStringLiteral(" ORDER BY rowid") : QStringLiteral(" ORDER BY id_lin");
    Query q = db_.query(QStringLiteral("SELECT id_art, importe, cant, precio, articulo, codigo, bono, idtax "
                                       "FROM lintick WHERE id_tick = ?") + orden);
    q.bind(idTick).exec();
    QList<LineaLeida> r;
    while (q.next()) {
        LineaLeida l;
        l.idArt = q.toInt(0);
        l.importe = q.toMoney(1);
        l.cant = q.toDouble(2);
        l.precio = q.toMoney(3);
        l.articulo = q.toString(4);
        l.codigo = q.toString(5);
        l.bono = q.toInt(6) != 0;
        l.idTax = q.toInt(7);
        r << l;
    }
    return r;
}

} // namespace orv
