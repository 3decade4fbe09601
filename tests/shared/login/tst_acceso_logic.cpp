// The connection and login decisions without a window: config.ini lists and passwords, the
// connection checks, the operator login on both engines, and the server search.
#include <QtTest>
#include <QTemporaryDir>
#include "shared/login/AccesoFixtures.h"
#include "platform/IniFile.h"
#include "platform/LegacyCipher.h"
#include "platform/ProgramPaths.h"
#include "shared/login/AccesoLogic.h"

using namespace orv;

// Fixture for the connection and login rules, exercised directly with no dialog. Every slot shares
// one temporary home folder that ORVENDA_HOME points at, so the config.ini under test and the
// default database file both resolve inside it.
class TstAccesoLogic : public QObject {
    Q_OBJECT
private:
    // Home folder for the whole run; as a QTemporaryDir it is deleted with the fixture, taking
    // every file the slots wrote.
    QTemporaryDir home_;
    // The config.ini the slots save to and read back; init deletes it before each slot so no slot
    // sees lists another one saved.
    QString ini() const { return home_.path() + QStringLiteral("/database/config.ini"); }

private slots:
    // Runs once before any slot: the environment variable must be set before any AccesoConfig or
    // default path is computed, or defaults such as the database file would point outside the
    // temporary home.
    void initTestCase()
    {
        // Without a usable temporary folder every later path would be wrong, so the run stops
        // here.
        QVERIFY(home_.isValid());
        qputenv("ORVENDA_HOME", home_.path().toUtf8());
        QDir().mkpath(home_.path() + QStringLiteral("/database"));
    }
    // Runs before every slot; removing a file that is not there is harmless, and the fresh start
    // makes the slots independent of their order.
    void init() { QFile::remove(ini()); }

    // Rows give the text typed into a combo, the items it already held and the list rememberedList
    // must return. The typed text goes first, the browse entry is dropped wherever it appears, an
    // empty text adds nothing, and repeats are compared without letter case.
    void rememberedList_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QStringList>("expected");
        const QString browse = acceso::BrowseEntry;
        QTest::newRow("text first") << "b" << QStringList{"a", "b", "c"} << QStringList{"b", "a", "c"};
        QTest::newRow("browse entry never") << "srv" << QStringList{"srv", "other", browse} << QStringList{"srv", "other"};
        QTest::newRow("browse entry as text") << browse << QStringList{"x", browse} << QStringList{"x"};
        // Worked case: "A" goes first and absorbs "a"; "B" repeats "b" in another case and is
        // dropped, leaving {"A", "b"}.
        QTest::newRow("duplicates keep first place") << "A" << QStringList{"b", "a", "B"} << QStringList{"A", "b"};
        QTest::newRow("empty text") << "" << QStringList{"one"} << QStringList{"one"};
        QTest::newRow("typed new name") << "new" << QStringList{"old"} << QStringList{"new", "old"};
    }
    void rememberedList()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, items);
        QFETCH(QStringList, expected);
        QCOMPARE(AccesoConfig::rememberedList(text, items), expected);
    }

    // Four ways config.ini can fail to give values: no file, zero bytes, non-text bytes followed
    // by broken section lines, and a folder standing where the file should be, which asFolder
    // marks.
    void defaultsWhenConfigIsMissingOrBroken_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("asFolder");
        QTest::newRow("missing") << QByteArray() << false;
        QTest::newRow("empty") << QByteArray("") << false;
        QTest::newRow("garbage") << (QByteArray("\x00\xff", 2) + "[[[=\n==\r\n[CONNECTION\nTYPE=zz\n") << false;
        QTest::newRow("unreadable") << QByteArray() << true;
    }
    // Each row gets a fresh "broken" folder, so the directory made by the unreadable row cannot
    // linger into the next one. Every getter must then fall back to its built-in default and no
    // operator password may be found.
    void defaultsWhenConfigIsMissingOrBroken()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, asFolder);
        const QString path = home_.path() + QStringLiteral("/broken/config.ini");
        QDir(home_.path() + QStringLiteral("/broken")).removeRecursively();
        QDir().mkpath(home_.path() + QStringLiteral("/broken"));
        // A null array writes nothing, giving the missing case; an empty but non-null array still
        // creates a zero-length file.
        if (asFolder) {
            QDir().mkpath(path);
        } else if (!content.isNull()) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        AccesoConfig c(path);
        QCOMPARE(c.connectionType(), ConnectionType::File);
        QCOMPARE(c.authType(), AuthType::System);
        QCOMPARE(c.instances(), QStringList{"localhost"});
        QCOMPARE(c.databaseFiles(), QStringList{home_.path() + "/database/orvenda.db"});
        QCOMPARE(c.servers(), QStringList{});
        QCOMPARE(c.databases(), QStringList{"sql_qv_2008"});
        QCOMPARE(c.users(), QStringList{"qv_2008"});
        QCOMPARE(c.operators(), QStringList{});
        QVERIFY(!c.operatorPassword("ADMIN"));
    }

    // Saving puts the chosen value first, then the remembered ones without repeats and without the
    // browse entry. The raw file is read through IniFile and again through a new AccesoConfig to
    // show that the lists round-trip.
    void savedListsReadBack()
    {
        const QString def = acceso::defaultDatabaseFile();
        {
            // Kept in its own block so the object that saved is gone before the file is read back.
            AccesoConfig c(ini());
            // Worked case: the chosen "/data/a.db" with {"/data/b.db", def, "/data/a.db", browse}
            // becomes {"/data/a.db", "/data/b.db", def}, because the repeated choice and the
            // browse entry are removed.
            c.saveFileConnection({".\\SQLExpress", {".\\SQLExpress", "HOST\\OTHER"}},
                                 {"/data/a.db", {"/data/b.db", def, "/data/a.db", acceso::BrowseEntry}});
        }
        IniFile file(ini());
        // CONNECTION TYPE is 0 after a file-mode save and 1 after an engine-mode save.
        QCOMPARE(file.readInt("CONNECTION", "TYPE", -1), 0);
        QCOMPARE(file.keyNames("INSTANCIA"), (QStringList{".\\SQLExpress", "HOST\\OTHER"}));
        QCOMPARE(file.keyNames("DBOFILES"), (QStringList{"/data/a.db", "/data/b.db", def}));
        AccesoConfig c(ini());
        QCOMPARE(c.databaseFiles(), (QStringList{"/data/a.db", "/data/b.db", def}));
        QCOMPARE(c.instances(), (QStringList{".\\SQLExpress", "HOST\\OTHER"}));

        // Engine mode with server authentication and remember on: servers, databases and users are
        // saved like the file list, and the password is stored enciphered under PWD, keyed by
        // user, which serverPassword deciphers again.
        c.saveEngineConnection({"db.local:5433", {"old", acceso::BrowseEntry}}, {"venue", {"sql_qv_2008"}},
                               AuthType::Server, {"clerk", {"qv_2008"}}, "s3cret", true);
        file.reload();
        QCOMPARE(file.readInt("CONNECTION", "TYPE", -1), 1);
        QCOMPARE(file.readInt("AUTHENTICATION", "TYPE", -1), 1);
        QCOMPARE(file.keyNames("SERVERS"), (QStringList{"db.local:5433", "old"}));
        QCOMPARE(file.keyNames("DATABASES"), (QStringList{"venue", "sql_qv_2008"}));
        QCOMPARE(file.keyNames("USERS"), (QStringList{"clerk", "qv_2008"}));
        QCOMPARE(file.readString("PWD", "clerk"), CifrarPassword("s3cret"));
        QCOMPARE(c.serverPassword("clerk"), std::optional<QString>("s3cret"));
        // The file-mode sections stay as they were.
        QCOMPARE(file.keyNames("DBOFILES"), (QStringList{"/data/a.db", "/data/b.db", def}));

        // With system authentication and remember off, the user's stored password is deleted and
        // AUTHENTICATION TYPE goes back to 0; empty remembered lists are accepted.
        c.saveEngineConnection({"db.local:5433", {}}, {"venue", {}}, AuthType::System, {"clerk", {}}, "s3cret", false);
        file.reload();
        QVERIFY(!file.hasKey("PWD", "clerk"));
        QCOMPARE(file.readInt("AUTHENTICATION", "TYPE", -1), 0);
    }

    // Each saved operator name is kept in OPERATOR, while OPERATOR_PWD holds a password only when
    // the remember flag is on.
    void operatorPasswords()
    {
        AccesoConfig c(ini());
        c.saveOperator("ANA", "1234", true);
        c.saveOperator("LUIS", "1234", true);
        c.saveOperator("PEPE", "x", false);
        IniFile file(ini());
        QCOMPARE(file.keyNames("OPERATOR"), (QStringList{"ANA", "LUIS", "PEPE"}));
        // Equal passwords give equal enciphered texts, and the text is not the password.
        QCOMPARE(file.readString("OPERATOR_PWD", "ANA"), file.readString("OPERATOR_PWD", "LUIS"));
        QVERIFY(file.readString("OPERATOR_PWD", "ANA") != "1234");
        QVERIFY(!file.hasKey("OPERATOR_PWD", "PEPE"));
        QCOMPARE(c.operatorPassword("ANA"), std::optional<QString>("1234"));

        // Forgetting deletes the password; the name stays remembered.
        c.saveOperator("ANA", "1234", false);
        file.reload();
        QVERIFY(!file.hasKey("OPERATOR_PWD", "ANA"));
        QCOMPARE(file.keyNames("OPERATOR"), (QStringList{"ANA", "LUIS", "PEPE"}));
        QVERIFY(!c.operatorPassword("ANA"));

        // A quote is remembered as typed.
        c.saveOperator("O'BRIEN", "it's", true);
        QCOMPARE(c.operatorPassword("O'BRIEN"), std::optional<QString>("it's"));

        // A stored value that does not decipher is no remembered password.
        file.writeString("OPERATOR_PWD", "LUIS", "%%%%!!!!");
        file.writeString("PWD", "clerk", "");
        c.reload();
        QVERIFY(!c.operatorPassword("LUIS"));
        QVERIFY(!c.serverPassword("clerk"));
    }

    // preselectedOperator returns the index of the single remembered operator when the list has
    // it, matched without letter case, and otherwise 0. It returns -1 only when there are no
    // operators; two remembered names also give 0.
    void preselection_data()
    {
        QTest::addColumn<QStringList>("operators");
        QTest::addColumn<QStringList>("remembered");
        QTest::addColumn<int>("expected");
        QTest::newRow("one remembered, present") << QStringList{"A", "B"} << QStringList{"B"} << 1;
        QTest::newRow("remembered in other letter case") << QStringList{"Ana", "Pepe"} << QStringList{"PEPE"} << 1;
        QTest::newRow("two remembered") << QStringList{"A", "B"} << QStringList{"B", "A"} << 0;
        QTest::newRow("remembered not present") << QStringList{"A", "B"} << QStringList{"Z"} << 0;
        QTest::newRow("none remembered") << QStringList{"A"} << QStringList{} << 0;
        QTest::newRow("no operators") << QStringList{} << QStringList{"A"} << -1;
    }
    void preselection()
    {
        QFETCH(QStringList, operators);
        QFETCH(QStringList, remembered);
        QFETCH(int, expected);
        QCOMPARE(preselectedOperator(operators, remembered), expected);
    }

    // In file mode the choice becomes SQLite parameters: the database text is trimmed, the server
    // is not used, and createFile stays off so a missing file is not created. In engine mode
    // system authentication drops the user and password, while server authentication passes them
    // exactly as typed, semicolons and quotes included.
    void connectionParamsFromChoice()
    {
        ConnectionChoice file;
        file.type = ConnectionType::File;
        file.server = ".\\SQLExpress";
        file.database = " /data/venue.db ";
        ConnectionParams p = connectionParams(file);
        QCOMPARE(p.engine, DbEngine::SQLite);
        QCOMPARE(p.file, QString("/data/venue.db"));
        QVERIFY(!p.createFile);

        ConnectionChoice eng;
        eng.type = ConnectionType::Engine;
        eng.server = "db.local:5433";
        eng.database = "venue";
        eng.auth = AuthType::System;
        eng.user = "ignored";
        eng.password = "ignored";
        p = connectionParams(eng);
        QCOMPARE(p.engine, DbEngine::PostgreSQL);
        QCOMPARE(p.server, QString("db.local:5433"));
        QCOMPARE(p.database, QString("venue"));
        QVERIFY(p.systemAuth);
        QVERIFY(p.user.isEmpty() && p.password.isEmpty());

        eng.auth = AuthType::Server;
        eng.user = "clerk";
        eng.password = "pa;ss='x";
        p = connectionParams(eng);
        QVERIFY(!p.systemAuth);
        QCOMPARE(p.user, QString("clerk"));
        QCOMPARE(p.password, QString("pa;ss='x"));

        // A service name stands for the server it names.
        const QString services = home_.path() + "/pg_service.conf";
        QFile f(services);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("# venue\n[venue]\nhost=/run/pgvenue\nport=5433\ndbname=x\n[plain]\nhost=db.example\n");
        f.close();
        qputenv("PGSERVICEFILE", services.toUtf8());
        eng.server = "venue";
        QCOMPARE(connectionParams(eng).server, QString("/run/pgvenue:5433"));
        eng.server = "plain";
        QCOMPARE(connectionParams(eng).server, QString("db.example"));
        eng.server = "nosuch";
        QCOMPARE(connectionParams(eng).server, QString("nosuch"));
        qunsetenv("PGSERVICEFILE");
    }

    // ListarServidoresSQL lists socket folders first, then PGHOST entries, then service sections.
    // A folder holding .s.PGSQL.5432 is listed alone, while b's .s.PGSQL.5433 gives b + ":5433".
    // Lock files, other names, missing folders and missing files add nothing. Each comma-separated
    // PGHOST entry takes PGPORT; useEnvironment=false skips both variables.
    void serverSearch()
    {
        const QString a = home_.path() + "/sock-a", b = home_.path() + "/sock-b";
        QDir().mkpath(a);
        QDir().mkpath(b);
        for (const QString &f : {a + "/.s.PGSQL.5432", a + "/.s.PGSQL.5432.lock", b + "/.s.PGSQL.5433", b + "/notasocket"}) {
            QFile file(f);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        const QString services = home_.path() + "/svc.conf";
        QFile f(services);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[alpha]\nhost=x\n\n# comment\n[beta]\n");
        f.close();

        qputenv("PGHOST", "pghost.example,other.example");
        qputenv("PGPORT", "6000");
        ServerSearch s;
        s.socketFolders = {a, b, home_.path() + "/missing"};
        s.serviceFiles = {services, home_.path() + "/no-such.conf"};
        QCOMPARE(ListarServidoresSQL(s),
                 (QStringList{a, b + ":5433", "pghost.example:6000", "other.example:6000", "alpha", "beta"}));
        s.useEnvironment = false;
        QCOMPARE(ListarServidoresSQL(s), (QStringList{a, b + ":5433", "alpha", "beta"}));
        qunsetenv("PGHOST");
        qunsetenv("PGPORT");

        // The test cluster's real socket is found too.
        const QString pg = orvtest::pgSocketFolder();
        // Runs only when a test cluster exists; its socket folder must be listed alone, since it
        // uses the default port.
        if (!pg.isEmpty()) {
            ServerSearch real;
            real.socketFolders = {pg};
            real.useEnvironment = false;
            QCOMPARE(ListarServidoresSQL(real), QStringList{pg});
        }
    }

    // connectDatabase opens the file and lists operators in table order. A valid database with no
    // operators gives NoOperators and hands back no database.
    void connectFileMode()
    {
        auto venue = orvtest::makeDb(DbEngine::SQLite, {{"ZOE", "1", {"ACCESOQV"}}, {"ADMIN", "2", {}}});
        ConnectionChoice c;
        c.type = ConnectionType::File;
        c.server = ".\\SQLExpress";
        c.database = venue->params().file;
        ConnectResult r = connectDatabase(c);
        QCOMPARE(r.status, ConnectResult::Status::Connected);
        QVERIFY(r.database);
        QCOMPARE(r.operators, (QStringList{"ZOE", "ADMIN"}));   // table order

        auto empty = orvtest::makeDb(DbEngine::SQLite, {});
        c.database = empty->params().file;
        r = connectDatabase(c);
        QCOMPARE(r.status, ConnectResult::Status::NoOperators);
        QVERIFY(!r.database);
    }

    // Each row names what lies at the path and a text the error must contain. The markers "other"
    // and "dropcolumn" are never written as bytes: the slot builds a foreign SQLite database, or a
    // real one that lacks the ACCESOINF column.
    void connectFileModeRefusesWhatIsNoDatabase_data()
    {
        QTest::addColumn<QByteArray>("content");   // null: no file at all
        QTest::addColumn<QString>("expected");
        QTest::newRow("missing file") << QByteArray() << "does not exist";
        QTest::newRow("text file") << QByteArray("this is a text file, not a database\n") << "is not a database file";
        QTest::newRow("short file") << QByteArray("SQLite") << "is not a database file";
        QTest::newRow("empty file") << QByteArray("") << "is not a database file";
        QTest::newRow("other sqlite db") << QByteArray("other") << "is not a database of this system";
        QTest::newRow("column missing") << QByteArray("dropcolumn") << "ACCESOINF";
    }
    void connectFileModeRefusesWhatIsNoDatabase()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, expected);
        QString path = home_.path() + "/bad.mdf";
        QFile::remove(path);
        // Holds the database with the dropped column until connectDatabase has run, since a TestDb
        // is dropped when it goes.
        std::unique_ptr<orvtest::TestDb> keep;
        if (content == "dropcolumn") {
            keep = orvtest::makeDb(DbEngine::SQLite, {{"ADMIN", "a", {}}});
            keep->db().exec("ALTER TABLE operadores DROP COLUMN ACCESOINF");
            path = keep->params().file;
        } else if (content == "other") {
            ConnectionParams p;
            p.file = path;
            p.createFile = true;
            auto db = Database::open(p);
            db->exec("CREATE TABLE something (a INTEGER)");
        } else if (!content.isNull()) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        ConnectionChoice c;
        c.type = ConnectionType::File;
        c.database = path;
        const ConnectResult r = connectDatabase(c);
        QCOMPARE(r.status, ConnectResult::Status::Failed);
        QVERIFY2(r.error.contains(expected), qPrintable(r.error));
        // The error must also name the path, so the operator can see which file was refused.
        QVERIFY2(r.error.contains(path), qPrintable(r.error));
        QVERIFY(!r.database);
    }

    // A blank server, or a database that is only spaces, gives MissingFields before any connection
    // is tried, so these checks run even without a cluster.
    void connectEngineMode()
    {
        ConnectionChoice c;
        c.type = ConnectionType::Engine;
        c.server = "";
        c.database = "x";
        QCOMPARE(connectDatabase(c).status, ConnectResult::Status::MissingFields);
        c.server = "somewhere";
        c.database = "  ";
        QCOMPARE(connectDatabase(c).status, ConnectResult::Status::MissingFields);

        const QString pg = orvtest::pgSocketFolder();
        if (pg.isEmpty())
            QSKIP("no PostgreSQL test cluster");
        auto pgDb = orvtest::makeDb(DbEngine::PostgreSQL, {});
        const QString name = pgDb->params().database;
        // A role with a password, so the connection goes through server authentication rather than
        // the trusted local login.
        const QString role = orvtest::makePgRole("pw");
        c.server = pg;
        c.database = name;
        c.auth = AuthType::Server;
        c.user = role;
        c.password = "pw";
        // Engine mode goes on to the operator page even without operators.
        ConnectResult r = connectDatabase(c);
        QCOMPARE(r.status, ConnectResult::Status::Connected);
        QVERIFY(r.operators.isEmpty());

        // The server's own text reaches the operator.
        c.database = "no_such_database_here";
        r = connectDatabase(c);
        QCOMPARE(r.status, ConnectResult::Status::Failed);
        // The server's refusal must carry the database name through to the error text.
        QVERIFY2(r.error.contains("no_such_database_here"), qPrintable(r.error));
    }

    // The same login cases run once per engine.
    void login_data()
    {
        QTest::addColumn<bool>("pg");
        QTest::newRow("sqlite") << false;
        QTest::newRow("postgresql") << true;
    }
    // ADMIN holds every rights column, CAJA only the point-of-sale one, and O'BRIEN has a quote in
    // both name and password. An unknown name gives WrongPassword, not a separate result, and text
    // written as SQL counts only as a wrong name or password.
    void login()
    {
        QFETCH(bool, pg);
        const QList<orvtest::Operator> ops{
            {"ADMIN", "adm", orv::rightsColumns()},
            {"CAJA", "caja", {"ACCESOTPV"}},
            {"O'BRIEN", "it's", {"ACCESOQV", "ACCESOINF"}},
        };
        // Only the PostgreSQL row is skipped without a cluster; the SQLite row still runs.
        if (pg && orvtest::pgSocketFolder().isEmpty())
            QSKIP("no PostgreSQL test cluster");
        auto t = orvtest::makeDb(pg ? DbEngine::PostgreSQL : DbEngine::SQLite, ops);
        Database *db = &t->db();
        struct Case { QString name, pass; AccessRight right; LoginResult expected; };
        const QList<Case> cases{
            {"ADMIN", "adm", AccessRight::Configuration, LoginResult::Granted},
            {"ADMIN", "wrong", AccessRight::Console, LoginResult::WrongPassword},
            // The password counts letter case; the name does not.
            {"ADMIN", "ADM", AccessRight::Configuration, LoginResult::WrongPassword},
            {"ADMIN", "Adm", AccessRight::Configuration, LoginResult::WrongPassword},
            {"admin", "adm", AccessRight::Configuration, LoginResult::Granted},
            {"CAJA", "caja", AccessRight::PointOfSale, LoginResult::Granted},
            {"CAJA", "caja", AccessRight::Console, LoginResult::NoRight},
            {"CAJA", "caja", AccessRight::Listings, LoginResult::NoRight},
            {"O'BRIEN", "it's", AccessRight::Console, LoginResult::Granted},
            {"O'BRIEN", "it's", AccessRight::Configuration, LoginResult::NoRight},
            {"O'BRIEN", "its", AccessRight::Console, LoginResult::WrongPassword},
            // A name or password written as SQL is only a wrong name or password.
            {"ADMIN", "' OR '1'='1", AccessRight::Console, LoginResult::WrongPassword},
            {"' OR 1=1 --", "x", AccessRight::Console, LoginResult::WrongPassword},
            {"NOBODY", "", AccessRight::Console, LoginResult::WrongPassword},
        };
        // The message names the failing name and password, since the first failing case ends the
        // slot.
        for (const Case &c : cases)
            QVERIFY2(checkLogin(*db, c.name, c.pass, c.right) == c.expected, qPrintable(c.name + " / " + c.pass));
    }
};

// Runs with a core application and no widgets, as these checks open no window.
QTEST_GUILESS_MAIN(TstAccesoLogic)
#include "tst_acceso_logic.moc"
