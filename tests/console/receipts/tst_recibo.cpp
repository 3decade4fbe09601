// The console's slips as text (receipt, receipt with login card, statement, login card), printed
// through the ticket printer to a file path with the codes of printer.ini, and the cash drawer on
// the printer and on a serial port (a pseudo-terminal pair).
#include "common/TestDb.h"
#include "shared/receipts/Cajon.h"
#include "shared/receipts/Recibo.h"
#include "console/receipts/ReciboImpresion.h"
#include "console/receipts/ui/ReciboVentana.h"
#include "platform/Translator.h"
#include "shared/change/ui/TFrmcambio.h"
#include <QLineEdit>
#include <QTimer>
#include "platform/MessageBox.h"
#include "shared/tickets/TicketService.h"
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

using namespace orv;

namespace {

// A fixed English (US) locale, so amounts read $1.25 and the expected texts do not depend on the
// machine's locale.
const QLocale Loc(QLocale::English, QLocale::UnitedStates);
// The cut codes every slip ends with: two characters, then thirteen NULs, fifteen in all. receipt
// checks that they survive conversion to bytes.
const QString Corte = QStringLiteral("\x1dV") + QChar(0) + QString(12, QChar(0));

EntornoRecibo entorno(bool desglose = false)
{
    EntornoRecibo e;
    // tr wraps each key in brackets, so the expected texts show which key each label asks for
    // rather than a translation.
    e.tr = [](const QString &k) { return QStringLiteral("[%1]").arg(k); };
    e.locale = Loc;
    // The CR LF inside this header comes out as a single LF on the slips.
    e.cabeceraCiber = QStringLiteral("CIBER\r\nCalle 1");
    e.pieCiber = QStringLiteral("Gracias");
    e.cabeceraCuenta = QStringLiteral(" \tCUENTAS\r\n");
    e.pieCuenta = QStringLiteral("Adios");
    e.desgloseIva = desglose;
    // Tax type 1 is 21 % and type 2 is 10 %; ivaGen names type 1 as the general rate.
    e.tasas = {{1, {QStringLiteral("IVA21"), Money::fromUnits(21)}}, {2, {QStringLiteral("IVA10"), Money::fromUnits(10)}}};
    e.ivaGen = 1;
    e.corte = Corte;
    return e;
}

// Quantities stay double, while price and amount go through Money::fromDouble.
LineaLeida linea(const QString &codigo, const QString &articulo, double cant, double precio, double importe, int tax)
{
    LineaLeida l;
    l.codigo = codigo;
    l.articulo = articulo;
    l.cant = cant;
    l.precio = Money::fromDouble(precio);
    l.importe = Money::fromDouble(importe);
    l.idTax = tax;
    return l;
}

TicketLeido ticket(double importe)
{
    TicketLeido t;
    t.numero = QStringLiteral("42");
    t.fecha = QDateTime(QDate(2026, 3, 7), QTime(18, 5));
    t.importe = Money::fromDouble(importe);
    return t;
}

// The slips must render the ticket's date exactly like this for the comparisons to match.
QString fecha()
{
    return Loc.toString(QDateTime(QDate(2026, 3, 7), QTime(18, 5)), QLocale::ShortFormat);
}

} // namespace

// Each private slot is one test; slots ending in _data supply the rows for their twins.
class TstRecibo : public QObject {
    Q_OBJECT
private slots:
    void receipt_data()
    {
        QTest::addColumn<bool>("desglose");
        QTest::addColumn<QList<LineaLeida>>("lineas");
        QTest::addColumn<QString>("cuerpo");   // from the line rows to the total
        // The rule of 40 dashes that closes the line rows.
        const QString r = QString(40, u'-') + u'\n';
        // The code is padded to 17 columns, then the article. Below it come the quantity with two
        // decimals, the price from column 8 and the amount from column 26.
        QTest::newRow("one line, no breakdown")
            << false << QList<LineaLeida>{linea("CAFE", "Cafe solo", 2, 1.25, 2.5, 1)}
            << QStringLiteral("CAFE             Cafe solo\n2.00    $1.25             $2.50\n") + r;
        // A code longer than 15 characters is cut to 15 and still followed by two spaces, keeping
        // the article at column 17.
        QTest::newRow("code of 18 characters keeps 15")
            << false << QList<LineaLeida>{linea("ABCDEFGHIJKLMNOPQR", "X", 1, 1, 1, 0)}
            << QStringLiteral("ABCDEFGHIJKLMNO  X\n1.00    $1.00             $1.00\n") + r;
        // B at 10 % has base 11 / 1.10 = 10.00 and tax 1.00. A1 and A2 at 21 % total 14.52, with
        // base 12.00 and tax 2.52. N has no type: it enters the subtotal at 21 % as 5 / 1.21 =
        // 4.13 but gets no tax row. The subtotal is 10.00 + 12.00 + 4.13 = 26.13, and the four
        // amounts add up to the 30.52 total.
        QTest::newRow("breakdown: two lines of one type, one of another, one without (general rate in the subtotal, no group)")
            << true
            << QList<LineaLeida>{linea("B", "b", 1, 11, 11, 2), linea("A1", "a1", 1, 12.1, 12.1, 1),
                                 linea("N", "n", 1, 5, 5, 0), linea("A2", "a2", 1, 2.42, 2.42, 1)}
            << QStringLiteral("B                b\n1.00    $11.00            $11.00\n"
                              "A1               a1\n1.00    $12.10            $12.10\n"
                              "N                n\n1.00    $5.00             $5.00\n"
                              "A2               a2\n1.00    $2.42             $2.42\n")
                   + r + QStringLiteral("\n[subtotal]$26.13\nIVA21 : $2.52        \nIVA10 : $1.00        \n");
        // Type 9 is not in tasas, so 12.10 is taken at 21 %: base 10.00, tax 2.10.
        QTest::newRow("breakdown: a vanished tax type is taken at the general rate")
            << true << QList<LineaLeida>{linea("Z", "z", 1, 12.1, 12.1, 9)}
            << QStringLiteral("Z                z\n1.00    $12.10            $12.10\n") + r
                   + QStringLiteral("\n[subtotal]$10.00\nIVA21 : $2.10        \n");
    }
    void receipt()
    {
        QFETCH(bool, desglose);
        QFETCH(QList<LineaLeida>, lineas);
        QFETCH(QString, cuerpo);
        // 40.00 handed over against a 30.52 total leaves 9.48 change.
        const QString got = recibo::ticket(entorno(desglose), ticket(30.52), lineas, Money::fromUnits(40),
                                           Money::fromDouble(9.48));
        // The header's CR LF becomes LF, the ticket number follows its label directly, and the cut
        // codes come straight after the footer.
        const QString expected = QStringLiteral("CIBER\nCalle 1\n[ReciboTicket]42\n[date]") + fecha()
                                 + QStringLiteral("\n\n[codigo]           [Articulo]\n[CANT]   [PRECIO]        [ReciboImporte]\n")
                                 + QString(40, u'-') + u'\n' + cuerpo
                                 + QStringLiteral("[preciototal]$30.52\n\n[ENTREGADO]                $40.00\n"
                                                  "[CAMBIO]                   $9.48\n\nGracias")
                                 + Corte;
        QCOMPARE(got, expected);
        QVERIFY(!got.contains(u'\r'));
        QVERIFY(got.endsWith(QStringLiteral("Gracias") + Corte));
        // recibo::bytes keeps the NULs of the cut codes: the last 15 bytes are the two codes and
        // thirteen zeros.
        QCOMPARE(recibo::bytes(got).right(15), QByteArray("\x1dV", 2) + QByteArray(13, '\0'));
    }

    // A header or footer holding a printer's codes reaches no slip: the text before the cut codes
    // keeps only its line feeds.
    void everySlipDropsControlCharacters()
    {
        EntornoRecibo e = entorno();
        // ESC, @, BEL and CR are mixed into both headers. The check below expects CI@BER, so the
        // ESC is dropped while the printable @ after it stays.
        e.cabeceraCiber = e.cabeceraCuenta = QStringLiteral("CI\x1b@BER\x07\r\n");
        // The footer mixes ESC, NUL and 0x19 with text.
        e.pieCiber = e.pieCuenta = QStringLiteral("\x1bp\x00\x19 Fin");
        const TarjetaCuenta card{QStringLiteral("ANA"), QStringLiteral("1"), QStringLiteral("0:10:00"),
                                 QStringLiteral("0"), QStringLiteral("$1.00"), false};
        const QList<LineaLeida> lineas{linea("C", "Cafe", 1, 2, 2, 0)};
        // The five slip builders, each given the same polluted header and footer.
        const QStringList slips{
            recibo::ticket(e, ticket(2), lineas, Money::fromUnits(5), Money::fromUnits(3)),
            recibo::cobro(e, {{ticket(2), lineas, Money::fromUnits(1), Money::fromUnits(1)}},
                          {{QStringLiteral("Copias"), Money::fromUnits(1)}}, Money::fromUnits(5), Money::fromUnits(3)),
            recibo::ticketCuenta(e, ticket(2), lineas, card, recibo::PagoRecibo{Money::fromUnits(5), Money::fromUnits(3)}),
            recibo::estadoCuenta(e, "ANA", "", "07/03/2026", "18:05", "Recarga", "$1.00", "$5.00", "$6.00"),
            recibo::datosCuenta(e, QDateTime(QDate(2026, 3, 7), QTime(18, 5)), card)};
        for (const QString &slip : slips) {
            QVERIFY(slip.endsWith(Corte));
            // The cut codes are chopped off first because they are control characters themselves.
            const QString texto = slip.chopped(Corte.size());
            for (const QChar c : texto)
                QVERIFY2(c == u'\n' || c.unicode() >= 0x20, qPrintable(texto));
            QVERIFY2(texto.contains(QStringLiteral("CI@BER")), qPrintable(texto));
        }
    }

    void breakdownWithoutAnyTaxTypeIsZeroPercent()
    {
        EntornoRecibo e = entorno(true);
        // Clearing tasas also removes the general type 1, so no rate is left: 10.00 stays whole in
        // the subtotal, with an empty name and $0.00 tax.
        e.tasas.clear();
        // An earlier look-up's rate never carries over: no type at all counts at 0 %.
        QCOMPARE(recibo::desglose(e, {linea("A", "a", 1, 10, 10, 1)}, true),
                 QStringLiteral("[subtotal]$10.00\n : $0.00        \n"));
        // An unknown type id, 7, falls back to the general type's name, IVA21.
        QCOMPARE(recibo::nombreTasa(entorno(), 7).nombre, QStringLiteral("IVA21"));
    }

    void missingTicketPrintsHeaderAndZero()
    {
        // No ticket at all, with no lines and zero money.
        const QString got = recibo::ticket(entorno(), std::nullopt, {}, Money(), Money());
        // The number and date labels still print, with nothing after them.
        QVERIFY(got.startsWith(QStringLiteral("CIBER\nCalle 1\n[ReciboTicket]\n[date]\n\n")));
        QVERIFY(got.contains(QStringLiteral("[preciototal]$0.00\n")));
    }

    void accountSlips_data()
    {
        QTest::addColumn<QString>("got");
        QTest::addColumn<QString>("expected");
        // The rule without its line feed; the slips below add their own.
        const QString r = QString(40, u'-');
        // The card holds login, password, time left, copies left and credit, with sinCredito
        // false.
        TarjetaCuenta cuenta{QStringLiteral("ANA"), QStringLiteral("1234"), QStringLiteral("1:30:00"),
                             QStringLiteral("5"), QStringLiteral("$3.00"), false};
        TarjetaCuenta bono = cuenta;
        // sinCredito marks a prepaid code, whose card prints no credit line.
        bono.sinCredito = true;
        const QString card = QStringLiteral("[Cuenta] : ANA\n[Password] : 1234\n[Tiempodisponible] : 1:30:00\n"
                                            "[Copiasdisponible] : 5\n");
        // The header is cabeceraCuenta, and quantities print as given (1.5, 1) instead of with two
        // decimals. The untyped 3.00 enters the subtotal at 21 % as 3 / 1.21 = 2.48; with 12.10 /
        // 1.21 = 10.00 that makes 12.48. The total 12.10 is the ticket's amount, not the sum of
        // the lines.
        QTest::newRow("receipt with card, breakdown")
            << recibo::ticketCuenta(entorno(true), ticket(12.1), {linea("C", "Cafe con leche", 1.5, 2, 3, 0),
                                                                  linea("T", "Te", 1, 12.1, 12.1, 1)},
                                    cuenta)
            << QStringLiteral(" \tCUENTAS\n\n[ReciboTicket]42\n[date]") + fecha()
                   + QStringLiteral("\n\n[Articulo]\n[CANT]   [PRECIO]        [ReciboImporte]\n") + r
                   + QStringLiteral("\nCafe con leche\n1.5     $2.00              $3.00\nTe\n1       $12.10             $12.10\n\n")
                   + card + QStringLiteral("[Creditodisponible] : $3.00\n\n") + r
                   + QStringLiteral("\n\n[subtotal]$12.48\nIVA21 : $2.10\n[preciototal]$12.10\n\n\nAdios") + Corte;
        // On the login card the credit label's key is lower case, unlike on the receipt.
        QTest::newRow("login card of an account")
            << recibo::datosCuenta(entorno(), QDateTime(QDate(2026, 3, 7), QTime(18, 5)), cuenta)
            << QStringLiteral(" \tCUENTAS\n\n\n[date]") + fecha() + QStringLiteral("\n\n") + r + QStringLiteral("\n\n")
                   + card + QStringLiteral("[creditodisponible] : $3.00\n\n") + r + QStringLiteral("\n\n\nAdios") + Corte;
        QTest::newRow("login card of a prepaid code: no credit line")
            << recibo::datosCuenta(entorno(), QDateTime(QDate(2026, 3, 7), QTime(18, 5)), bono)
            << QStringLiteral(" \tCUENTAS\n\n\n[date]") + fecha() + QStringLiteral("\n\n") + r + QStringLiteral("\n\n")
                   + card + QStringLiteral("\n") + r + QStringLiteral("\n\n\nAdios") + Corte;
        // Statement amounts are passed in already formatted and are right-aligned after their
        // labels.
        const QString saldos = QStringLiteral("[CONCEPTO]Recarga\n\n[SALDO_ANT]                $1.00\n"
                                              "[MOVIMIENTO]               $5.00\n[SALDOACTUAL]              $6.00\n\nAdios")
                               + Corte;
        // The statement trims the header's leading space, tab and CR LF, and puts the holder line
        // after the login.
        QTest::newRow("statement with holder")
            << recibo::estadoCuenta(entorno(), "ANA", "Ana Gil", "07/03/2026", "18:05", "Recarga", "$1.00", "$5.00", "$6.00")
            << QStringLiteral("CUENTAS\n[ReciboEstado]ANA\n[DE]Ana Gil\n\n[date]07/03/2026  18:05\n\n") + saldos;
        // An empty holder drops its whole line.
        QTest::newRow("statement without holder: no empty line")
            << recibo::estadoCuenta(entorno(), "ANA", "", "07/03/2026", "18:05", "Recarga", "$1.00", "$5.00", "$6.00")
            << QStringLiteral("CUENTAS\n[ReciboEstado]ANA\n[date]07/03/2026  18:05\n\n") + saldos;
    }
    void accountSlips()
    {
        QFETCH(QString, got);
        QFETCH(QString, expected);
        QCOMPARE(got, expected);
    }

    // The console's printing end to end on both engines: the ticket, the scratch row's amounts,
    // the options' memos and the codes of printer.ini reach the printer file as exact bytes.
    void printsThroughTheTicketPrinter_data() { orvtest::addEngineRows(); }
    void printsThroughTheTicketPrinter()
    {
        ORV_TEST_DB_CONTENT(t, orvtest::TestDb::Seeded);
        Database &db = t.db();
        // The header and footer come from the options; the euro sign in the footer must reach the
        // printer as 0x80.
        db.exec(QStringLiteral("UPDATE opciones SET TXTCIBER_INI = ?, TXTCIBER_FIN = ?, desgloseiva = ?"),
                {QStringLiteral("MI CIBER"), QStringLiteral("Vuelva pronto €"), false});
        // The receipt prints the scratch row's handed-over and change amounts, not values from the
        // ticket.
        db.exec(QStringLiteral("INSERT INTO udart (ENTREGADO, CAMBIO) VALUES (?, ?)"),
                {Dialect::moneyValue(Money::fromUnits(20)), Dialect::moneyValue(Money::fromDouble(7.5))});
        // BonoTiempo 3725 s is 1 h 2 min 5 s, printed as 1:02:05 on the card below.
        db.exec(QStringLiteral("INSERT INTO cuentas (Login, Pass, Credito, BonoTiempo, BonoCopias) VALUES (?, ?, ?, ?, ?)"),
                {QStringLiteral("ANA"), QStringLiteral("9999"), Dialect::moneyValue(Money::fromUnits(4)), 3725, 2});
        TicketService ts(db);
        LineaTicket l;
        l.articulo = QStringLiteral("Puesto 3 1:00:00");
        l.importe = l.precio = Money::fromDouble(12.5);
        // In the seeded database this ticket's slip shows number 1.
        const TicketEmitido emitido = ts.EmitirTicket(Money::fromDouble(12.5), 3, ModoContador, false, {l});

        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("printer.ini"));
        QFile f(ini);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Edit1–Edit3 (29, 86, 66) are the bytes 0x1D 0x56 0x42 that end the receipt.
        // Edit16–Edit20 (27, 112, 0, 25, 250) are the first five drawer bytes, 0x1B 0x70 0x00 0x19
        // 0xFA.
        f.write("[ASCIICodes_TPV]\nEdit1=29\nEdit2=86\nEdit3=66\nEdit16=27\nEdit17=112\nEdit18=0\nEdit19=25\n"
                "Edit20=250\nCashDrawer=1\n");
        f.close();
        // A file path named as the printer receives the raw bytes, so each slip can be read back.
        const QString out = dir.filePath(QStringLiteral("lp0"));
        // The ticket printer as Parametros chooses it.
        auto impresora = [&](const QString &nombre) {
            db.exec(QStringLiteral("UPDATE opciones SET impresoratick = ?"), {nombre});
        };
        impresora(out);
        ImpresionRecibos::Config c;
        // The database is reached through a callback.
        c.db = [&] { return &db; };
        // Every key translates to an empty string, so the slips show the default texts Ticket:,
        // Entregado: and Cambio:.
        c.tr = [](const QString &) { return QString(); };
        c.printerIni = ini;
        c.locale = Loc;
        ImpresionRecibos imp(c);

        // Reads the printed file and deletes it, so each check sees a single job; a missing file
        // reads as empty.
        auto leer = [&] {
            QFile p(out);
            const QByteArray b = p.open(QIODevice::ReadOnly) ? p.readAll() : QByteArray();
            p.remove();
            return b;
        };
        QVERIFY(imp.ImprimirTicket(emitido.idTick));
        const QByteArray recibo = leer();
        QVERIFY(recibo.startsWith("MI CIBER\nTicket: 1\n"));
        // No code was given, so 17 spaces stand before the article.
        QVERIFY(recibo.contains("\n                 Puesto 3 1:00:00\n1.00    $12.50            $12.50\n"));
        QVERIFY(recibo.contains("\nEntregado:                 $20.00\nCambio:                    $7.50\n"));
        // The footer's € arrives as 0x80, followed by the three configured cut codes and twelve
        // NULs.
        QVERIFY(recibo.endsWith(QByteArray("\nVuelva pronto \x80\x1d\x56\x42", 19) + QByteArray(12, '\0')));
        QVERIFY(!recibo.contains('\r'));

        // The lower-case login still finds the seeded account and its password, while the card
        // prints the login as passed.
        QVERIFY(imp.ImprimirTicketConCuenta(emitido.idTick, QStringLiteral("ana")));
        const QByteArray conCuenta = leer();
        QVERIFY(conCuenta.contains("Cuenta : ana\nPassword : 9999\nTiempo disponible : 1:02:05\nCopias disponibles : 2\n"
                                   "Cr\xe9""dito disponible : $4.00\n"));
        // An unknown login still prints, with an empty password and zero time and copies.
        QVERIFY(imp.ImprimirTicketConCuenta(emitido.idTick, QStringLiteral("NADIE")));
        QVERIFY(leer().contains("Password : \nTiempo disponible : 0:00:00\nCopias disponibles : 0\n"));

        // The drawer on the printer gets its ten codes as one job.
        QVERIFY(imp.AbrirCajon());
        // The five configured bytes followed by five NULs.
        QCOMPARE(leer(), QByteArray("\x1b\x70\x00\x19\xfa", 5) + QByteArray(5, '\0'));

        // No ticket printer chosen: the warning and nothing printed.
        QStringList avisos;
        // The hook records each warning and answers it at once, so no dialog blocks the test.
        MessageBox::setHook([&](const MessageBox::Request &r) {
            avisos << r.text;
            return MessageBox::Answer::Ok;
        });
        // NoPrinter names no printer: both calls below warn and return false.
        impresora(QStringLiteral("NoPrinter"));
        QVERIFY(!imp.ImprimirTicket(emitido.idTick));
        QVERIFY(!imp.AbrirCajon());
        MessageBox::setHook({});
        QCOMPARE(avisos.size(), 2);
        // The warning text is the default one for conf_imp.
        QCOMPARE(avisos.first(), recibo::textoPorDefecto(QStringLiteral("conf_imp")));
        // A print queue named on a system without any printer: the error says so, as the point of
        // sale's does.
        if (RawPrinter::installedPrinters().isEmpty()) {
            // Runs only where the system lists no printer at all, so no queue by this name can
            // exist.
            impresora(QStringLiteral("no-such-queue-orv"));
            try {
                imp.ImprimirTicket(emitido.idTick);
                QFAIL("printed on no printer");
            } catch (const ErrorImpresion &e) {
                // The error's text is the default one for NoImpresora.
                QCOMPARE(e.text(), recibo::textoPorDefecto(QStringLiteral("NoImpresora")));
            }
        }
        // The failing calls left no output file behind.
        QVERIFY(!QFile::exists(out));

        // A printer that cannot be written reports the system's error.
        impresora(dir.filePath(QStringLiteral("missing/lp0")));
        // The missing directory makes the write fail with ErrorImpresion.
        QVERIFY_THROWS_EXCEPTION(ErrorImpresion, imp.ImprimirTicket(emitido.idTick));
    }

    // The console's change dialog end to end: the amount typed reaches the scratch row, the
    // receipt printed from the dialog carries it, closing resets the row.
    // The ticket printer is the one the options named at start, not at the first slip.
    // A printer set in Parametros while the console runs takes the next receipt.
    void ticketPrinterFollowsTheOptions()
    {
        // Runs on SQLite alone, with no engine rows.
        orvtest::TestDb t(DbEngine::SQLite, orvtest::TestDb::Seeded);
        Database &db = t.db();
        QTemporaryDir dir;
        const QString aStart = dir.filePath(QStringLiteral("start")), luego = dir.filePath(QStringLiteral("later"));
        db.exec(QStringLiteral("UPDATE opciones SET impresoratick = ?"), {aStart});
        ImpresionRecibos::Config c;
        c.db = [&] { return &db; };
        c.tr = [](const QString &) { return QString(); };
        c.printerIni = dir.filePath(QStringLiteral("printer.ini"));
        ImpresionRecibos imp(c);
        // The printer is chosen while the options still name start.
        imp.ElegirImpresora();
        // The name changes after the choice; the raw print below must go to the new name, and
        // start must never appear.
        db.exec(QStringLiteral("UPDATE opciones SET impresoratick = ?"), {luego});
        QVERIFY(imp.ImprimirRaw(QStringLiteral("x")));
        QVERIFY(QFile::exists(luego));
        QVERIFY(!QFile::exists(aStart));
    }

    void changeDialogPrintsTheReceipt_data() { orvtest::addEngineRows(); }
    void changeDialogPrintsTheReceipt()
    {
        ORV_TEST_DB_CONTENT(t, orvtest::TestDb::Seeded);
        Database &db = t.db();
        // The default locale is set to Loc for the widgets created below and reset to C at the
        // end.
        QLocale::setDefault(Loc);
        TicketService ts(db);
        LineaTicket l;
        l.articulo = QStringLiteral("Cafe");
        l.importe = l.precio = Money::fromDouble(12.5);
        // A 12.50 ticket; handing over 20 below leaves 7.50 change.
        const TicketEmitido emitido = ts.EmitirTicket(Money::fromDouble(12.5), 0, ModoContador, false, {l});
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("lp0"));
        db.exec(QStringLiteral("UPDATE opciones SET impresoratick = ?"), {out});
        ImpresionRecibos::Config c;
        c.printerIni = dir.filePath(QStringLiteral("printer.ini"));
        c.locale = Loc;
        QWidget ventana;
        Translator lenguaje;
        // ImpresionConsola gives access to the change dialog and the scratch row through cambio()
        // and fila().
        ImpresionConsola imp(&ventana, [&] { return &db; }, lenguaje, c);
        int cierres = 0;
        // Counts the dialog's closes; one is expected per round.
        imp.setAlCerrarCambio([&] { ++cierres; });
        imp.cambio().setLocale(Loc);
        // The plain ticket, then a top-up's ticket with the account's card (Tag 1): both say what
        // was handed over and the change.
        for (const QString &login : {QString(), QStringLiteral("ANA")}) {
            // ran proves the timer body ran inside MostrarCambio, which returns only after Escape
            // closes the dialog.
            bool ran = false;
            // A zero timer fires once the dialog's event loop is running, so the keys reach the
            // open dialog.
            QTimer::singleShot(0, [&] {
                auto *edit = imp.cambio().findChild<QLineEdit *>(QStringLiteral("DBEdit1"));
                edit->clear();
                QTest::keyClicks(edit, QStringLiteral("20"));
                // Return takes the typed 20 into the scratch row, where the change then reads 20 −
                // 12.50 = 7.50.
                QTest::keyClick(edit, Qt::Key_Return);
                QCOMPARE(imp.fila().cambio(), Money::fromDouble(7.5));
                // F6 prints the receipt from the open dialog, and Escape then closes it.
                QTest::keyClick(&imp.cambio(), Qt::Key_F6);
                QTest::keyClick(&imp.cambio(), Qt::Key_Escape);
                ran = true;
            });
            // Tag 0 for the plain ticket, 1 for a top-up printed with the account's card.
            imp.MostrarCambio(Money::fromDouble(12.5), emitido.idTick, login, login.isEmpty() ? 0 : 1);
            QVERIFY(ran);
            QFile f(out);
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QByteArray recibo = f.readAll();
            f.remove();
            QVERIFY2(recibo.contains("\nEntregado:                 $20.00\nCambio:                    $7.50\n"), recibo.constData());
            QCOMPARE(recibo.contains("Cuenta : ANA\n"), !login.isEmpty());
            // Closing the dialog set both scratch amounts back to zero.
            QCOMPARE(imp.fila().entregado(), Money());
            QCOMPARE(imp.fila().cambio(), Money());
        }
        // Each round closed the dialog once.
        QCOMPARE(cierres, 2);
        QLocale::setDefault(QLocale::c());
    }

    void serialDrawerGetsItsCodesOverAPty()
    {
        int master = -1, slave = -1;
        char name[256] = {};
        // openpty gives a connected master and slave; name is the slave's device path, which is
        // handed to CajonSerie.
        QVERIFY(openpty(&master, &slave, name, nullptr, nullptr) == 0);
        // Raw mode on the slave's side so the bytes cross unchanged.
        termios tio{};
        tcgetattr(slave, &tio);
        cfmakeraw(&tio);
        tcsetattr(slave, TCSANOW, &tio);
        // Ten bytes including NULs and a line feed, which a terminal not in raw mode could alter.
        const QByteArray codes("\x1b\x70\x00\x19\xfa\x00\x00\x00\x00\x0a", 10);
        // An empty string means success; any text is the error.
        QCOMPARE(CajonSerie::abrir(QString::fromLocal8Bit(name), codes), QString());
        QByteArray got;
        // Non-blocking, so read returns at once when nothing has arrived instead of stalling the
        // wait.
        fcntl(master, F_SETFL, O_NONBLOCK);
        // The terminal hands the bytes over in its own time, later on a busy machine.
        (void)QTest::qWaitFor([&] {
            // Drains whatever has arrived and stops once all ten bytes are in. The wait's own
            // result is ignored, and the comparison below decides.
            char buf[64];
            for (ssize_t n; (n = ::read(master, buf, sizeof buf)) > 0;)
                got.append(buf, n);
            return got.size() >= codes.size();
        }, 10000);
        QCOMPARE(got, codes);
        ::close(slave);
        ::close(master);
        // A device that does not exist yields error text.
        QVERIFY(!CajonSerie::abrir(QStringLiteral("/dev/no-such-tty"), codes).isEmpty());
    }
};

// QTEST_MAIN builds a full application object, which the change dialog's widgets need.
QTEST_MAIN(TstRecibo)
#include "tst_recibo.moc"
