// What Parametros saves never stops the console: every page, tariff, band, voucher, operator and
// a third language are saved into a demonstration venue by the program's own code, then the built
// console starts on that database and config.ini and listens; Parametros itself starts, logs in
// unattended, keeps to one instance and ends cleanly on SIGTERM. The unattended starts run the
// programs' test builds (their own main routines with the login answered); the second start of
// Parametros is the program as it ships.
#include <QtTest>
#include <QProcess>
#include "common/ConsolaProceso.h"
#include <QTemporaryDir>
#include <csignal>
#include "config/languages/LanguageFiles.h"
#include "config/operators/Operadores.h"
#include "config/options/OpcionesPaginas.h"
#include "config/tariffs/TarifasEditor.h"
#include "config/vouchers/Bonos.h"
#include "common/TestDb.h"
#include "console/receipts/ReciboImpresion.h"
#include "platform/IniFile.h"
#include "platform/RawPrinter.h"
#include "shared/money/Money.h"
#include "shared/tickets/TicketService.h"
#include "platform/ProgramPaths.h"
#include "shared/db/Database.h"

using namespace orv;

namespace {

bool run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    return p.waitForFinished(30000) && p.exitCode() == 0;
}

bool waitFor(QProcess &p, QByteArray &err, const char *what, int ms = 20000)
{
    return QTest::qWaitFor([&] {
        err += p.readAllStandardError();
        return err.contains(what) || p.state() != QProcess::Running;
    }, ms) && err.contains(what);
}

} // namespace

class TstConsoleAccepts : public QObject {
    Q_OBJECT
private slots:
    void consoleStartsOnWhatParametrosSaved();
    void ticketPrinterCodesFromTheTicketPage();
};

// The cut and drawer codes typed on the ticket page of Parametros are the ones the console's ticket
// printer sends; the point of sale's own codes, when typed, stay its own, and an empty section of
// either takes the other's.
void TstConsoleAccepts::ticketPrinterCodesFromTheTicketPage()
{
    orvtest::TestDb t(DbEngine::SQLite, orvtest::TestDb::Seeded);
    Database &db = t.db();
    TicketService ts(db);
    LineaTicket l;
    l.articulo = QStringLiteral("Puesto 1");
    l.importe = l.precio = Money::fromUnits(1);
    const TicketEmitido emitido = ts.EmitirTicket(Money::fromUnits(1), 1, ModoContador, false, {l});

    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("printer.ini"));
    PrinterIni page;
    page.codes[0] = QStringLiteral("29");
    page.codes[1] = QStringLiteral("86");
    page.codes[15] = QStringLiteral("27");
    page.codes[16] = QStringLiteral("112");
    QVERIFY(!comprobarPrinterIni(page));
    QVERIFY(escribirPrinterIni(ini, page));

    const QString out = dir.filePath(QStringLiteral("lp0"));
    db.exec(QStringLiteral("UPDATE opciones SET impresoratick = ?"), {out});
    ImpresionRecibos::Config c;
    c.db = [&] { return &db; };
    c.tr = [](const QString &) { return QString(); };
    c.printerIni = ini;
    ImpresionRecibos imp(c);
    auto leer = [&] {
        QFile p(out);
        const QByteArray b = p.open(QIODevice::ReadOnly) ? p.readAll() : QByteArray();
        p.remove();
        return b;
    };
    const QByteArray corte = QByteArray("\x1d\x56", 2) + QByteArray(13, '\0');
    QVERIFY(imp.ImprimirTicket(emitido.idTick));
    QVERIFY(leer().endsWith(corte));
    QVERIFY(imp.AbrirCajon());
    QCOMPARE(leer(), QByteArray("\x1b\x70", 2) + QByteArray(8, '\0'));
    // Printed the same way whatever the point of sale's page holds.
    IniFile(ini).writeString(CodigosImpresora::Seccion, QStringLiteral("Edit1"), QStringLiteral("99"));
    QVERIFY(imp.ImprimirTicket(emitido.idTick));
    QVERIFY(leer().endsWith(corte));
    QCOMPARE(CodigosImpresora::leer(ini).corte.left(1), QByteArray("c"));
    // The ticket page emptied: the point of sale's codes serve the console too.
    escribirPrinterIni(ini, PrinterIni{});
    QCOMPARE(CodigosImpresora::leer(ini, CodigosImpresora::SeccionConsola).corte.left(1), QByteArray("c"));
}

void TstConsoleAccepts::consoleStartsOnWhatParametrosSaved()
{
    const QString bin = qEnvironmentVariable("ORV_BIN_DIR");
    const QString pruebas = QCoreApplication::applicationDirPath();
    for (const QString &program : {pruebas + "/orvenda_prueba", pruebas + "/parametros_prueba",
                                   bin + "/Parametros", bin + "/venue-db"})
        if (!QFileInfo(program).isExecutable())
            QSKIP(qPrintable(QFileInfo(program).fileName() + " is not built"));
    QTemporaryDir home, runtime;
    QVERIFY(home.isValid() && runtime.isValid());
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QDir(home.path()).mkpath("database");
    QDir(home.path()).mkpath("language");
    const QString languages = qEnvironmentVariable("ORV_SOURCE_DIR") + "/resources/language/";
    for (const QString &f : QDir(languages).entryList({"*.sil"}))
        QFile::copy(languages + f, home.path() + "/language/" + f);
    ProgramPaths::setHome(home.path());
    const QString dbFile = home.path() + "/database/venue.db";
    QVERIFY(run(bin + "/venue-db", {"create", "--sqlite", dbFile, "--admin-password", "admin"}));
    QVERIFY(run(bin + "/venue-db", {"demo", "--sqlite", dbFile}));
    const QString configIni = ProgramPaths::configIni();
    {
        IniFile ini(configIni);
        ini.writeInt("CONNECTION", "TYPE", 0);
        ini.rewriteList("DBOFILES", {dbFile});
        ini.writeInt("Languages", QStringLiteral("Español"), 0);
        ini.writeInt("Languages", "English", 1);
    }

    {
        ConnectionParams params;
        params.file = dbFile;
        auto db = Database::open(params);
        // Every options page, with values other than the defaults.
        Opciones o = loadOptions(*db);
        o.ping = 2;
        o.alarmacredito = Money::fromUnits(1);
        o.op4_1 = 1;
        o.ini_tarifa_2 = "Tarifa de l'tarde";
        o.impresora_season_tick = NoPrinter;
        PaginaGeneral g;
        g.idiomaPos = 1;
        g.numIdiomas = 2;
        g.rutasIconos.fill(",");
        g.rutasIconos[4] = "missing/picture.ico,3";   // a picture that is not there: the default one
        QVERIFY(!guardarPagina(*db, OpcionesPagina::Generales, o, configIni, &g).rechazo);
        o = loadOptions(*db);
        o.op2_1 = true;
        o.op2_2 = 2;
        o.pass_ini = "O'K";
        o.op2_5 = 3;
        o.ini_time = "zz";   // a code that does not exist
        QVERIFY(!guardarPagina(*db, OpcionesPagina::Cuentas, o, configIni).rechazo);
        o.op3_1 = true;
        o.pass_ini2 = "";
        QVERIFY(!guardarPagina(*db, OpcionesPagina::Codigos, o, configIni).rechazo);
        o.cambiotarifa = 1;
        QVERIFY(!guardarPagina(*db, OpcionesPagina::Tarifas, o, configIni).rechazo);
        o.impresoratick = "Printer that's gone";
        o.TXTCIBER_INI = "Bienvenido\nWelcome";
        PrinterIni p;
        p.codes[0] = "29";
        QVERIFY(!guardarPagina(*db, OpcionesPagina::Tickets, o, configIni, nullptr, &p, 5000).rechazo);
        o.Activar_Monitor = true;
        QVERIFY(!guardarPagina(*db, OpcionesPagina::MonitorImp, o, configIni).rechazo);

        // Tariffs and bands of every day, vouchers, a tax, an operator and a scheme.
        TarifasEditor tar(*db);
        QVERIFY(!tar.nuevaFija("Tarifa de l'tarde", Money::fromUnits(2), Money()));
        QVERIFY(!tar.nuevaVariable("Por minutos", 10, Money::fromRaw(5000)));
        QVERIFY(!tar.nuevoIntervalo(tar.tarifas(1).last().id, 45, Money::fromUnits(1)));
        for (int dia = 0; dia < 7; ++dia) {
            QVERIFY(!tar.nuevaFranja(dia, QTime(7, 30), tar.tarifas(0).first().nom) || tar.tieneFranjas(dia));
            tar.nuevaFranja(dia, QTime(19, 0), "Tarifa de l'tarde");
        }
        BonosEditor bon(*db);
        QVERIFY(!bon.guardar(ListaBonos::Tiempo, true, {"T'1", "Media hora", Money::fromUnits(1), 30, 0}));
        QVERIFY(!bon.guardar(ListaBonos::Recargas, true, {"R'1", "Veinte", Money::fromUnits(20), 0, 0}));
        QVERIFY(!bon.guardar(ListaBonos::Copias, true, {"C'1", "Cinco copias", Money::fromRaw(5000), 0, 5}));
        QVERIFY(!bon.guardarTasa(true, {0, "Cultur'al", 4}));
        OperadoresRepo ops(*db);
        QCOMPARE(ops.guardar(true, "D'Artagnan", "p'w", "p'w", Derechos67(NumDerechos, true)), OperadoresRepo::Check::Ok);
        ops.guardarEsquema("Todo", Derechos67(NumDerechos, true));
    }
    // A third language: every file rewritten, config.ini lists three.
    QList<Idioma> idiomas = leerIdiomas(configIni);
    QCOMPARE(idiomas.size(), 2);
    idiomas << Idioma{"Català", 12, {}};
    QVERIFY(aplicarIdiomas(home.path() + "/language", idiomas, configIni, home.path() + "/setup.ini").ok());
    ProgramPaths::setHome({});

    // Outside the ports the system hands out by itself, so nothing takes it before the console binds it.
    const quint16 port = orvtest::freePort();
    QVERIFY(port != 0);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ORVENDA_HOME", home.path());
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("ORV_CONSOLE_PORT", QString::number(port));
    env.insert("ORV_AUTOLOGIN", "D'Artagnan:p'w");
    env.insert("ORV_STARTUP_TRACE", "1");

    QProcess console;
    console.setProcessEnvironment(env);
    console.start(pruebas + "/orvenda_prueba", {});
    QVERIFY(console.waitForStarted(5000));
    QByteArray err;
    QVERIFY2(waitFor(console, err, "orv-trace listening"), err.constData());
    ::kill(pid_t(console.processId()), SIGTERM);
    QVERIFY(console.waitForFinished(20000));
    QCOMPARE(console.exitCode(), 0);

    // Parametros: unattended login, a second start ends at once, SIGTERM ends it cleanly.
    QProcess param;
    param.setProcessEnvironment(env);
    param.start(pruebas + "/parametros_prueba", {});
    QVERIFY(param.waitForStarted(5000));
    QByteArray perr;
    QVERIFY2(waitFor(param, perr, "orv-trace login-ok"), perr.constData());
    QProcess second;
    second.setProcessEnvironment(env);
    second.start(bin + "/Parametros", {});
    QVERIFY(second.waitForFinished(10000));
    QCOMPARE(second.exitCode(), 0);
    ::kill(pid_t(param.processId()), SIGTERM);
    QVERIFY(param.waitForFinished(10000));
    QCOMPARE(param.exitStatus(), QProcess::NormalExit);
    QCOMPARE(param.exitCode(), 0);
}

QTEST_GUILESS_MAIN(TstConsoleAccepts)
#include "tst_console_accepts.moc"
