// A change to a running session made by the operator, then the console killed (SIGKILL) at once,
// a moment later or a few seconds later (always before the next autosave), and the real console
// started again on what was left, on both engines. A prepaid top-up: the restarted session holds
// the time paid for, its ticket holds the top-up once, and its close neither loses nor adds money.
// A ticket annotated on a counter session: the restarted session's close completes that ticket,
// exactly once.
//
// The operator is the console as main.cpp assembles it, driven by its keys in a process of its own
// (consola_operador); the restart is the built console.
#include "common/ConsolaProceso.h"
#include "common/TestDb.h"
#include "shared/stationlog/SessionLog.h"
#include "shared/tickets/TicketService.h"
#include <QtTest>

using namespace orv;
using namespace orvtest;

class TstConsoleCrashCambios : public QObject {
    Q_OBJECT
private slots:
    void recargaPrepago_data() { filas(); }
    void recargaPrepago();
    void ticketAnotado_data() { filas(); }
    void ticketAnotado();

private:
    static void filas()
    {
        QTest::addColumn<bool>("pg");
        QTest::addColumn<int>("espera");
        for (bool pg : {false, true})
            for (int ms : {0, 700, 4000})
                QTest::newRow(qPrintable(QStringLiteral("%1-%2ms").arg(pg ? "postgres" : "sqlite").arg(ms))) << pg << ms;
    }
};

namespace {

// The operator's console: runs the steps, then is killed `espera` ms after the last one is done.
// Empty on success, else what went wrong.
QString operarYMatar(const Venue &venue, quint16 port, const QStringList &pasos, int espera)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ORVENDA_HOME", venue.home());
    env.insert("XDG_RUNTIME_DIR", venue.runtime());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    const orv::ConnectionParams &c = venue.params();
    QStringList args = c.engine == DbEngine::SQLite ? QStringList{"sqlite", c.file}
                                                    : QStringList{"postgres", c.server, c.database};
    args << QString::number(port) << pasos;
    p.start(QCoreApplication::applicationDirPath() + "/consola_operador", args);
    if (!p.waitForStarted(10000))
        return "consola_operador did not start";
    QByteArray out;
    const QByteArray ultimo = "hecho " + pasos.last().toUtf8();
    const bool hecho = QTest::qWaitFor([&] {
        out += p.readAllStandardOutput();
        return out.contains(ultimo) || p.state() != QProcess::Running;
    }, 60000);
    if (!hecho || !out.contains(ultimo)) {
        p.kill();
        p.waitForFinished(5000);
        return QString::fromUtf8(out + p.readAllStandardError());
    }
    QTest::qWait(espera);
    if (p.state() != QProcess::Running)
        return "consola_operador ended before the kill: " + QString::fromUtf8(p.readAllStandardError());
    ::kill(pid_t(p.processId()), SIGKILL);
    p.waitForFinished(5000);
    return {};
}

// The "session ended" lines of a station in the venue's daily log of today.
QList<SessionLogEntry> lineasFin(const Venue &venue, int puesto)
{
    SessionLog log(nullptr, venue.home() + "/database");
    QList<SessionLogEntry> r;
    for (const SessionLogEntry &e : LeerLog(log.fileFor(QDate::currentDate())).entries)
        if (e.station == puesto && e.event == int(SessionLogEvent::SessionEnded))
            r << e;
    return r;
}

// The restarted console; the station's client logs out once its line shows the session as
// `activa` matches (its kind, and what else the check after the close needs).
void reiniciarYCerrar(const Venue &venue, quint16 port, const char *nombre, const char *ip, const QString &activa)
{
    Console console(venue, port);
    QVERIFY2(console.waitListening(), console.err().constData());
    Station pc(port, nombre, ip);
    pc.dice("ack");
    const QRegularExpression linea(QStringLiteral("< PING \\| ") + activa);
    QVERIFY2(pc.waitFor(linea, 15000), qPrintable(pc.heard()));
    pc.dice("logout");
    const qsizetype desde = pc.heard().indexOf(linea);
    QVERIFY2(QTest::qWaitFor([&] { return pc.heard().indexOf("< PING | LIBRE", desde) >= 0; }, 15000),
             qPrintable(pc.heard()));
    QVERIFY(console.terminate());
}

} // namespace

// Station 3 opened prepaid for 1.00 (30 minutes at 2.00 an hour), topped up by 1.00 through the
// action panel and the keypad.
void TstConsoleCrashCambios::recargaPrepago()
{
    QFETCH(bool, pg);
    QFETCH(int, espera);
    ORV_VENUE_PROCESO(venue, pg);
    const quint16 port = freePort();

    const QString fallo = operarYMatar(venue, port, {"prepago:3:1800:1", "recarga:3:1"}, espera);
    QVERIFY2(fallo.isEmpty(), qPrintable(fallo));
    const auto db = venue.db();
    const int idTick = db->scalar("SELECT MAX(id_tick) FROM ticket WHERE npuesto = 3").toInt();
    auto comprobarTicket = [&] {
        QCOMPARE(Dialect::toMoney(db->scalar("SELECT importe FROM ticket WHERE id_tick = ?", {idTick})), Money::fromUnits(2));
        QCOMPARE(db->scalar("SELECT COUNT(*) FROM lintick WHERE id_tick = ?", {idTick}).toInt(), 2);
    };
    comprobarTicket();

    reiniciarYCerrar(venue, port, "PC03", "192.168.1.103", "PREPAGO");
    if (QTest::currentTestFailed())
        return;
    // The session closed was the one paid for: an hour, on the same ticket, nothing added.
    const QList<SessionLogEntry> fin = lineasFin(venue, 3);
    QCOMPARE(fin.size(), 1);
    QCOMPARE(fin.first().seconds, 3600);
    comprobarTicket();
    QCOMPARE(db->scalar("SELECT COUNT(*) FROM ticket WHERE npuesto = 3").toInt(), 1);
}

// A sale of 5.00 at the point of sale, annotated on station 2's counter session through the
// action panel and the keypad.
void TstConsoleCrashCambios::ticketAnotado()
{
    QFETCH(bool, pg);
    QFETCH(int, espera);
    ORV_VENUE_PROCESO(venue, pg);
    const quint16 port = freePort();
    const auto db = venue.db();
    const TicketEmitido venta = TicketService(*db, "TPV").EmitirTicket(Money::fromUnits(5), 0, QString(), true);

    const QString fallo = operarYMatar(venue, port, {"contador:2", "anotar:2:" + venta.numeroTexto()}, espera);
    QVERIFY2(fallo.isEmpty(), qPrintable(fallo));

    // Closed once the session has cost something (its line: state, 0, time, cost, ...).
    reiniciarYCerrar(venue, port, "PC02", "192.168.1.102", "OCUPADO \\| 0 \\| [^|]+ \\| [^|]*[1-9]");
    if (QTest::currentTestFailed())
        return;
    // The session went on the annotated ticket once, and the ticket's amount is the sale plus it.
    const QVariantList sesiones = [&] {
        QVariantList r;
        Query q = db->query("SELECT importe FROM lintick WHERE id_tick = ? AND id_art = -1");
        q.bind(venta.idTick).exec();
        while (q.next())
            r << q.value(0);
        return r;
    }();
    QCOMPARE(sesiones.size(), 1);
    const Money sesion = Dialect::toMoney(sesiones.first());
    QVERIFY(sesion > Money());
    QCOMPARE(Dialect::toMoney(db->scalar("SELECT importe FROM ticket WHERE id_tick = ?", {venta.idTick})),
             Money::fromUnits(5) + sesion);
    const QList<SessionLogEntry> fin = lineasFin(venue, 2);
    QCOMPARE(fin.size(), 1);
    QCOMPARE(fin.first().ticket, venta.numeroTexto());
}

QTEST_GUILESS_MAIN(TstConsoleCrashCambios)
#include "tst_console_crash_cambios.moc"
