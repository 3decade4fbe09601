// The console killed (SIGKILL) in a double fault and started again, on both engines.
//
// While another program holds the database (SQLite's write lock; on PostgreSQL a lock on the
// tables a session is written to), a customer logs in at station 3 and the operator opens station
// 4 on the counter with the keypad's keys: both are answered and nothing reaches the database.
// Killed then, and started again with the database still held, the console has both sessions back
// at their stations; once the database takes writes, the account is charged once at its logout
// and the counter session once on its ticket at its close through the keypad, and a third start
// charges nothing more.
//
// The journal's folder can no longer be written right after a close was committed, so its entry
// stays; the station's next session ends and its close, which cannot reach the disk, is applied at
// once. Killed, and started again with the folder still unwritable and then writable: the entry
// left behind is known as charged, two sessions are two charges.
//
// The operator is the console as main.cpp assembles it, driven by its keys in a process of its own
// (consola_operador); the other starts are the built console.
#include "common/CarpetaSinEscritura.h"
#include "common/ConsolaProceso.h"
#include "common/TestDb.h"
#include <QtTest>

using namespace orv;
using namespace orvtest;

class TstConsoleCrashBloqueo : public QObject {
    Q_OBJECT
private slots:
    void sessionsBegunWhileTheDatabaseIsHeld_data() { filas(); }
    void sessionsBegunWhileTheDatabaseIsHeld();
    void aJournalThatCannotBeWritten_data() { filas(); }
    void aJournalThatCannotBeWritten();

private:
    static void filas()
    {
        QTest::addColumn<bool>("pg");
        QTest::newRow("sqlite") << false;
        QTest::newRow("postgres") << true;
    }
};

namespace {

// The operator's console running its steps (see consola_operador_main.cpp).
class ConsolaOperador {
public:
    ConsolaOperador(const Venue &venue, quint16 port, const QStringList &pasos)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("ORVENDA_HOME", venue.home());
        env.insert("XDG_RUNTIME_DIR", venue.runtime());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        p_.setProcessEnvironment(env);
        const ConnectionParams &c = venue.params();
        QStringList args = c.engine == DbEngine::SQLite ? QStringList{"sqlite", c.file}
                                                        : QStringList{"postgres", c.server, c.database};
        args << QString::number(port) << pasos;
        p_.start(QCoreApplication::applicationDirPath() + "/consola_operador", args);
        p_.waitForStarted(10000);
    }
    ~ConsolaOperador() { matar(); }
    // Waits until it printed that line; false when it ended or took too long.
    bool dijo(const QByteArray &linea, int ms)
    {
        return QTest::qWaitFor([&] {
            salida_ += p_.readAllStandardOutput();
            return salida_.contains(linea) || p_.state() != QProcess::Running;
        }, ms) && salida_.contains(linea);
    }
    QByteArray salida() { return salida_ + p_.readAllStandardOutput() + p_.readAllStandardError(); }
    void matar()
    {
        if (p_.state() == QProcess::NotRunning)
            return;
        ::kill(pid_t(p_.processId()), SIGKILL);
        p_.waitForFinished(5000);
    }

private:
    QProcess p_;
    QByteArray salida_;
};

// Another program holding the database: SQLite's write lock, or on PostgreSQL the tables a
// session's row and its charge go to (still read by everyone).
void bloquear(Database &otra)
{
    if (otra.engine() == DbEngine::SQLite) {
        otra.exec("BEGIN IMMEDIATE");
    } else {
        otra.exec("BEGIN");
        otra.exec("LOCK TABLE puestos, cuentas, movcuentas, ticket, lintick, contador IN EXCLUSIVE MODE");
    }
}

void tocar(const QString &archivo)
{
    QFile f(archivo);
    f.open(QIODevice::WriteOnly);
}

int entradas(const Venue &venue, const char *patron)
{
    return QDir(venue.home() + "/database/cierres").entryList({patron}, QDir::Files).size();
}

int cargosAna(const Venue &venue)
{
    return venue.db()->scalar("SELECT COUNT(*) FROM movcuentas WHERE cuenta = 'ANA' AND tipomov = 1").toInt();
}

// The station-time lines of station 4's tickets.
int lineasPuesto4(const Venue &venue)
{
    return venue.db()->scalar("SELECT COUNT(*) FROM lintick l JOIN ticket t ON t.id_tick = l.id_tick "
                              "WHERE t.npuesto = 4 AND l.id_art = -1").toInt();
}

} // namespace

void TstConsoleCrashBloqueo::sessionsBegunWhileTheDatabaseIsHeld()
{
    QFETCH(bool, pg);
    ORV_VENUE_PROCESO(venue, pg);
    const quint16 port = freePort();
    QTemporaryDir dir;
    const QString bloqueada = dir.filePath("bloqueada"), libre = dir.filePath("libre");
    const int anaAntes = cargosAna(venue);
    const int lineasAntes = lineasPuesto4(venue);
    const Money creditoAntes = Dialect::toMoney(venue.db()->scalar("SELECT credito FROM cuentas WHERE login = 'ANA'"));
    auto otra = venue.db();
    const auto estado = [&](int n) {
        return venue.db()->scalar("SELECT estado FROM puestos WHERE npuesto = ?", {n}).toInt();
    };

    {
        ConsolaOperador op(venue, port, {"espera:" + bloqueada, "abrir:4"});
        QVERIFY2(op.dijo("listo", 30000), op.salida().constData());
        bloquear(*otra);
        tocar(bloqueada);
        Oyente pc03(port, "PC03", "192.168.1.103");
        pc03.dice("CLI\tANA\tana1");
        QVERIFY(pc03.espera("\tANA\t", 10000));
        QVERIFY2(op.dijo("hecho abrir:4", 30000), op.salida().constData());
        // Refused by the database, both sessions are on the disk; then the kill.
        QVERIFY2(QTest::qWaitFor([&] { return entradas(venue, "*.puesto") >= 2; }, 10000), op.salida().constData());
        op.matar();
    }
    QVERIFY(venue.db()->scalar("SELECT cuenta FROM puestos WHERE npuesto = 3").toString().isEmpty());
    QCOMPARE(estado(4) % 10, 1);

    {
        // Started again, the database still held: both sessions are back at their stations.
        ConsolaOperador op(venue, port, {"espera:" + libre, "cerrar:4"});
        QVERIFY2(op.dijo("listo", 30000), op.salida().constData());
        Oyente pc03(port, "PC03", "192.168.1.103"), pc04(port, "PC04", "192.168.1.104");
        pc03.dice("ACK\t");
        pc04.dice("ACK\t");
        QVERIFY(pc03.espera("PING\tOCUPADO\t", 10000));
        QVERIFY(pc03.espera("\tANA\t", 10000));
        QVERIFY(pc04.espera("PING\tOCUPADO\t", 10000));
        otra->exec("ROLLBACK");
        // The database takes them.
        QVERIFY2(QTest::qWaitFor([&] {
                     return venue.db()->scalar("SELECT cuenta FROM puestos WHERE npuesto = 3").toString() == u"ANA"
                            && estado(4) % 10 == 2;
                 }, 15000),
                 qPrintable(QString::number(estado(3))));
        QTRY_COMPARE_WITH_TIMEOUT(entradas(venue, "*.puesto"), 0, 10000);
        // ANA leaves: charged once; the operator closes station 4: one line on its ticket.
        pc03.dice("CLINO\t");
        QTRY_COMPARE_WITH_TIMEOUT(cargosAna(venue), anaAntes + 1, 15000);
        tocar(libre);
        QVERIFY2(op.dijo("hecho cerrar:4", 30000), op.salida().constData());
        QCOMPARE(lineasPuesto4(venue), lineasAntes + 1);
        op.matar();
    }

    {
        // A third start charges nothing more.
        Console console(venue, port);
        QVERIFY2(console.waitListening(), console.err().constData());
        QVERIFY(console.terminate());
    }
    QCOMPARE(cargosAna(venue), anaAntes + 1);
    const Money cargo = Dialect::toMoney(venue.db()->scalar(
        "SELECT saldo_mov FROM movcuentas WHERE cuenta = 'ANA' AND tipomov = 1 ORDER BY id DESC"));
    QVERIFY(cargo < Money());
    QCOMPARE(Dialect::toMoney(venue.db()->scalar("SELECT credito FROM cuentas WHERE login = 'ANA'")), creditoAntes + cargo);
    QCOMPARE(lineasPuesto4(venue), lineasAntes + 1);
    QVERIFY(Dialect::toMoney(venue.db()->scalar(
                "SELECT MAX(l.importe) FROM lintick l JOIN ticket t ON t.id_tick = l.id_tick "
                "WHERE t.npuesto = 4 AND l.id_art = -1")) > Money());
    QCOMPARE(estado(3) % 10, 1);
    QCOMPARE(estado(4) % 10, 1);
    QCOMPARE(entradas(venue, "*.cierre") + entradas(venue, "*.puesto"), 0);
}

void TstConsoleCrashBloqueo::aJournalThatCannotBeWritten()
{
    QFETCH(bool, pg);
    ORV_VENUE_PROCESO(venue, pg);
    const quint16 port = freePort();
    QTemporaryDir scripts;
    const QString cierres = venue.home() + "/database/cierres";
    struct Escribible {
        QString carpeta;
        ~Escribible() { carpetaSinEscritura(carpeta, false); }
    } escribible{cierres};
    const int antes = cargosAna(venue);

    {
        Console console(venue, port, {{"ORV_DIARIO_FALLA_AT", "despues"}});
        QVERIFY2(console.waitListening(), console.err().constData());
        Station pc03(port, "PC03", "192.168.1.103",
                     "login ANA ana1\nwait 2500\nlogout\nwait 1500\nlogin ANA ana1\nwait 2500\nlogout\nwait 30000\n",
                     scripts.path());
        QTRY_COMPARE_WITH_TIMEOUT(cargosAna(venue), antes + 2, 30000);
        if (carpetaEscribible(cierres))
            QSKIP("The journal's folder cannot be made unwritable here");
        // The first close's entry could not leave the journal.
        QCOMPARE(entradas(venue, "*.cierre"), 1);
        console.killHard();
    }

    for (bool arreglada : {false, true}) {
        if (arreglada)
            QVERIFY(carpetaSinEscritura(cierres, false));
        Console console(venue, port);
        QVERIFY2(console.waitListening(), console.err().constData());
        Station pc03(port, "PC03", "192.168.1.103", "ack\nwait 30000\n", scripts.path());
        QVERIFY2(pc03.waitFor(QRegularExpression("< PING \\| LIBRE"), 15000), qPrintable(pc03.heard()));
        QVERIFY(console.terminate());
        QCOMPARE(cargosAna(venue), antes + 2);
        QCOMPARE(entradas(venue, "*.cierre"), arreglada ? 0 : 1);
    }
}

QTEST_GUILESS_MAIN(TstConsoleCrashBloqueo)
#include "tst_console_crash_bloqueo.moc"
