// The options pages without windows on both engines: a page writes its own columns only, a
// refused page writes nothing (no config.ini, no printer.ini, no row), the ticket counter only
// rises, and printer.ini survives junk.
#include <QtTest>
#include <QTemporaryDir>
#include "common/TestDb.h"
#include "config/options/OpcionesPaginas.h"
#include "platform/IniFile.h"
#include "platform/ProgramPaths.h"
#include "shared/db/Database.h"
#include "shared/tickets/TicketService.h"
#include "shared/tariffs/Tarifas.h"

using namespace orv;

class TstOpcionesPaginas : public QObject {
    Q_OBJECT
    QTemporaryDir home_;
private slots:
    // ProgramPaths is pointed at a temporary home so config.ini and printer.ini land there. The
    // database folder must exist first.
    void initTestCase()
    {
        QVERIFY(home_.isValid());
        ProgramPaths::setHome(home_.path());
        QDir(home_.path()).mkpath("database");
    }
    // Clearing the home at the end keeps later tests from writing into the removed folder.
    void cleanupTestCase() { ProgramPaths::setHome({}); }

    void pageWritesOwnColumns_data() { orvtest::addEngineRows(); }
    void pageWritesOwnColumns()
    {
        ORV_TEST_DB_CONTENT(t, orvtest::TestDb::Seeded);
        Opciones o = loadOptions(t.db());
        o.op2_1 = true;
        o.pass_ini = "O'CLAVE";
        o.ini_time = "";          // none: the run of blanks
        o.ping = 5;               // not on this page: left alone
        const QString ini = home_.filePath("database/config.ini");
        // A save of the Cuentas page that carries no rechazo was accepted.
        const GuardarResultado r = guardarPagina(t.db(), OpcionesPagina::Cuentas, o, ini);
        QVERIFY(!r.rechazo);
        const Opciones back = loadOptions(t.db());
        QVERIFY(back.op2_1);
        // The stored password may come back padded, so it is compared trimmed.
        QCOMPARE(back.pass_ini.trimmed(), QStringLiteral("O'CLAVE"));
        QVERIFY(isBlankSetting(back.ini_time));
        // An empty ini_time is stored as five blanks, and loadOptions reads those blanks back as a
        // blank setting.
        QCOMPARE(t.db().scalar("SELECT ini_time FROM opciones").toString(), QString(5, ' '));
        // Ping is not on the Cuentas page, so the value 5 set earlier is never written and the
        // default reads back.
        QCOMPARE(back.ping, defaultOptions().ping);
        // The codes page: no copies voucher is five blanks too.
        o.ini_copias_cod = QString();
        QVERIFY(!guardarPagina(t.db(), OpcionesPagina::Codigos, o, ini).rechazo);
        QCOMPARE(t.db().scalar("SELECT ini_copias_cod FROM opciones").toString(), QString(5, ' '));
        // The five blanks stored for the copies voucher read back as an empty string.
        QVERIFY(loadOptions(t.db()).ini_copias_cod.isEmpty());
    }

    // Page 0: a ping not offered, a language out of the list, a negative alarm: refused before
    // config.ini or the row is touched.
    void refusedWritesNothing_data()
    {
        QTest::addColumn<orv::DbEngine>("engine");
        QTest::addColumn<int>("ping");
        QTest::addColumn<int>("idioma");
        QTest::addColumn<qint64>("alarma");
        QTest::addColumn<bool>("ok");
        // Each of the six cases runs on both engines, giving twelve rows.
        for (auto [tag, e] : {std::pair{"sqlite", DbEngine::SQLite}, std::pair{"postgres", DbEngine::PostgreSQL}}) {
            QTest::addRow("%s ping 11", tag) << e << 11 << 0 << qint64(0) << false;
            QTest::addRow("%s no ping", tag) << e << -1 << 0 << qint64(0) << false;
            // With numIdiomas 2 the valid positions are 0 and 1, so position 2 is out of the list.
            QTest::addRow("%s language 2 of 2", tag) << e << 10 << 2 << qint64(0) << false;
            QTest::addRow("%s no language", tag) << e << 10 << -1 << qint64(0) << false;
            QTest::addRow("%s negative alarm", tag) << e << 10 << 0 << qint64(-100) << false;
            QTest::addRow("%s valid", tag) << e << 60 << 1 << qint64(25000) << true;
        }
    }
    void refusedWritesNothing()
    {
        QFETCH(int, ping);
        QFETCH(int, idioma);
        QFETCH(qint64, alarma);
        QFETCH(bool, ok);
        ORV_TEST_DB_CONTENT(t, orvtest::TestDb::Seeded);
        const QString ini = home_.filePath("database/config-refused.ini");
        // The ini file is removed first, so its absence after a refusal proves nothing was
        // written.
        QFile::remove(ini);
        Opciones o = loadOptions(t.db());
        const Opciones before = o;
        o.ping = ping;
        o.alarmacredito = Money::fromRaw(alarma);
        PaginaGeneral g;
        g.idiomaPos = idioma;
        g.numIdiomas = 2;
        // Each icon path starts as ","; only entry 4 gets a real path.
        g.rutasIconos.fill(",");
        g.rutasIconos[4] = "icon/libre.ico,0";
        const GuardarResultado r = guardarPagina(t.db(), OpcionesPagina::Generales, o, ini, &g);
        QCOMPARE(!r.rechazo, ok);
        if (!ok) {
            QVERIFY(!QFile::exists(ini));
            // A refusal leaves the options row exactly as loaded.
            QCOMPARE(loadOptions(t.db()), before);
            return;
        }
        IniFile f(ini);
        // The language is stored one-based, so position 1 is written as Language=2.
        QCOMPARE(f.readInt("Language", "Language"), idioma + 1);
        QCOMPARE(f.readString("JvContenidoStringGrid", "Icon4"), QStringLiteral("icon/libre.ico,0"));
        // Icon7 keeps the "," it was filled with, while Icon4 carries entry 4.
        QCOMPARE(f.readString("JvContenidoStringGrid", "Icon7"), QStringLiteral(","));
        const Opciones back = loadOptions(t.db());
        QCOMPARE(back.ping, ping);
        QCOMPARE(back.idioma, idioma);
        QCOMPARE(back.alarmacredito, Money::fromRaw(alarma));
    }

    void ticketsPage_data() { orvtest::addEngineRows(); }
    void ticketsPage()
    {
        ORV_TEST_DB_CONTENT(t, orvtest::TestDb::Seeded);
        const QString path = printerIniPath();
        QFile::remove(path);
        Opciones o = loadOptions(t.db());
        o.impresoratick = NoPrinter;
        o.TXTCUENTA_INI = "Gracias por su visita\nVuelva pronto";
        o.desgloseiva = true;
        PrinterIni p;
        p.codes[0] = "27";
        p.codes[1] = "256";   // refused: above 255
        p.cashDrawer = 2;
        p.port = 3;
        // Here 100 is the ticket number passed to the page. No config.ini path or general page is
        // given for the Tickets page.
        GuardarResultado r = guardarPagina(t.db(), OpcionesPagina::Tickets, o, QString(), nullptr, &p, 100);
        QVERIFY(r.rechazo);
        QVERIFY(!QFile::exists(path));
        // A refused Tickets page leaves the ticket counter at 0, writes no printer.ini and does
        // not save desgloseiva.
        QCOMPARE(TicketService(t.db()).UltimoNumTicket(), 0);
        QVERIFY(!loadOptions(t.db()).desgloseiva);
        p.codes[1] = "105";
        r = guardarPagina(t.db(), OpcionesPagina::Tickets, o, QString(), nullptr, &p, 100);
        QVERIFY(!r.rechazo);
        QVERIFY(!r.ficheroFallido);
        // Once accepted with 100, the last ticket number reads 99.
        QCOMPARE(TicketService(t.db()).UltimoNumTicket(), 99);
        QCOMPARE(loadOptions(t.db()).TXTCUENTA_INI, o.TXTCUENTA_INI);
        const PrinterIni back = leerPrinterIni(path);
        QCOMPARE(back.codes[0], QStringLiteral("27"));
        QCOMPARE(back.codes[1], QStringLiteral("105"));
        // A code never set reads back empty.
        QCOMPARE(back.codes[2], QString());
        QCOMPARE(back.cashDrawer, 2);
        QCOMPARE(back.port, 3);
        // A read-only printer.ini is made writable, as before.
        QFile::setPermissions(path, QFile::ReadOwner);
        p.port = 0;
        QVERIFY(escribirPrinterIni(path, p));
        QCOMPARE(leerPrinterIni(path).port, 0);
    }

    void printerIniJunk()
    {
        const QString path = home_.filePath("junk.ini");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The junk file holds a non-numeric code, codes above 255 and below 0, a non-numeric port
        // and a line of control bytes after the section.
        f.write("[ASCIICodes]\nEdit1=abc\nEdit2=1234\nEdit3=-1\nEdit4=7\nCashDrawer=9\nPort=x\n\x01\x02garbage\n");
        f.close();
        const PrinterIni p = leerPrinterIni(path);
        // Only "7" survives as a code. abc, 1234 and -1 all read as empty.
        QCOMPARE(p.codes[0], QString());
        QCOMPARE(p.codes[1], QString());
        QCOMPARE(p.codes[2], QString());
        QCOMPARE(p.codes[3], QStringLiteral("7"));
        // The out-of-range cash drawer 9 and the non-numeric port both read as 1.
        QCOMPARE(p.cashDrawer, 1);
        QCOMPARE(p.port, 1);
        QVERIFY(!comprobarPrinterIni(p));
    }

    // The tariff list the pages offer is the console's own list, fixed tariffs first.
    void tariffListIsTheConsoles_data() { orvtest::addEngineRows(); }
    void tariffListIsTheConsoles()
    {
        ORV_TEST_DB_CONTENT(t, orvtest::TestDb::Seeded);
        // Var is inserted before Fija, so Fija coming first in the list shows that fixed tariffs
        // (TIPO 0) are ordered ahead.
        t.db().exec("INSERT INTO tarifas (NOM, COS_HORA, COS_MIN, TIPO) VALUES ('Var', 0, 0, 1)");
        t.db().exec("INSERT INTO tarifas (NOM, COS_HORA, COS_MIN, TIPO) VALUES ('Fija', 10000, 0, 0)");
        QCOMPARE(listaTarifas(t.db()), (QStringList{"Fija", "Var"}));
        // The console's tariff cache must put the same tariff first.
        TarifasCache cache(&t.db());
        cache.CargarTarifas();
        QCOMPARE(cache.ListaTarifas().front().Nombre, QStringLiteral("Fija"));
    }

    void pingChoices()
    {
        // Ping 1 is position 0 and ping 60 is position 13. Ping 11 is not offered and gives -1.
        QCOMPARE(posicionPing(1), 0);
        QCOMPARE(posicionPing(60), 13);
        QCOMPARE(posicionPing(11), -1);
        // Login lengths by position: position 0 gives 4, position 2 gives 8.
        QCOMPARE(longitudLogin(0), 4);
        QCOMPARE(longitudLogin(2), 8);
    }
};

QTEST_GUILESS_MAIN(TstOpcionesPaginas)
#include "tst_opciones_paginas.moc"
