// The console's start sequence and close: the assembled console's start, then without windows the
// stop at the first error, the undoing of a failed start, the close, the settings it derives and
// the small rules of the main window (status bar, status icons).
#include "console/core/ConsoleSettings.h"
#include "console/app/ConsoleStartup.h"
#include "common/ConsolaMontada.h"
#include "console/grid/RejillaPuestos.h"
#include <QTreeWidget>
#include "common/FakeClock.h"
#include "platform/IniFile.h"
#include "platform/ProgramPaths.h"
#include <QSqlRecord>
#include "shared/db/Database.h"
#include <QTcpServer>
#include <QTcpSocket>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

using namespace orv;

namespace {

// One log shared by all three fakes, so a single ordered list shows how the calls to subsystems,
// data and UI interleave.
struct Log {
    QStringList calls;
    void add(const QString &s) { calls << s; }
};

class FakeSubs : public ConsoleSubsystems {
public:
    explicit FakeSubs(Log &log) : log(log) {}
    Log &log;
    // hit() logs a call before it throws on failAt, so the failing step is the last entry before
    // the undo begins.
    QString failAt;          // a call that throws DbError
    int stations = 0;
    bool listed = false;
    QList<int> saved;
    // Compared with the station index as text. The matching save throws after it has been recorded
    // in saved.
    QString saveFails;       // "i" of a station whose save throws
    void hit(const QString &name)
    {
        log.add(name);
        if (name == failAt)
            throw DbError(QStringLiteral("fallo en ") + name);
    }
    void createStationLists() override { hit("createStationLists"); listed = true; }
    // Twelve stations is more than ten, so a close shows progress.
    void createStations() override { hit("createStations"); stations = 12; }
    void resumeStations() override { hit("resumeStations"); }
    // Logs without going through hit(), so the undo step can never throw. It clears both the list
    // flag and the count.
    void abandonStations() override { log.add("abandonStations"); listed = false; stations = 0; }
    bool hasStationList() const override { return listed; }
    int stationCount() const override { return stations; }
    void saveStation(int i) override
    {
        saved << i;
        if (saveFails == QString::number(i))
            throw DbError(QStringLiteral("no se guardó el puesto"));
    }
    void loadTimeBands(int) override { hit("loadTimeBands"); }
    void loadTariffs() override { hit("loadTariffs"); }
    void prepareGrid() override { hit("prepareGrid"); }
    void buildNavigation() override { hit("buildNavigation"); }
    void buildPrintMonitor() override { hit("buildPrintMonitor"); }
    void enableStationViews() override { hit("enableStationViews"); }
    void selectFirstViews() override { hit("selectFirstViews"); }
    void startSettings(const StartSettings &) override { hit("startSettings"); }
    // Also logs only, so it cannot fail.
    void disableStationViews() override { log.add("disableStationViews"); }
};

class FakeData : public ConsoleData {
public:
    explicit FakeData(Log &log) : log(log) {}
    Log &log;
    StartOptions opts;
    bool failTables = false;
    // generalTaxId returns the id only when it equals taxRow, and -1 for every other id.
    int taxRow = 7;   // the IdTax that exists
    void openTables() override
    {
        log.add("openTables");
        if (failTables)
            throw DbError(QStringLiteral("no such table: franjas"));
    }
    StartOptions readOptions() override { log.add("readOptions"); return opts; }
    int generalTaxId(int iva) override { log.add("generalTaxId"); return iva == taxRow ? iva : -1; }
};

class FakeUi : public StartupUi {
public:
    explicit FakeUi(Log &log) : log(log) {}
    Log &log;
    bool cancel = false;
    int language = 1;
    std::function<void()> onLock;
    // Returns nullopt when cancel is set, and otherwise the fixed operator ANA.
    std::optional<QString> login() override
    {
        log.add("login");
        if (cancel)
            return std::nullopt;
        return QStringLiteral("ANA");
    }
    void showOperator(const QString &n) override { log.add("showOperator " + n); }
    void lockUpdates(bool on) override { log.add(on ? "lock" : "unlock"); }
    void processEvents() override { log.add("processEvents"); }
    // The active language starts at 1. setLanguage logs each change and updates it.
    int activeLanguage() const override { return language; }
    void setLanguage(int n) override { log.add(QStringLiteral("setLanguage %1").arg(n)); language = n; }
};

} // namespace

class TstConsoleStartup : public QObject {
    Q_OBJECT
    QTemporaryDir home_;
    // A fixed clock, so the day-dependent settings such as DiaFranjas always see the same date.
    FakeClock clock_{QDateTime(QDate(2026, 1, 7), QTime(9, 0))};   // a Wednesday
private slots:
    void initTestCase()
    {
        QVERIFY(home_.isValid());
        ProgramPaths::setHome(home_.path());
        QDir(home_.path()).mkpath("database");
        // The fake clock is installed for every test and removed in cleanupTestCase.
        Clock::setInstance(&clock_);
    }
    void cleanupTestCase()
    {
        Clock::setInstance(nullptr);
        ProgramPaths::setHome({});
    }
    void init()
    {
        QFile::remove(ProgramPaths::configIni());
        // consoleSettings() is global. Resetting it keeps values from one test out of the next.
        consoleSettings() = StartSettings{};
    }

    // The console as main() assembles it, on a database with a deactivated station: each step finds
    // what the steps before it made, and the start leaves the console metering.
    void startsTheAssembledConsole()
    {
        orvtest::TestDb b(DbEngine::SQLite, orvtest::TestDb::Seeded);
        Database &db = b.db();
        db.exec(QStringLiteral("INSERT INTO Grupos (ID, Nombre) VALUES (1, 'Sala')"));
        // Three stations in group 1. Station 3 gets estado 14 and the others 11, and only station
        // 3 is expected to be suspended afterwards.
        for (int n : {1, 2, 3})
            db.exec(QStringLiteral("INSERT INTO puestos (npuesto, ip, host, grupo, estado, volumen) VALUES (?, ?, ?, 1, ?, 0)"),
                    {n, QStringLiteral("10.0.0.%1").arg(n), QStringLiteral("PC%1").arg(n), n == 3 ? 14 : 11});
        db.exec(QStringLiteral("INSERT INTO tasas (Nombre, valor) VALUES ('IVA', 21)"));
        // The id is read back rather than assumed, then stored as iva_gen and checked as
        // IdTaxGeneral.
        const int idTax = db.scalar(QStringLiteral("SELECT MAX(IdTax) FROM tasas")).toInt();
        // Traced: ping 3 gives an IntervaloPing of 3000, a redondeo of 0 gives the one-cent step
        // (raw 100), and an alarmacredito of 5000 becomes raw 5000.
        db.exec(QStringLiteral("UPDATE opciones SET ping = 3, alarmacredito = 5000, redondeo = 0, iva_gen = ?"), {idTax});
        // The assembled console keeps its files in a home of its own, given back afterwards.
        const auto casa = qScopeGuard([this] { ProgramPaths::setHome(home_.path()); });
        orvtest::ConsolaMontada c(b);
        QVERIFY(c.arrancar());

        ConsoleStartup &st = c.w->startup();
        QVERIFY(st.server()->isListening());
        QVERIFY(st.timerPuestos()->isActive());
        QVERIFY(st.timerAutoGuardar()->isActive());
        QVERIFY(st.timerFranjas()->isActive());
        QCOMPARE(consoleSettings().IntervaloPing, 3000);
        QCOMPARE(consoleSettings().IdTaxGeneral, idTax);
        QCOMPARE(consoleSettings().DiaFranjas, 2);
        QCOMPARE(consoleSettings().PasoRedondeo, Money::fromRaw(100));   // none stored: a cent
        QCOMPARE(c.subs.puestos().AlarmaCredito(), Money::fromRaw(5000));
        // The stations were made after the grid was in place, so the grid shows every one; the
        // trees were built before them and the first view chosen after.
        QCOMPARE(c.subs.stationCount(), 3);
        QCOMPARE(c.grid().rejilla().filasPuestos(), 3);
        QVERIFY(c.grid().arbol(1)->currentItem());
        // Every station but the deactivated one pings.
        QVERIFY(!c.puesto(1)->Suspendida());
        QVERIFY(!c.puesto(2)->Suspendida());
        QVERIFY(c.puesto(3)->Suspendida());
        QCOMPARE(st.operatorName(), QStringLiteral("ADMIN"));
    }

    void timersAndSocketStayOffUntilTheirStep()
    {
        Log log;
        FakeSubs subs(log);
        FakeData data(log);
        FakeUi ui(log);
        ConsoleStartup st(subs, data);
        st.setPort(0);
        // When the stations are created the socket listens and the station timers run; when the
        // tariffs load, none of them does yet.
        bool listeningAtTariffs = true, listeningAtStations = false, puestosAtTariffs = true;
        // A FakeSubs whose two steps call back into the test, so the socket and timers can be
        // sampled while those steps run.
        struct Probe : FakeSubs {
            using FakeSubs::FakeSubs;
            std::function<void()> atTariffs, atStations;
            void loadTariffs() override { FakeSubs::loadTariffs(); atTariffs(); }
            void createStations() override { FakeSubs::createStations(); atStations(); }
        } probe(log);
        ConsoleStartup st2(probe, data);
        st2.setPort(0);
        // The hooks are set after st2 exists because they read its server and timer.
        probe.atTariffs = [&] { listeningAtTariffs = st2.server()->isListening(); puestosAtTariffs = st2.timerPuestos()->isActive(); };
        probe.atStations = [&] { listeningAtStations = st2.server()->isListening(); };
        QCOMPARE(st2.run(ui), ConsoleStartup::Result::Started);
        QVERIFY(!listeningAtTariffs);
        QVERIFY(!puestosAtTariffs);
        QVERIFY(listeningAtStations);
    }

    void cancelledLoginDoesNothingElse()
    {
        Log log;
        FakeSubs subs(log);
        FakeData data(log);
        FakeUi ui(log);
        ui.cancel = true;
        ConsoleStartup st(subs, data);
        st.setPort(0);
        QCOMPARE(st.run(ui), ConsoleStartup::Result::Cancelled);
        // A cancelled login stops the start before any other call.
        QCOMPARE(log.calls, QStringList{"login"});
        QVERIFY(!st.server()->isListening());
        // Closing afterwards saves nothing, and config.ini is never written.
        QVERIFY(!st.shutdown());
        QVERIFY(subs.saved.isEmpty());
        QVERIFY(!QFile::exists(ProgramPaths::configIni()));
    }

    void stopsAtTheFirstDatabaseError_data()
    {
        QTest::addColumn<QString>("failAt");
        // Each row names the step that throws. The third row fails after the socket has opened, so
        // the undo must also close it.
        QTest::newRow("tables") << "openTables";
        QTest::newRow("tariffs") << "loadTariffs";
        QTest::newRow("stations, after the socket opened") << "createStations";
        QTest::newRow("resume") << "resumeStations";
    }
    void stopsAtTheFirstDatabaseError()
    {
        QFETCH(QString, failAt);
        Log log;
        FakeSubs subs(log);
        FakeData data(log);
        FakeUi ui(log);
        // openTables belongs to the data object, and the other steps to the subsystems.
        if (failAt == "openTables")
            data.failTables = true;
        else
            subs.failAt = failAt;
        ConsoleStartup st(subs, data);
        st.setPort(0);
        QCOMPARE(st.run(ui), ConsoleStartup::Result::Failed);
        QVERIFY(!st.errorText().isEmpty());
        // 0 means the failure was not about the port.
        QCOMPARE(st.failedPort(), quint16(0));
        // Nothing after the failing step ran; the start was undone.
        const int at = log.calls.indexOf(failAt);
        QVERIFY(at >= 0);
        // The entry right after the failing step is abandonStations, so the undo starts at once.
        QCOMPARE(log.calls.mid(at + 1, 1), QStringList{"abandonStations"});
        // Updates are unlocked even on failure, and that is the last call made.
        QCOMPARE(log.calls.last(), QStringLiteral("unlock"));
        if (failAt != "resumeStations")
            QVERIFY(!log.calls.contains("resumeStations"));
        QVERIFY(!st.server()->isListening());
        QVERIFY(!st.timerPuestos()->isActive());
        QVERIFY(!st.timerFranjas()->isActive());
        // The close that follows saves nothing half-loaded.
        QVERIFY(!st.shutdown());
        QVERIFY(subs.saved.isEmpty());
    }

    void databaseTextIsKept()
    {
        Log log;
        FakeSubs subs(log);
        FakeData data(log);
        FakeUi ui(log);
        data.failTables = true;
        ConsoleStartup st(subs, data);
        QCOMPARE(st.run(ui), ConsoleStartup::Result::Failed);
        // Said in the operator's words; the database's own text goes to the log.
        QVERIFY2(st.errorText().startsWith(QStringLiteral("La base de datos ha devuelto un error.")) && !st.errorText().contains(QStringLiteral("franjas")),
                 qPrintable(st.errorText()));
    }

    void portInUseNamesThePort()
    {
        QTcpServer other;
        QVERIFY(other.listen(QHostAddress::Any, 0));
        Log log;
        FakeSubs subs(log);
        FakeData data(log);
        FakeUi ui(log);
        ConsoleStartup st(subs, data);
        st.setPort(other.serverPort());
        QCOMPARE(st.run(ui), ConsoleStartup::Result::Failed);
        // The busy port is reported, and stations are never created, so the socket opens before
        // the stations step.
        QCOMPARE(st.failedPort(), other.serverPort());
        QVERIFY(!st.errorText().isEmpty());
        QVERIFY(!log.calls.contains("createStations"));
        QVERIFY(!st.timerPuestos()->isActive());
    }

    void languageFollowsTheOptionsRow()
    {
        Log log;
        FakeSubs subs(log);
        FakeData data(log);
        FakeUi ui(log);
        data.opts.idioma = 1;   // 0-based: language 2
        ConsoleStartup st(subs, data);
        st.setPort(0);
        QCOMPARE(st.run(ui), ConsoleStartup::Result::Started);
        QVERIFY(log.calls.contains("setLanguage 2"));
        // The ini's Language key is written as 2, replacing the default of 1 that readInt would
        // otherwise return.
        QCOMPARE(IniFile(ProgramPaths::configIni()).readInt("Language", "Language", 1), 2);
    }

    void sameLanguageWritesNothing()
    {
        Log log;
        FakeSubs subs(log);
        FakeData data(log);
        FakeUi ui(log);
        ConsoleStartup st(subs, data);
        st.setPort(0);
        QCOMPARE(st.run(ui), ConsoleStartup::Result::Started);
        // The test expects the default options to match the UI's language 1, so no language change
        // happens and config.ini is not created.
        QVERIFY(!QFile::exists(ProgramPaths::configIni()));
    }

    void shutdownSavesEveryStationWithProgress()
    {
        Log log;
        FakeSubs subs(log);
        FakeData data(log);
        FakeUi ui(log);
        subs.saveFails = "4";
        ConsoleStartup st(subs, data);
        st.setPort(0);
        QCOMPARE(st.run(ui), ConsoleStartup::Result::Started);
        QTcpSocket client;
        // A client is left connected, so shutdown has to stop listening with a live connection
        // open.
        client.connectToHost(QHostAddress::LocalHost, st.server()->serverPort());
        QVERIFY(client.waitForConnected(2000));
        int begun = -1, steps = 0, ended = 0;
        // The three callbacks are begin with the total, one step per station, and end.
        ConsoleStartup::Progress p{[&](int t) { begun = t; }, [&](int, int) { ++steps; }, [&] { ++ended; }};
        QVERIFY(st.shutdown(p));
        // Station 4 throws, but all twelve are tried and the single error is kept in the
        // operator's words.
        QCOMPARE(subs.saved.size(), 12);   // a failing station does not stop the others
        QCOMPARE(st.saveErrors().size(), 1);
        QVERIFY2(st.saveErrors().at(0).startsWith(QStringLiteral("La base de datos ha devuelto un error.")), qPrintable(st.saveErrors().at(0)));
        QCOMPARE(begun, 12);
        QCOMPARE(steps, 12);
        QCOMPARE(ended, 1);
        QVERIFY(!st.server()->isListening());
        QVERIFY(!st.timerPuestos()->isActive());
        QVERIFY(!st.timerAutoGuardar()->isActive());
    }

    void noProgressForTenStations()
    {
        Log log;
        // Ten stations, created without going through hit().
        struct Ten : FakeSubs { using FakeSubs::FakeSubs; void createStations() override { stations = 10; } } subs(log);
        FakeData data(log);
        FakeUi ui(log);
        ConsoleStartup st(subs, data);
        st.setPort(0);
        QCOMPARE(st.run(ui), ConsoleStartup::Result::Started);
        bool shown = false;
        // Only a begin callback is given. Ten stations do not start progress, so shown stays
        // false.
        QVERIFY(st.shutdown({[&](int) { shown = true; }, {}, {}}));
        QCOMPARE(subs.saved.size(), 10);
        QVERIFY(!shown);
    }

    void derivedSettings_data()
    {
        QTest::addColumn<QString>("alarma");
        QTest::addColumn<QString>("redondeo");
        QTest::addColumn<QString>("alarmaEsperada");
        QTest::addColumn<QString>("pasoEsperado");
        QTest::newRow("decimals kept") << "2.5" << "0.05" << "2.5" << "0.05";
        QTest::newRow("four decimals") << "2.5125" << "0.1" << "2.5125" << "0.1";
        // Zero and negative rounding steps both become 0.01. The credit alarm passes through
        // unchanged, four decimals included.
        QTest::newRow("zero step") << "3" << "0" << "3" << "0.01";
        QTest::newRow("negative step") << "0" << "-1" << "0" << "0.01";
    }
    void derivedSettings()
    {
        QFETCH(QString, alarma);
        QFETCH(QString, redondeo);
        QFETCH(QString, alarmaEsperada);
        QFETCH(QString, pasoEsperado);
        // The arguments are ping in seconds, credit alarm, tariff change and rounding step. Ping 5
        // becomes 5000.
        const StartSettings s = deriveStartSettings(
            5, *Money::parse(alarma, QLocale::c()), 1, *Money::parse(redondeo, QLocale::c()));
        QCOMPARE(s.IntervaloPing, 5000);
        QCOMPARE(s.CambioTarifa, 1);
        QCOMPARE(s.AlarmaCredito.raw(), Money::parse(alarmaEsperada, QLocale::c())->raw());
        QCOMPARE(s.PasoRedondeo.raw(), Money::parse(pasoEsperado, QLocale::c())->raw());
    }

    void statusIconSpecs_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("hasFile");
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("index");
        // The value is split at its first comma: the text before it is the file, and the text
        // after it is read as a whole number. "a.ico,1,2" has index text "1,2", which is not a
        // number and so gives 0. ",2" has no file but still gives index 2.
        QTest::newRow("file and index") << "/x/iconos.ico,3" << true << "/x/iconos.ico" << 3;
        QTest::newRow("index not a number") << "a.ico,tres" << true << "a.ico" << 0;
        QTest::newRow("no comma") << "a.ico" << false << "" << 0;
        QTest::newRow("empty") << "" << false << "" << 0;
        QTest::newRow("only comma") << ",2" << false << "" << 2;
        QTest::newRow("comma in index") << "a.ico,1,2" << true << "a.ico" << 0;
    }
    void statusIconSpecs()
    {
        QFETCH(QString, value);
        QFETCH(bool, hasFile);
        QFETCH(QString, file);
        QFETCH(int, index);
        const StatusIconSpec s = parseStatusIconSpec(value);
        QCOMPARE(s.hasFile, hasFile);
        QCOMPARE(s.file, file);
        QCOMPARE(s.index, index);
        // The fallback for icon 3 is picture 7, four places further on.
        QCOMPARE(statusIconFallback(3), 7);
    }

    void statusBar()
    {
        StatusBarModel m;
        QCOMPARE(m.tag(), -1);
        // The first update returns false and leaves the tag at -1, because the tag is taken only
        // together with panel 3's text.
        QVERIFY(!m.update(QStringLiteral("Operador: ANA"), {}, {}, {}, 5));
        QCOMPARE(m.tag(), -1);   // the tag goes only with panel 3
        // Empty arguments leave their panels as they were, so panel 0 keeps the operator from the
        // first call.
        QVERIFY(m.update({}, QStringLiteral("10"), {}, QStringLiteral("DetReiniciar"), 0));
        QCOMPARE(m.text(0), QStringLiteral("Operador: ANA"));
        QCOMPARE(m.text(1), QStringLiteral("10"));
        QCOMPARE(m.text(3), QStringLiteral("DetReiniciar"));
        QCOMPARE(m.tag(), 0);
        // Panel 0 is the first width plus 1. The two right panels share the second width plus 3,
        // with any odd pixel going to panel 2: 601 + 3 gives 302 and 302, and 600 + 3 gives 301
        // and 302.
        const auto w = statusPanelWidths(200, 601);
        QCOMPARE(w[0], 201);
        QCOMPARE(w[1], 302);
        QCOMPARE(w[2], 302);
        const auto w2 = statusPanelWidths(0, 600);
        QCOMPARE(w2[1] + w2[2], 603);
        QCOMPARE(w2[1], 301);
    }
};

// QTEST_MAIN provides main() and the application object for this file.
QTEST_MAIN(TstConsoleStartup)
#include "tst_console_startup.moc"
