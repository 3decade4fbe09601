// venue-db on both engines: the created database passes the schema check and holds its seed rows,
// the demonstration venue is consistent, existing targets are never overwritten; the program
// itself and the demo-db.sh script of `make run` are run as a user would.
#include <QtTest>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <memory>
#include "common/TestDb.h"
#include "VenueDb.h"
#include "platform/IniFile.h"
#include "shared/options/Options.h"
#include "shared/db/Schema.h"

using namespace orv;
using namespace orv::venuedb;

namespace {

// A target that does not exist yet: a file in a folder still to be made, or a database name not
// taken on the test cluster (dropped again at the end).
class FreshTarget {
public:
    // Builds a target that does not exist yet for the given engine. For SQLite, the file sits in a
    // "database" subfolder of the temporary folder, and that subfolder is not made here, so
    // creating the database must make its parent folder. For PostgreSQL, the parameters come from
    // the test cluster with a new unique name.
    explicit FreshTarget(DbEngine engine)
    {
        if (engine == DbEngine::SQLite) {
            params.engine = engine;
            params.file = dir.filePath(QStringLiteral("database/venue.db"));
        } else {
            params = orvtest::pgParams(orvtest::uniqueDbName(QStringLiteral("orv_vdb_")));
        }
    }
    // Only a PostgreSQL target needs cleanup here; a SQLite file goes away with the temporary
    // folder, which QTemporaryDir removes when it is destroyed.
    ~FreshTarget()
    {
        if (params.engine != DbEngine::PostgreSQL)
            return;
        // A destructor must not let an exception out, and a throw during unwinding would end the
        // program, so a failed drop is only logged.
        try {
            // The target cannot be dropped from a connection to itself, so the drop runs from the
            // cluster's "postgres" database. FORCE also ends sessions still open on the target,
            // for example a handle a failed test left behind.
            auto admin = Database::open(orvtest::pgParams(QStringLiteral("postgres")));
            admin->exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(params.database));
        } catch (const DbError &e) {
            qWarning("%s not dropped: %s", qPrintable(params.database), qPrintable(e.text()));
        }
    }
    // Each call opens a new handle, so a caller can scope it and close it before running the
    // program again.
    std::unique_ptr<Database> open() const { return Database::open(params); }
    // The same target as command-line options.
    QStringList args() const
    {
        // Mirrors the options that commandLine_data accepts. The PostgreSQL form passes --user but
        // no --password, so the program connects with the same account the test uses.
        if (params.engine == DbEngine::SQLite)
            return {QStringLiteral("--sqlite"), params.file};
        return {QStringLiteral("--pg"), params.server, QStringLiteral("--database"), params.database,
                QStringLiteral("--user"), params.user};
    }

    // Declared before params, so the folder exists before the constructor body asks it for a file
    // path.
    QTemporaryDir dir;
    ConnectionParams params;
};

// QVariant::toInt gives 0 when the value does not convert, so a non-numeric result reads as 0
// rather than failing.
int count(Database &db, const QString &sql, const QVariantList &params = {})
{
    return db.scalar(sql, params).toInt();
}

QString programPath()
{
    return QDir(qEnvironmentVariable("ORV_BIN_DIR")).filePath(QStringLiteral("venue-db"));
}

struct Run {
    int exitCode = -1;
    QString out, err;
};

// Runs a program to its end and collects its exit code and both output streams, each decoded as
// UTF-8. An empty workDir keeps the test's own working directory.
Run runProgram(const QString &program, const QStringList &args, const QString &workDir = {})
{
    QProcess p;
    if (!workDir.isEmpty())
        p.setWorkingDirectory(workDir);
    p.start(program, args);
    Run r;
    // After 60 seconds the process is killed and waited for, so QProcess is never destroyed while
    // its child still runs. The result then has exit code -1 and "timed out" in err, with no
    // output.
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        r.err = QStringLiteral("timed out");
        return r;
    }
    // A crash also reports -1, so the exit codes 0 and 1 that the tests compare against always
    // come from a normal exit.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

} // namespace

// Expands to a bare if statement, so it must stand as a statement of its own, after QFETCH has
// defined engine.
#define SKIP_WITHOUT_ENGINE(engine)                                                               \
    if (!orvtest::engineAvailable(engine))                                                        \
        QSKIP("No PostgreSQL test cluster: ORV_PG_STATE is not set or names no running cluster")

class TstVenueDb : public QObject {
    Q_OBJECT
private slots:
    void commandLine_data();
    void commandLine();
    void adminPassword();
    // Each *_data slot adds one row per engine, so the test after it runs once for SQLite and once
    // for PostgreSQL.
    void createSeedsEveryProgramsRows_data() { orvtest::addEngineRows(); }
    void createSeedsEveryProgramsRows();
    void demoVenue_data() { orvtest::addEngineRows(); }
    void demoVenue();
    void createRefusesExistingTarget_data() { orvtest::addEngineRows(); }
    void createRefusesExistingTarget();
    void failedCreateLeavesNothing_data() { orvtest::addEngineRows(); }
    void failedCreateLeavesNothing();
    void demoNeedsCreatedDatabase_data() { orvtest::addEngineRows(); }
    void demoNeedsCreatedDatabase();
    void program_data() { orvtest::addEngineRows(); }
    void program();
    void demoScript();
};

// Each row gives the arguments, a piece of the expected error message, the expected command kind
// and the expected admin password. A row with an error checks only the message.
void TstVenueDb::commandLine_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("error");   // part of the message; empty: accepted
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("adminPassword");   // "-" for none
    // Most rows are create commands without a password, so kind defaults to Command::Create and
    // the password to "-", which matches an empty optional in commandLine.
    auto row = [](const char *name, const QStringList &args, const char *error, int kind = Command::Create,
                  const char *pw = "-") {
        QTest::newRow(name) << args << QString::fromUtf8(error) << kind << QString::fromUtf8(pw);
    };
    row("sqlite", {"create", "--sqlite", "/tmp/a.db"}, "");
    row("sqlite with password", {"create", "--sqlite", "/tmp/a.db", "--admin-password", "pw1"}, "", Command::Create, "pw1");
    // Only the first '=' splits option from value: "--admin-password=a=b" yields the password
    // "a=b".
    row("equals form", {"create", "--sqlite=/tmp/a.db", "--admin-password=a=b"}, "", Command::Create, "a=b");
    row("pg", {"create", "--pg", "/run/pg", "--database", "venue", "--user", "u", "--password", "p"}, "");
    row("demo", {"demo", "--pg", "db.example:5433", "--database", "venue"}, "", Command::Demo);
    row("help", {"--help"}, "", Command::Help);
    row("nothing", {}, "No command");
    row("unknown command", {"drop", "--sqlite", "x"}, "Unknown command");
    row("unknown option", {"create", "--sqlite", "x", "--force"}, "Unknown option");
    row("no target", {"create"}, "Give the target");
    row("both targets", {"create", "--sqlite", "x", "--pg", "h", "--database", "d"}, "not both");
    row("missing value", {"create", "--sqlite"}, "needs a value");
    row("empty file", {"create", "--sqlite", ""}, "needs a file path");
    row("pg without database", {"create", "--pg", "h"}, "--database");
    row("password without user", {"create", "--pg", "h", "--database", "d", "--password", "p"}, "needs --user");
    row("database with sqlite", {"create", "--sqlite", "x", "--database", "d"}, "belong to --pg");
    row("twice", {"create", "--sqlite", "x", "--sqlite", "y"}, "twice");
    row("admin password on demo", {"demo", "--sqlite", "x", "--admin-password", "p"}, "belongs to the create");
    row("empty admin password", {"create", "--sqlite", "x", "--admin-password", ""}, "must not be empty");
    // Eleven characters, one more than the limit of 10 that the error names.
    row("long admin password", {"create", "--sqlite", "x", "--admin-password", "12345678901"}, "at most 10");
    row("control character", {"create", "--sqlite", "x", "--admin-password", "a\nb"}, "control");
    // 64 'd' characters, one byte over the 63-byte limit on a database name.
    row("database name too long", {"create", "--pg", "h", "--database", QByteArray(64, 'd').constData()}, "63 bytes");
}

// A row passes in one of two ways. Either parsing succeeds and the row expected no error, or
// parsing throws a VenueDbError and the row's error text appears in the message.
void TstVenueDb::commandLine()
{
    QFETCH(QStringList, args);
    QFETCH(QString, error);
    QFETCH(int, kind);
    QFETCH(QString, adminPassword);
    try {
        const Command c = parseCommandLine(args);
        QVERIFY2(error.isEmpty(), qPrintable(QStringLiteral("accepted; expected: ") + error));
        QCOMPARE(int(c.kind), kind);
        QCOMPARE(c.adminPassword.value_or(QStringLiteral("-")), adminPassword);
        if (args.contains(QStringLiteral("--pg"))) {
            QCOMPARE(c.target.engine, DbEngine::PostgreSQL);
            // With --pg, the parser must pick system authentication exactly when no --user is
            // given; the "pg" row has a user and the "demo" row has none.
            QCOMPARE(c.target.systemAuth, !args.contains(QStringLiteral("--user")));
        }
    } catch (const VenueDbError &e) {
        QVERIFY2(!error.isEmpty(), qPrintable(e.text()));
        QVERIFY2(e.text().contains(error), qPrintable(e.text()));
    }
}

// Two calls must give different 10-character passwords drawn from letters and the digits 2 to 9,
// so 0 and 1 never appear. checkAdminPassword throws on a password it refuses, which would fail
// the test, so a generated password must also pass the rules applied to one that is typed in.
void TstVenueDb::adminPassword()
{
    const QString a = generatePassword(), b = generatePassword();
    QCOMPARE(a.size(), 10);
    QVERIFY(a != b);
    QVERIFY(QRegularExpression(QStringLiteral("^[A-Za-z2-9]{10}$")).match(a).hasMatch());
    checkAdminPassword(a);
}

void TstVenueDb::createSeedsEveryProgramsRows()
{
    QFETCH(DbEngine, engine);
    SKIP_WITHOUT_ENGINE(engine);
    FreshTarget t(engine);
    // A password given to createDatabase comes back unchanged, and generated is false.
    const CreateResult r = createDatabase(t.params, QStringLiteral("s3cret"));
    QCOMPARE(r.adminPassword, QStringLiteral("s3cret"));
    QVERIFY(!r.generated);

    auto db = t.open();
    db->checkSchema();   // throws naming anything missing

    // ADMIN with every right and the password given.
    QCOMPARE(count(*db, QStringLiteral("SELECT COUNT(*) FROM operadores")), 1);
    // Copies the rights columns into a QStringList so they can be joined into one sum expression
    // such as "A+B+C". A row that holds 1 in each of the 67 columns sums to 67.
    QStringList sum;
    for (const QString &right : rightsColumns())
        sum << right;
    QCOMPARE(rightsColumns().size(), 67);
    QCOMPARE(count(*db, QStringLiteral("SELECT %1 FROM operadores WHERE NOMBRE = ? AND PASS = ?").arg(sum.join(QLatin1Char('+'))),
                   {QStringLiteral("ADMIN"), QStringLiteral("s3cret")}),
             67);

    // The options row, readable by the programs, pointing at the general tax rate.
    QCOMPARE(count(*db, QStringLiteral("SELECT COUNT(*) FROM opciones")), 1);
    const Opciones o = loadOptions(*db);
    // The options row must point at the tax named "General", whose rate must then read back as
    // 21.0.
    QCOMPARE(o.iva_gen, int(count(*db, QStringLiteral("SELECT IdTax FROM tasas WHERE Nombre = ?"), {QStringLiteral("General")})));
    QVERIFY(o.iva_gen != 0);
    QCOMPARE(db->scalar(QStringLiteral("SELECT valor FROM tasas WHERE IdTax = ?"), {o.iva_gen}).toDouble(), 21.0);
    QCOMPARE(o.ping, defaultOptions().ping);
    // Nineteen spaces are expected in this field of the seeded options row.
    QCOMPARE(o.ini_tarifa_2, QString(19, QLatin1Char(' ')));

    // The ticket counter and the scratch rows of the sale in progress.
    QCOMPARE(count(*db, QStringLiteral("SELECT COUNT(*) FROM contador")), 1);
    QCOMPARE(count(*db, QStringLiteral("SELECT num_ticket FROM contador")), 0);
    QCOMPARE(count(*db, QStringLiteral("SELECT COUNT(*) FROM udart")), 1);
    QCOMPARE(count(*db, QStringLiteral("SELECT COUNT(*) FROM udart_tpv")), 1);

    // A generated password when none is given.
    FreshTarget t2(engine);
    const CreateResult g = createDatabase(t2.params);
    QVERIFY(g.generated);
    QCOMPARE(g.adminPassword.size(), 10);
    auto db2 = t2.open();
    QCOMPARE(db2->scalar(QStringLiteral("SELECT PASS FROM operadores WHERE NOMBRE = 'ADMIN'")).toString(), g.adminPassword);
}

// Creates a database, adds the demonstration venue, and checks that its rows refer only to rows
// that exist. The summary the call returns must mention one of the demo operators.
void TstVenueDb::demoVenue()
{
    QFETCH(DbEngine, engine);
    SKIP_WITHOUT_ENGINE(engine);
    FreshTarget t(engine);
    createDatabase(t.params, QStringLiteral("admin"));
    const QStringList summary = addDemoVenue(t.params);
    QVERIFY(summary.join(QLatin1Char(' ')).contains(QStringLiteral("MARTA")));

    auto db = t.open();
    db->checkSchema();

    // Accounts of every kind, and prepaid codes listed apart from them.
    QStringList kinds;
    Query k(*db, QStringLiteral("SELECT DISTINCT Tipo FROM cuentas ORDER BY Tipo"));
    k.exec();
    while (k.next())
        kinds << k.value(0).toString();
    // The kinds are compared as strings, in the order ORDER BY gives them.
    QCOMPARE(kinds, (QStringList{"0", "1", "2", "3", "9"}));
    QVERIFY(count(*db, QStringLiteral("SELECT COUNT(*) FROM cuentas WHERE Tipo = '9'")) >= 3);
    QCOMPARE(Dialect::toMoney(db->scalar(QStringLiteral("SELECT Credito FROM cuentas WHERE Login = 'ANA'"))),
             Money::fromRaw(125000));
    // Accounts named by a tariff name a tariff that exists.
    QCOMPARE(count(*db, QStringLiteral("SELECT COUNT(*) FROM cuentas c WHERE Tipo <> '1' AND NOT EXISTS "
                                       "(SELECT 1 FROM tarifas t WHERE t.NOM = c.Tarifa)")), 0);

    // Stations: free, offline until heard, in groups that exist, known by address and host name.
    QCOMPARE(count(*db, QStringLiteral("SELECT COUNT(*) FROM puestos")), 10);
    QCOMPARE(count(*db, QStringLiteral("SELECT COUNT(*) FROM puestos WHERE estado = 11 AND sinconex = '1'")), 10);
    // Print fields as the console leaves a free station: jobs held for approval, not cancelled.
    QCOMPARE(count(*db, QStringLiteral("SELECT COUNT(*) FROM puestos WHERE aci = 1 AND CreditoImpresion = -1 "
                                       "AND PausarImpresion = 1 AND tiempointercambio = -1")), 10);
    QCOMPARE(count(*db, QStringLiteral("SELECT COUNT(*) FROM puestos p WHERE NOT EXISTS "
                                       "(SELECT 1 FROM Grupos g WHERE g.ID = p.grupo)")), 0);
    QCOMPARE(count(*db, QStringLiteral("SELECT COUNT(*) FROM puestos WHERE host = '' OR ip <> "
                                       "'192.168.1.' || CAST(ip4 AS VARCHAR(3))")), 0);

    // Tariffs: the hourly price reads back exactly; interval tariffs chain from minute 0.
    QCOMPARE(Dialect::toMoney(db->scalar(QStringLiteral("SELECT COS_HORA FROM tarifas WHERE NOM = 'Normal'"))),
             Money::fromRaw(20000));
    // The rows are ordered by tariff and then by interval end, so each tariff's intervals arrive
    // one after another in time order.
    Query iv(*db, QStringLiteral("SELECT t.ID_TAR, l.franja_ini, l.franja_fin FROM tarifas t JOIN lintarifas l ON l.id_tarifa = t.ID_TAR "
                                 "WHERE t.TIPO = 1 ORDER BY t.ID_TAR, l.franja_fin"));
    iv.exec();
    qlonglong tariff = -1;
    int previousEnd = 0, intervals = 0;
    while (iv.next()) {
        // When a new tariff starts, previousEnd goes back to 0, so that tariff's first interval
        // must begin at minute 0.
        if (iv.value(0).toLongLong() != tariff) {
            tariff = iv.value(0).toLongLong();
            previousEnd = 0;
        }
        // Each interval must start where the one before it ended and end strictly after that
        // point. For example, 0–30 followed by 30–60 passes, while 0–30 followed by 40–60 fails on
        // the gap.
        QCOMPARE(iv.value(1).toInt(), previousEnd);
        QVERIFY(iv.value(2).toInt() > previousEnd);
        previousEnd = iv.value(2).toInt();
        ++intervals;
    }
    // Counts intervals over all interval tariffs together, so at least four must exist in total.
    QVERIFY(intervals >= 4);

    // Bands: every weekday, tiled round the clock, naming fixed tariffs.
    QCOMPARE(count(*db, QStringLiteral("SELECT COUNT(*) FROM franjas f WHERE NOT EXISTS "
                                       "(SELECT 1 FROM tarifas t WHERE t.NOM = f.tarifa AND t.TIPO = 0)")), 0);
    // Days 0 to 6: each day needs at least one band, and its bands must join up around the clock.
    for (int day = 0; day <= 6; ++day) {
        QList<std::pair<QTime, QTime>> bands;
        Query q(*db, QStringLiteral("SELECT franja_ini, franja_fin FROM franjas WHERE dia = ? ORDER BY franja_fin"));
        q.bind(day).exec();
        while (q.next())
            bands.append({Dialect::toDateTime(q.value(0)).time(), Dialect::toDateTime(q.value(1)).time()});
        QVERIFY2(!bands.isEmpty(), qPrintable(QStringLiteral("no bands on day %1").arg(day)));
        // Each band must start where the one before it ends, and the first band is compared with
        // the last, so the day wraps around. Sorted by end, 20:00–08:00 comes before 08:00–20:00.
        // Band 0 starts at 20:00, the end of band 1; band 1 starts at 08:00, the end of band 0.
        // Adding size before subtracting 1 keeps the index from going negative at i = 0.
        for (int i = 0; i < bands.size(); ++i)
            QCOMPARE(bands.at(i).first, bands.at((i + bands.size() - 1) % bands.size()).second);
    }

    // What the counter and the shop sell refers to what exists.
    QVERIFY(count(*db, QStringLiteral("SELECT COUNT(*) FROM bonos")) > 0);
    QVERIFY(count(*db, QStringLiteral("SELECT COUNT(*) FROM copias")) > 0);
    QVERIFY(count(*db, QStringLiteral("SELECT COUNT(*) FROM recargas")) > 0);
    QCOMPARE(count(*db, QStringLiteral("SELECT COUNT(*) FROM articulos a WHERE NOT EXISTS (SELECT 1 FROM tasas t WHERE t.IdTax = a.IdTax) "
                                       "OR NOT EXISTS (SELECT 1 FROM familias f WHERE f.ID_fam = a.id_fam)")), 0);
    QCOMPARE(count(*db, QStringLiteral("SELECT COUNT(*) FROM impresoras i WHERE NOT EXISTS "
                                       "(SELECT 1 FROM articulos a WHERE a.CODIGO = i.cod_Art)")), 0);
    QVERIFY(count(*db, QStringLiteral("SELECT COUNT(*) FROM turnos")) > 0);
    // The keypad's quick accounts start with a priced voucher: never free accounts.
    QCOMPARE(count(*db, QStringLiteral("SELECT COUNT(*) FROM opciones o JOIN bonos b ON b.CODIGO = o.ini_time "
                                       "WHERE o.ini_time_act = 1 AND b.PRECIO > 0")), 1);
    // The demo adds operators, so three are expected after the single ADMIN that create makes.
    QCOMPARE(count(*db, QStringLiteral("SELECT COUNT(*) FROM operadores")), 3);
    QCOMPARE(count(*db, QStringLiteral("SELECT ACCESOQV FROM operadores WHERE NOMBRE = 'JAVIER'")), 1);
    QCOMPARE(count(*db, QStringLiteral("SELECT CONFOP FROM operadores WHERE NOMBRE = 'JAVIER'")), 0);

    // A second demo is refused and changes nothing.
    const int accounts = count(*db, QStringLiteral("SELECT COUNT(*) FROM cuentas"));
    // This call takes the open handle instead of connection parameters. It must throw "already
    // holds" and leave the account count as it was.
    try {
        addDemoVenue(*db);
        QFAIL("a second demo was accepted");
    } catch (const VenueDbError &e) {
        QVERIFY2(e.text().contains(QStringLiteral("already holds")), qPrintable(e.text()));
    }
    QCOMPARE(count(*db, QStringLiteral("SELECT COUNT(*) FROM cuentas")), accounts);
}

void TstVenueDb::createRefusesExistingTarget()
{
    QFETCH(DbEngine, engine);
    SKIP_WITHOUT_ENGINE(engine);
    FreshTarget t(engine);
    // Creating over an existing SQLite file must leave the file alone, whether it holds data or
    // nothing at all.
    if (engine == DbEngine::SQLite) {
        // Any file, database or not, even an empty one, is left alone.
        QVERIFY(QDir().mkpath(QFileInfo(t.params.file).absolutePath()));
        // The empty file is checked as well: a bare check on file size would take it for a missing
        // database.
        for (const QByteArray &content : {QByteArray("keep me"), QByteArray()}) {
            QFile f(t.params.file);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(content);
            f.close();
            try {
                createDatabase(t.params, QStringLiteral("other"));
                QFAIL("an existing file was overwritten");
            } catch (const VenueDbError &e) {
                QVERIFY2(e.text().contains(QStringLiteral("already exists")), qPrintable(e.text()));
            }
            // f was closed after writing, so it can be opened again to show its bytes are still
            // the ones written.
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), content);
        }
        return;
    }
    // On PostgreSQL, a second create on the same name must throw, and ADMIN must keep the password
    // from the first create.
    createDatabase(t.params, QStringLiteral("first"));
    try {
        createDatabase(t.params, QStringLiteral("second"));
        QFAIL("an existing database was overwritten");
    } catch (const VenueDbError &e) {
        QVERIFY2(e.text().contains(QStringLiteral("already exists")), qPrintable(e.text()));
    }
    auto db = t.open();
    QCOMPARE(db->scalar(QStringLiteral("SELECT PASS FROM operadores WHERE NOMBRE = 'ADMIN'")).toString(), QStringLiteral("first"));
}

void TstVenueDb::failedCreateLeavesNothing()
{
    QFETCH(DbEngine, engine);
    SKIP_WITHOUT_ENGINE(engine);
    FreshTarget t(engine);
    // The seed fails after the schema is made: the new file or database goes again ...
    try {
        // The third argument replaces the seed step. This one runs the normal seed and then fails,
        // so the error comes only after the schema and seed rows have been written.
        createDatabase(t.params, QStringLiteral("pw"), [](Database &db, const QString &pw) {
            seedNewDatabase(db, pw);
            db.exec(QStringLiteral("INSERT INTO no_such_table VALUES (1)"));
        });
        QFAIL("the failing seed was not reported");
    } catch (const DbError &e) {
        QVERIFY2(e.text().contains(QStringLiteral("no_such_table")), qPrintable(e.text()));
    }
    // Afterwards the target must not exist at all: no SQLite file, and no entry in pg_database.
    // The query then returns no row, which scalar reports as an invalid value.
    if (engine == DbEngine::SQLite) {
        QVERIFY(!QFileInfo::exists(t.params.file));
    } else {
        auto admin = Database::open(orvtest::pgParams(QStringLiteral("postgres")));
        QVERIFY(!admin->scalar(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = ?"), {t.params.database}).isValid());
    }
    // ... so that the next run is not refused.
    createDatabase(t.params, QStringLiteral("pw"));
    auto db = t.open();
    db->checkSchema();
}

void TstVenueDb::demoNeedsCreatedDatabase()
{
    QFETCH(DbEngine, engine);
    SKIP_WITHOUT_ENGINE(engine);
    // On SQLite, the demo on a missing file must fail with a message that points to "venue-db
    // create", and it must not create the file.
    if (engine == DbEngine::SQLite) {
        FreshTarget t(engine);
        try {
            addDemoVenue(t.params);
            QFAIL("demo on a missing file succeeded");
        } catch (const VenueDbError &e) {
            QVERIFY2(e.text().contains(QStringLiteral("venue-db create")), qPrintable(e.text()));
        }
        QVERIFY(!QFileInfo::exists(t.params.file));
        return;
    }
    // An existing database without the schema: the schema check names what is missing.
    orvtest::TestDb empty(engine, orvtest::TestDb::Empty);
    try {
        addDemoVenue(empty.db());
        QFAIL("demo on an empty database succeeded");
    } catch (const DbError &e) {
        QVERIFY2(e.text().contains(QStringLiteral("puestos")), qPrintable(e.text()));
    }
}

void TstVenueDb::program()
{
    QFETCH(DbEngine, engine);
    SKIP_WITHOUT_ENGINE(engine);
    // Runs the built venue-db binary as a user would, checking exit codes and which output stream
    // each message goes to.
    const QString prog = programPath();
    QVERIFY2(QFileInfo(prog).isExecutable(), qPrintable(prog + QStringLiteral(" was not built")));
    FreshTarget t(engine);

    // Without --admin-password: a generated password, printed once, is the one stored.
    Run r = runProgram(prog, QStringList{QStringLiteral("create")} + t.args());
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QVERIFY(r.err.isEmpty());
    // The generated password is read from stdout as ten non-space characters ending the line. It
    // must appear exactly once in the output and match what was stored for ADMIN.
    const auto m = QRegularExpression(QStringLiteral("ADMIN password: (\\S{10})\\n")).match(r.out);
    QVERIFY2(m.hasMatch(), qPrintable(r.out));
    QCOMPARE(r.out.count(m.captured(1)), 1);
    {
        auto db = t.open();
        QCOMPARE(db->scalar(QStringLiteral("SELECT PASS FROM operadores WHERE NOMBRE = 'ADMIN'")).toString(), m.captured(1));
    }

    r = runProgram(prog, QStringList{QStringLiteral("demo")} + t.args());
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    {
        auto db = t.open();
        QCOMPARE(count(*db, QStringLiteral("SELECT COUNT(*) FROM puestos")), 10);
    }

    // Refusals: exit code 1, a message on stderr, nothing on stdout.
    r = runProgram(prog, QStringList{QStringLiteral("create")} + t.args() + QStringList{QStringLiteral("--admin-password"), QStringLiteral("x")});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(QStringLiteral("already exists")), qPrintable(r.err));
    QVERIFY(r.out.isEmpty());
    r = runProgram(prog, QStringList{QStringLiteral("demo")} + t.args());
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(QStringLiteral("already holds")), qPrintable(r.err));
    // With no target given, create fails with an error and exit code 1.
    r = runProgram(prog, {QStringLiteral("create")});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(QStringLiteral("Give the target")), qPrintable(r.err));
}

// Runs scripts/demo-db.sh with bash against a bin folder inside a temporary folder. The folder
// holds a symlink to the built program and an existing config.ini, and the test checks what the
// script writes and what it keeps.
void TstVenueDb::demoScript()
{
    const QString prog = programPath();
    QVERIFY2(QFileInfo(prog).isExecutable(), qPrintable(prog + QStringLiteral(" was not built")));
    const QString script = QDir(qEnvironmentVariable("ORV_SOURCE_DIR")).filePath(QStringLiteral("scripts/demo-db.sh"));
    QVERIFY(QFileInfo::exists(script));
    QTemporaryDir tmp;
    const QString bin = tmp.filePath(QStringLiteral("bin"));
    QVERIFY(QDir().mkpath(bin + QStringLiteral("/database")));
    // QFile::link makes a symbolic link on Unix, so the script runs the built binary from the
    // folder it was given.
    QVERIFY(QFile::link(prog, bin + QStringLiteral("/venue-db")));
    // A config.ini the user already has: its other settings are kept.
    const QString iniPath = bin + QStringLiteral("/database/config.ini");
    {
        IniFile ini(iniPath);
        QVERIFY(ini.writeString(QStringLiteral("Language"), QStringLiteral("Language"), QStringLiteral("2")));
        QVERIFY(ini.writeInt(QStringLiteral("CONNECTION"), QStringLiteral("TYPE"), 1));
        QVERIFY(ini.rewriteList(QStringLiteral("DBOFILES"), {QStringLiteral("/elsewhere/other.db")}));
    }

    // The script gets the bin folder as its only argument.
    Run r = runProgram(QStringLiteral("bash"), {script, bin});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QVERIFY2(r.out.contains(QStringLiteral("ADMIN")) && r.out.contains(QStringLiteral("admin")), qPrintable(r.out));
    const QString dbPath = QFileInfo(bin + QStringLiteral("/database/orvenda.db")).absoluteFilePath();
    QVERIFY(QFileInfo::exists(dbPath));

    IniFile ini(iniPath);
    // The script sets CONNECTION TYPE from 1 to 0 and puts the new database file first in
    // DBOFILES, ahead of the entry that was already there. The Language setting must survive.
    QCOMPARE(ini.readInt(QStringLiteral("CONNECTION"), QStringLiteral("TYPE"), -1), 0);
    QCOMPARE(ini.keyNames(QStringLiteral("DBOFILES")), (QStringList{dbPath, QStringLiteral("/elsewhere/other.db")}));
    QCOMPARE(ini.readString(QStringLiteral("Language"), QStringLiteral("Language")), QStringLiteral("2"));

    {
        // Only the file is set; every other connection field keeps its default.
        ConnectionParams p;
        p.file = dbPath;
        auto db = Database::open(p);
        db->checkSchema();
        QCOMPARE(db->scalar(QStringLiteral("SELECT PASS FROM operadores WHERE NOMBRE = 'ADMIN'")).toString(), QStringLiteral("admin"));
        QCOMPARE(count(*db, QStringLiteral("SELECT COUNT(*) FROM puestos")), 10);
    }

    // Again: nothing changes.
    QFile dbFile(dbPath), iniFile(iniPath);
    QVERIFY(dbFile.open(QIODevice::ReadOnly) && iniFile.open(QIODevice::ReadOnly));
    const QByteArray dbBefore = dbFile.readAll(), iniBefore = iniFile.readAll();
    dbFile.close();
    iniFile.close();
    r = runProgram(QStringLiteral("bash"), {script, bin});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    // The venue it made earlier may have another password by now: none is printed.
    QVERIFY2(r.out.contains(QStringLiteral("already there")) && !r.out.contains(QStringLiteral("admin")), qPrintable(r.out));
    QVERIFY(dbFile.open(QIODevice::ReadOnly) && iniFile.open(QIODevice::ReadOnly));
    QCOMPARE(dbFile.readAll(), dbBefore);
    QCOMPARE(iniFile.readAll(), iniBefore);
    // Hidden files are listed too, so a leftover journal or temporary file would fail the check.
    // QDir sorts by name by default, which fixes the order of the two names.
    QCOMPARE(QDir(bin + QStringLiteral("/database")).entryList(QDir::Files | QDir::Hidden),
             (QStringList{QStringLiteral("config.ini"), QStringLiteral("orvenda.db")}));
}

// Supplies main() with a QCoreApplication, since no test here needs a GUI.
QTEST_GUILESS_MAIN(TstVenueDb)
#include "tst_venue_db.moc"
