// The point of sale's settings on both engines: printer.ini written and read back (missing file:
// the defaults), the options, the counter that never goes back, the shifts with quotes.
#include <QtTest>
#include "common/TestDb.h"
#include "platform/IniFile.h"
#include "platform/RawPrinter.h"
#include "pos/settings/ConfTPV.h"
#include "shared/options/Options.h"
#include "shared/tickets/TicketService.h"

using namespace orv;

// Each slot with a _data partner runs once for each engine row that orvtest::addEngineRows adds,
// against a freshly seeded database of that engine.
class TstConfTPV : public QObject {
    Q_OBJECT
private slots:
    void guardarYLeer_data() { orvtest::addEngineRows(); }
    void guardarYLeer();
    void contadorNuncaBaja_data() { orvtest::addEngineRows(); }
    void contadorNuncaBaja();
    void turnos_data() { orvtest::addEngineRows(); }
    void turnos();
};

void TstConfTPV::guardarYLeer()
{
    ORV_TEST_DB_CONTENT(t, orvtest::TestDb::Seeded);
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("printer.ini"));
    // The directory is new, so this path has no file yet and cargar falls back to the defaults
    // checked below.
    AjustesTPV a = conftpv::cargar(t.db(), ini);
    // A missing printer.ini: empty codes, the drawer on the printer, "COM 2".
    QCOMPARE(a.codigos, QStringList(25, QString()));
    QCOMPARE(a.cashDrawer, 1);
    QCOMPARE(a.port, 1);
    // Codes are decimal byte values held as text: entry 0 becomes the first byte of the cut
    // sequence and entry 15 the first byte of the drawer sequence, so "29" and "27" come back as
    // char(29) and char(27).
    a.codigos[0] = QStringLiteral("29");
    a.codigos[15] = QStringLiteral("27");
    // Drawer option 2 reads back as a drawer not on the printer, and port 3 is read back as 3.
    a.cashDrawer = 2;
    a.port = 3;
    // An empty printer name is stored in the options as "NoPrinter", as checked further down.
    a.impresora = QString();
    a.cabecera = QStringLiteral("Bar 'Pepe'");
    a.visor = true;
    a.modo = 4;
    a.alineacion = QStringLiteral("centro");
    // One save writes both printer.ini and the options table; each is then read by its own reader
    // to prove both were written.
    QVERIFY(conftpv::guardar(t.db(), ini, a));
    const CodigosImpresora c = CodigosImpresora::leer(ini);
    QCOMPARE(c.corte.at(0), char(29));
    QCOMPARE(c.cajon.at(0), char(27));
    QVERIFY(!c.cajonEnImpresora);
    QCOMPARE(c.puerto, 3);
    const Opciones o = loadOptions(t.db());
    QCOMPARE(o.impresoratick_tpv, QStringLiteral("NoPrinter"));
    QCOMPARE(o.TEXTO_TICK, QStringLiteral("Bar 'Pepe'"));
    QCOMPARE(o.modovisor, 4);
    // Loading again completes the round trip: the codes and the alignment come back exactly as
    // saved.
    const AjustesTPV b = conftpv::cargar(t.db(), ini);
    QCOMPARE(b.codigos, a.codigos);
    QCOMPARE(b.alineacion, QStringLiteral("centro"));
    // A printer.ini that cannot be written: nothing else saved either.
    a.cabecera = QStringLiteral("otra");
    QVERIFY(!conftpv::guardar(t.db(), dir.filePath(QStringLiteral("no/such/folder/printer.ini")), a));
    // The failed save must leave TEXTO_TICK at the earlier header, so a printer.ini that cannot be
    // written keeps the options from changing too.
    QCOMPARE(loadOptions(t.db()).TEXTO_TICK, QStringLiteral("Bar 'Pepe'"));
}

void TstConfTPV::contadorNuncaBaja()
{
    ORV_TEST_DB_CONTENT(t, orvtest::TestDb::Seeded);
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("printer.ini"));
    TicketService s(t.db());
    // With the counter at 120, the last ticket loads as 120 and the next as 121, last plus one.
    t.db().exec("UPDATE contador SET num_ticket = 120");
    AjustesTPV a = conftpv::cargar(t.db(), ini);
    QCOMPARE(a.ultimoTicket, 120);
    QCOMPARE(a.proximoTicket, 121);
    // Saving 121 (already the next number) or 50 (below it) leaves the last number at 120 either
    // time.
    for (int n : {121, 50}) {
        a.proximoTicket = n;
        QVERIFY(conftpv::guardar(t.db(), ini, a));
        QCOMPARE(s.UltimoNumTicket(), 120);
    }
    // A next number of 200 is stored as a last number of 199, so the next ticket issued takes 200.
    a.proximoTicket = 200;
    QVERIFY(conftpv::guardar(t.db(), ini, a));
    QCOMPARE(s.UltimoNumTicket(), 199);
    QCOMPARE(s.EmitirTicket(Money(), 0, {}, true).numero, 200);
    // Another program issued tickets past the number after the window was loaded: no step back.
    t.db().exec("UPDATE contador SET num_ticket = 400");
    // The settings still hold 300 as next, but the counter now stands at 400; saving keeps 400
    // rather than lowering it to 299.
    a.proximoTicket = 300;
    QVERIFY(conftpv::guardar(t.db(), ini, a));
    QCOMPARE(s.UltimoNumTicket(), 400);
}

void TstConfTPV::turnos()
{
    ORV_TEST_DB_CONTENT(t, orvtest::TestDb::Seeded);
    using R = conftpv::ResultadoTurno;
    // A name of only spaces is refused; the duplicate check ignores case, so "MAÑANA D'ANA"
    // clashes with "Mañana d'Ana" despite the Ñ and the quote.
    QCOMPARE(conftpv::anadirTurno(t.db(), {QStringLiteral("  "), QTime(8, 0), QTime(14, 0)}), R::SinNombre);
    QCOMPARE(conftpv::anadirTurno(t.db(), {QStringLiteral("Mañana d'Ana"), QTime(8, 0), QTime(14, 0)}), R::Hecho);
    QCOMPARE(conftpv::anadirTurno(t.db(), {QStringLiteral("MAÑANA D'ANA"), QTime(9, 0), QTime(15, 0)}), R::Duplicado);
    QCOMPARE(conftpv::anadirTurno(t.db(), {QStringLiteral("Tarde"), QTime(14, 0), QTime(22, 30)}), R::Hecho);
    // The shift is found by its name and given new times; the listing then shows 07:30 as the
    // first shift's start.
    conftpv::modificarTurno(t.db(), {QStringLiteral("Mañana d'Ana"), QTime(7, 30), QTime(13, 0)});
    const auto ts = conftpv::turnos(t.db());
    QCOMPARE(ts.size(), 2);
    QCOMPARE(ts.at(0).inicio, QTime(7, 30));
    QCOMPARE(ts.at(1).fin, QTime(22, 30));
    // Deleting by name leaves only "Tarde".
    conftpv::borrarTurno(t.db(), QStringLiteral("Mañana d'Ana"));
    QCOMPARE(conftpv::turnos(t.db()).size(), 1);
}

QTEST_GUILESS_MAIN(TstConfTPV)
#include "tst_conf_tpv.moc"
