// The ticket service on both engines: numbers, rows, lines and stock written all or nothing, the
// id from the insert, and two programs issuing tickets at the same moment on one database.
#include <QtTest>
#include <QProcess>
#include <QSqlRecord>
#include <thread>
#include "common/TestDb.h"
#include "shared/tickets/TicketService.h"
#include "shared/db/Database.h"

using namespace orv;

namespace {

LineaTicket linea(int idArt, qint64 raw, double cant, const QString &texto, const QString &codigo, bool stock)
{
    LineaTicket l;
    l.idArt = idArt;
    l.importe = Money::fromRaw(raw);
    l.cant = cant;
    l.precio = Money::fromRaw(cant != 0 ? qint64(raw / cant) : raw);
    l.articulo = texto;
    l.codigo = codigo;
    l.idTax = 1;
    l.bajarStock = stock;
    return l;
}

int articulo(Database &db, const QString &codigo, double stock)
{
    return db.insertReturning(QStringLiteral("INSERT INTO articulos (codigo, articulo, precio, stock) VALUES (?, ?, 0, ?)"),
                              {codigo, codigo, stock}, QStringLiteral("id")).toInt();
}

} // namespace

class TstTicketService : public QObject {
    Q_OBJECT
private slots:
    void issueWithLinesAndStock_data() { orvtest::addEngineRows(); }
    void issueWithLinesAndStock();
    void allOrNothing_data() { orvtest::addEngineRows(); }
    void allOrNothing();
    void counterAndLookups_data() { orvtest::addEngineRows(); }
    void counterAndLookups();
    void settingsRaiseTheCounter_data() { orvtest::addEngineRows(); }
    void settingsRaiseTheCounter();
    void twoProgramsAtOnce_data() { orvtest::addEngineRows(); }
    void twoProgramsAtOnce();
    void linesInWrittenOrder_data() { orvtest::addEngineRows(); }
    void linesInWrittenOrder();
    void crossingStockOrders();
    void deadlockRetried_data();
    void deadlockRetried();
};

void TstTicketService::issueWithLinesAndStock()
{
    ORV_TEST_DB_CONTENT(t, orvtest::TestDb::Seeded);
    Database &db = t.db();
    db.exec(QStringLiteral("UPDATE contador SET num_ticket = 41"));
    const int cafe = articulo(db, QStringLiteral("CAFE"), 10);
    TicketService s(db, QStringLiteral("Ana O'Neil"));
    const TicketEmitido e = s.EmitirTicket(
        Money::fromRaw(43500), 0, QString(), true,
        {linea(cafe, 24000, 2, QStringLiteral("Café con leche y tostada grande"), QStringLiteral("CAFE"), true),
         linea(0, 10000, 1, QStringLiteral("It's free text"), QStringLiteral("123456789012345678901234"), false),
         linea(-1, 9500, 1, QStringLiteral("Puesto 3 0:10:00"), QString(), false)});
    QCOMPARE(e.numero, 42);
    QCOMPARE(s.UltimoNumTicket(), 42);   // the last number issued

    const std::optional<TicketLeido> tk = s.LeerTicket(e.idTick);
    QVERIFY(tk);
    QCOMPARE(tk->numero, QStringLiteral("42"));
    QCOMPARE(tk->importe, Money::fromRaw(43500));
    QCOMPARE(tk->npuesto, 0);
    QCOMPARE(tk->conta, 1);
    QCOMPARE(tk->operador, QStringLiteral("Ana O'Neil"));
    QVERIFY(tk->fecha.isValid());
    // FECHA and HORA are one instant
    QVERIFY(db.scalar(QStringLiteral("SELECT COUNT(*) FROM ticket WHERE fecha = hora AND id_tick = ?"), {e.idTick}).toInt() == 1);

    const QList<LineaLeida> l = s.LineasTicket(e.idTick);
    QCOMPARE(l.size(), 3);
    QCOMPARE(l.at(0).articulo, QStringLiteral("Café con leche y tos"));   // cut to 20
    QCOMPARE(l.at(0).cant, 2.0);
    QCOMPARE(l.at(0).precio, Money::fromRaw(12000));
    QCOMPARE(l.at(1).articulo, QStringLiteral("It's free text"));
    QCOMPARE(l.at(1).codigo, QStringLiteral("12345678901234567890"));
    QCOMPARE(l.at(2).idArt, -1);
    Money suma;
    for (const LineaLeida &x : l)
        suma += x.importe;
    QCOMPARE(suma, tk->importe);
    // only the article line lowers the stock, by its quantity
    QCOMPARE(db.scalar(QStringLiteral("SELECT stock FROM articulos WHERE id = ?"), {cafe}).toDouble(), 8.0);

    // lines added later raise the total relative to what it is now
    db.exec(QStringLiteral("UPDATE ticket SET importe = importe + 500 WHERE id_tick = ?"), {e.idTick});   // another program
    s.AnadirLineas(e.idTick, {linea(cafe, 12000, 1, QStringLiteral("Café"), QStringLiteral("CAFE"), true)});
    QCOMPARE(s.LeerTicket(e.idTick)->importe, Money::fromRaw(43500 + 500 + 12000));
    QCOMPARE(db.scalar(QStringLiteral("SELECT stock FROM articulos WHERE id = ?"), {cafe}).toDouble(), 7.0);

    // a session's amount: station, mode, not accounted any more
    s.SumarSesion(e.idTick, 7, Money::fromRaw(20000), ModoContador);
    const TicketLeido tk2 = *s.LeerTicket(e.idTick);
    QCOMPARE(tk2.npuesto, 7);
    QCOMPARE(tk2.modo, QStringLiteral("CONTADOR"));
    QCOMPARE(tk2.conta, 0);
    QCOMPARE(tk2.importe, Money::fromRaw(43500 + 500 + 12000 + 20000));
}

void TstTicketService::allOrNothing()
{
    ORV_TEST_DB_CONTENT(t, orvtest::TestDb::Seeded);
    Database &db = t.db();
    const int cafe = articulo(db, QStringLiteral("CAFE"), 10);
    TicketService s(db);
    bool lanzado = false;
    try {
        s.EmitirTicket(Money::fromUnits(3), 0, QString(), true,
                       {linea(cafe, 30000, 3, QStringLiteral("Café"), QStringLiteral("CAFE"), true)},
                       [&](const TicketEmitido &) { db.exec(QStringLiteral("INSERT INTO no_such_table VALUES (1)")); });
    } catch (const DbError &) {
        lanzado = true;
    }
    QVERIFY(lanzado);
    // nothing stays: no ticket, no line, the stock and the counter as they were
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM ticket")).toInt(), 0);
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM lintick")).toInt(), 0);
    QCOMPARE(db.scalar(QStringLiteral("SELECT stock FROM articulos")).toDouble(), 10.0);
    QCOMPARE(s.UltimoNumTicket(), 0);
    QCOMPARE(s.EmitirTicket(Money(), 0, QString(), false).numero, 1);

    // without the contador row no number can be issued, and the operator is told why
    db.exec(QStringLiteral("DELETE FROM contador"));
    try {
        s.EmitirTicket(Money(), 0, QString(), false);
        QFAIL("a ticket was issued without a counter");
    } catch (const DbError &e) {
        QVERIFY(e.text().contains(QStringLiteral("contador")));
    }
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM ticket")).toInt(), 1);

    // two counter rows: no number is taken for granted, nothing is written, neither row is raised
    db.exec(QStringLiteral("INSERT INTO contador (num_ticket) VALUES (5), (9)"));
    for (bool conLineas : {false, true}) {
        try {
            s.EmitirTicket(Money::fromUnits(1), 0, QString(), false, conLineas ? QList<LineaTicket>{LineaTicket{}} : QList<LineaTicket>{});
            QFAIL("a ticket was issued with two counters");
        } catch (const DbError &e) {
            QVERIFY2(e.text().contains(QStringLiteral("more than one row")), qPrintable(e.text()));
        }
    }
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM ticket")).toInt(), 1);
    QCOMPARE(db.scalar(QStringLiteral("SELECT SUM(num_ticket) FROM contador")).toInt(), 14);
}

void TstTicketService::counterAndLookups()
{
    ORV_TEST_DB_CONTENT(t, orvtest::TestDb::Seeded);
    Database &db = t.db();
    TicketService s(db);
    const TicketEmitido a = s.EmitirTicket(Money::fromUnits(1), 2, ModoPrepago, false);
    const TicketEmitido b = s.EmitirTicket(Money::fromUnits(2), 3, ModoContador, false);
    QCOMPARE(b.numero, a.numero + 1);
    QVERIFY(b.idTick != a.idTick);
    QCOMPARE(s.BuscarTicket(QStringLiteral("2"))->idTick, b.idTick);
    QCOMPARE(s.BuscarTicket(QStringLiteral(" 1 "))->modo, QStringLiteral("PREPAGO"));
    QVERIFY(!s.BuscarTicket(QStringLiteral("3")));
    QVERIFY(!s.BuscarTicket(QString()));
    QVERIFY(!s.LeerTicket(b.idTick + 100));

    // the settings set the sequence: the next ticket follows the number stored
    QVERIFY(s.SubirNumTicket(501));
    QCOMPARE(s.EmitirTicket(Money(), 0, QString(), false).numero, 501);

    // an old database with a number twice: the first issued is the one found
    const int viejo = s.InsertarTicket(QStringLiteral("77"), Money::fromUnits(7), 0, QString(), false);
    s.InsertarTicket(QStringLiteral("77"), Money::fromUnits(8), 0, QString(), false);
    QCOMPARE(s.BuscarTicket(QStringLiteral("77"))->idTick, viejo);

    // the statements the service keeps follow the connection when it is opened again
    QCOMPARE(s.SiguienteNumTicket(), 502);
    db.reconnect();
    QCOMPARE(s.SiguienteNumTicket(), 503);
    const int tras = s.InsertarTicket(QStringLiteral("78"), Money::fromUnits(9), 0, QString(), false);
    QCOMPARE(s.LeerTicket(tras)->numero, QStringLiteral("78"));
}

// The settings windows' "next ticket": the counter only rises, a NULL counter counts as 0 and a
// missing row is made, so the next ticket gets the number asked for.
void TstTicketService::settingsRaiseTheCounter()
{
    ORV_TEST_DB_CONTENT(t, orvtest::TestDb::Seeded);
    enum Fila { Numero, Nulo, Ninguna };
    const struct { Fila fila; int siguiente; bool cambia; std::optional<int> queda; } casos[] = {
        {Numero, 501, false, 500},      // next = last + 1: nothing
        {Numero, 10, false, 500},       // never back (tickets issued while the window was open)
        {Numero, 1000, true, 999},
        {Nulo, 100, true, 99},
        {Nulo, 1, false, std::nullopt},
        {Ninguna, 100, true, 99},
        {Ninguna, 1, false, std::nullopt},
    };
    TicketService s(t.db());
    for (const auto &c : casos) {
        t.db().exec("DELETE FROM contador");
        if (c.fila != Ninguna)
            t.db().exec("INSERT INTO contador (num_ticket) VALUES (?)", {c.fila == Numero ? QVariant(500) : QVariant()});
        const QByteArray caso = QByteArray::number(int(c.fila)) + " -> " + QByteArray::number(c.siguiente);
        QVERIFY2(s.SubirNumTicket(c.siguiente) == c.cambia, caso.constData());
        const QVariant queda = t.db().scalar("SELECT num_ticket FROM contador");
        QVERIFY2(queda.isNull() == !c.queda, caso.constData());
        if (c.queda) {
            QCOMPARE(queda.toInt(), *c.queda);
            QCOMPARE(t.db().scalar("SELECT COUNT(*) FROM contador").toInt(), 1);
            QCOMPARE(s.EmitirTicket(Money(), 0, QString(), false).numero, *c.queda + 1);
        }
    }
}

void TstTicketService::twoProgramsAtOnce()
{
    ORV_TEST_DB_CONTENT(t, orvtest::TestDb::Seeded);
    const QString exe = QCoreApplication::applicationDirPath() + QStringLiteral("/ticket_writer");
    QVERIFY2(QFileInfo::exists(exe), qPrintable(exe));
    const int n = 1000;
    auto args = [&](const QString &tag) {
        if (t.engine() == DbEngine::SQLite)
            return QStringList{QStringLiteral("sqlite"), t.params().file, QString::number(n), tag};
        return QStringList{QStringLiteral("postgres"), t.params().server, t.params().database, QString::number(n), tag};
    };
    QProcess a, b;
    a.start(exe, args(QStringLiteral("A")));
    b.start(exe, args(QStringLiteral("B")));
    QVERIFY(a.waitForStarted() && b.waitForStarted());
    QVERIFY(a.waitForFinished(180000));
    QVERIFY(b.waitForFinished(180000));
    QVERIFY2(a.exitCode() == 0, a.readAllStandardError().constData());
    QVERIFY2(b.exitCode() == 0, b.readAllStandardError().constData());

    Database &db = t.db();
    // every number once, 1 .. 2n, and the counter at the last
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM ticket")).toInt(), 2 * n);
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(DISTINCT num_ticket) FROM ticket")).toInt(), 2 * n);
    QCOMPARE(db.scalar(QStringLiteral("SELECT MIN(CAST(num_ticket AS INTEGER)) FROM ticket")).toInt(), 1);
    QCOMPARE(db.scalar(QStringLiteral("SELECT MAX(CAST(num_ticket AS INTEGER)) FROM ticket")).toInt(), 2 * n);
    QCOMPARE(db.scalar(QStringLiteral("SELECT num_ticket FROM contador")).toInt(), 2 * n);
    // no line lost or misplaced: three per ticket, all of that writer's ticket, adding up to it
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM lintick")).toInt(), 6 * n);
    Query q = db.query(QStringLiteral(
        "SELECT t.id_tick, t.operador, t.importe, COUNT(l.id_tick), SUM(l.importe), MIN(l.codigo), MAX(l.codigo) "
        "FROM ticket t LEFT JOIN lintick l ON l.id_tick = t.id_tick "
        "GROUP BY t.id_tick, t.operador, t.importe"));
    q.exec();
    int tickets = 0;
    QSet<QString> codigos;
    while (q.next()) {
        ++tickets;
        const QString tag = q.value(1).toString();
        const Money importe = Dialect::toMoney(q.value(2));
        QCOMPARE(q.value(3).toInt(), 3);
        QCOMPARE(Dialect::toMoney(q.value(4)), importe);
        const QString codigo = q.value(5).toString();
        QCOMPARE(q.value(6).toString(), codigo);
        // the code names the writer and its ticket i, whose amount is i + 1
        QCOMPARE(codigo, tag + QLatin1Char('-') + QString::number(importe.raw() / Money::Scale - 1));
        codigos.insert(codigo);
    }
    QCOMPARE(tickets, 2 * n);
    QCOMPARE(codigos.size(), 2 * n);
}

namespace {

// Waits until some connection of the database waits for a row lock.
bool alguienEspera(Database &db)
{
    for (int i = 0; i < 500; ++i) {
        if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database() "
                                     "AND wait_event_type = 'Lock'")).toInt() > 0)
            return true;
        QThread::msleep(10);
    }
    return false;
}

// A till's sale on its own connection, in a thread of its own; the error text it met, if any.
struct Venta {
    QString error;           // before the thread, which writes them
    TicketEmitido emitido;
    std::thread hilo;
    // esperaMs: the connection's lock wait, as the programs set it (0: the server's default).
    Venta(const orvtest::TestDb &t, QList<LineaTicket> lineas, int esperaMs = 0)
        : hilo([this, &t, lineas, esperaMs] {
              try {
                  auto db = t.connect();
                  if (esperaMs > 0)
                      db->setLockWait(esperaMs);
                  TicketService s(*db);
                  Money total;
                  for (const LineaTicket &l : lineas)
                      total += l.importe;
                  emitido = s.EmitirTicket(total, 0, QString(), true, lineas);
              } catch (const DbError &e) {
                  error = e.text() + QStringLiteral(" [") + QString::fromLatin1(e.sqlState()) + QLatin1Char(']');
              } catch (const std::exception &e) {
                  error = QString::fromUtf8(e.what());
              }
          })
    {
    }
};

} // namespace

// Another program holding the first article and then asking for the second (as a ticket
// modification does) while a sale lists the articles the other way round: no deadlock, both done.
// A ticket's lines read back in the order written, also when a later line lands in space the
// engine freed before the earlier ones (PostgreSQL puts a row wherever a vacuum left room).
void TstTicketService::linesInWrittenOrder()
{
    ORV_TEST_DB_CONTENT(t, orvtest::TestDb::Seeded);
    Database &db = t.db();
    TicketService s(db);
    const TicketEmitido relleno = s.EmitirTicket(Money(), 0, QString(), true);
    QList<LineaTicket> muchas;
    for (int i = 0; i < 400; ++i)
        muchas << linea(0, 100, 1, QStringLiteral("Relleno %1").arg(i), QString(), false);
    s.AnadirLineas(relleno.idTick, muchas);
    const TicketEmitido e = s.EmitirTicket(Money(), 1, QString(), false, {linea(0, 10000, 1, QStringLiteral("Primera"), QString(), false)});
    db.exec(QStringLiteral("DELETE FROM lintick WHERE id_tick = ?"), {relleno.idTick});
    db.exec(db.engine() == DbEngine::PostgreSQL ? QStringLiteral("VACUUM lintick") : QStringLiteral("VACUUM"));
    s.AnadirLineas(e.idTick, {linea(0, 20000, 1, QStringLiteral("Segunda"), QString(), false)});
    s.AnadirLineas(e.idTick, {linea(0, 30000, 1, QStringLiteral("Tercera"), QString(), false)});
    QStringList textos;
    for (const LineaLeida &l : s.LineasTicket(e.idTick))
        textos << l.articulo;
    QCOMPARE(textos, (QStringList{QStringLiteral("Primera"), QStringLiteral("Segunda"), QStringLiteral("Tercera")}));
}

void TstTicketService::crossingStockOrders()
{
    if (!orvtest::engineAvailable(DbEngine::PostgreSQL))
        QSKIP("No PostgreSQL test cluster");
    orvtest::TestDb t(DbEngine::PostgreSQL, orvtest::TestDb::Seeded);
    const int a = articulo(t.db(), QStringLiteral("A"), 10);
    const int b = articulo(t.db(), QStringLiteral("B"), 10);
    auto otro = t.connect();
    otro->exec(QStringLiteral("SET deadlock_timeout = '100ms'"));   // it would be the one to fail
    otro->begin();
    otro->exec(QStringLiteral("UPDATE articulos SET stock = stock - 1 WHERE id = ?"), {a});
    Venta v(t, {linea(b, 10000, 1, QStringLiteral("B"), QStringLiteral("B"), true),
                linea(a, 10000, 1, QStringLiteral("A"), QStringLiteral("A"), true)});
    QVERIFY(alguienEspera(t.db()));
    QThread::msleep(300);   // the sale has taken whatever it takes before waiting
    try {
        otro->exec(QStringLiteral("UPDATE articulos SET stock = stock - 1 WHERE id = ?"), {b});
        otro->commit();
    } catch (const DbError &e) {
        otro->rollback();
        v.hilo.join();
        QFAIL(qPrintable(e.text()));
    }
    v.hilo.join();
    QVERIFY2(v.error.isEmpty(), qPrintable(v.error));
    QCOMPARE(t.db().scalar(QStringLiteral("SELECT stock FROM articulos WHERE id = ?"), {a}).toDouble(), 8.0);
    QCOMPARE(t.db().scalar(QStringLiteral("SELECT stock FROM articulos WHERE id = ?"), {b}).toDouble(), 8.0);
}

void TstTicketService::deadlockRetried_data()
{
    QTest::addColumn<int>("espera");        // the sale's lock wait, ms
    QTest::addColumn<double>("tardanza");   // s the other side takes to ask for A once the sale waits
    // The console's lock wait runs out long before the server looks for a deadlock; the other
    // programs' runs out about when it does.
    QTest::newRow("console") << 200 << 0.0;
    QTest::newRow("point of sale") << 1000 << 0.0;
    // The other side asks for A only just after the sale's first wait ran out: a run again at once
    // takes A back first and meets the deadlock; after the pause (100 and 250 ms) it finds A taken.
    QTest::newRow("console, other side slow") << 200 << 0.21;
    QTest::newRow("point of sale, other side slow") << 1000 << 1.05;
}

// A real deadlock between a sale and another program that takes the same stock the other way
// round, with the other program never the one to give way: the sale rolls back, lets the other
// finish, and is recorded by its second run, once; the operator sees nothing. The other program is
// one server-side block (B, then A once the sale really waits for B, behind it), so it commits
// the moment it has A. When it asks for A late (its backend not given the processor in time on a
// loaded machine), the sale's first wait has already run out: the second run must not take A
// back at once, or it meets the deadlock itself and the sale is refused.
void TstTicketService::deadlockRetried()
{
    QFETCH(int, espera);
    QFETCH(double, tardanza);
    if (!orvtest::engineAvailable(DbEngine::PostgreSQL))
        QSKIP("No PostgreSQL test cluster");
    orvtest::TestDb t(DbEngine::PostgreSQL, orvtest::TestDb::Seeded);
    const int a = articulo(t.db(), QStringLiteral("A"), 10);
    const int b = articulo(t.db(), QStringLiteral("B"), 10);
    const int tickets = t.db().scalar(QStringLiteral("SELECT COUNT(*) FROM ticket")).toInt();
    auto otro = t.connect();
    otro->setLockWait(0);
    otro->exec(QStringLiteral("SET deadlock_timeout = '60s'"));
    const QString bloque = QStringLiteral(
        "DO $$ BEGIN "
        "UPDATE articulos SET stock = stock - 1 WHERE id = %2; "
        "FOR i IN 1..3000 LOOP "
        "  PERFORM pg_stat_clear_snapshot(); "
        "  EXIT WHEN EXISTS (SELECT 1 FROM pg_stat_activity WHERE datname = current_database() "
        "                    AND pg_backend_pid() = ANY (pg_blocking_pids(pid))); "
        "  PERFORM pg_sleep(0.01); "
        "END LOOP; "
        "PERFORM pg_sleep(%3); "
        "UPDATE articulos SET stock = stock - 1 WHERE id = %1; "
        "END $$").arg(a).arg(b).arg(tardanza);
    QString errorOtro;
    std::thread hiloOtro([&] {
        try {
            otro->exec(bloque);
        } catch (const DbError &e) {
            errorOtro = e.text();
        }
    });
    // The other program holds B (it is in its loop) before the sale begins.
    bool tieneB = false;
    for (int i = 0; i < 3000 && !tieneB; ++i) {
        tieneB = t.db().scalar(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database() "
                                              "AND wait_event = 'PgSleep'")).toInt() > 0;
        if (!tieneB)
            QThread::msleep(10);
    }
    // The sale takes A, then waits for B; the other then waits for A.
    Venta v(t, {linea(a, 10000, 1, QStringLiteral("A"), QStringLiteral("A"), true),
                linea(b, 10000, 1, QStringLiteral("B"), QStringLiteral("B"), true)},
            espera);
    v.hilo.join();
    hiloOtro.join();
    QVERIFY(tieneB);
    QVERIFY2(errorOtro.isEmpty(), qPrintable(errorOtro));
    QVERIFY2(v.error.isEmpty(), qPrintable(v.error));
    QCOMPARE(t.db().scalar(QStringLiteral("SELECT COUNT(*) FROM ticket")).toInt(), tickets + 1);
    QCOMPARE(t.db().scalar(QStringLiteral("SELECT COUNT(*) FROM lintick WHERE id_tick = ?"), {v.emitido.idTick}).toInt(), 2);
    QCOMPARE(t.db().scalar(QStringLiteral("SELECT stock FROM articulos WHERE id = ?"), {a}).toDouble(), 8.0);
    QCOMPARE(t.db().scalar(QStringLiteral("SELECT stock FROM articulos WHERE id = ?"), {b}).toDouble(), 8.0);
}

QTEST_GUILESS_MAIN(TstTicketService)
#include "tst_ticket_service.moc"
