// The receipt, the drawer and the customer display: the receipt text with and without the tax
// breakdown, the bytes on a printer that is a file, the drawer through the printer or on its own
// serial port, and every display mode's bytes over pseudo-terminal pairs.
#include <QtTest>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>
#include "../sale/PosFixture.h"
#include "common/TestDb.h"
#include "platform/IniFile.h"
#include "platform/RawPrinter.h"
#include "pos/printing/DispositivosTPV.h"
#include "pos/printing/ReciboTPV.h"
#include "pos/printing/Visor.h"
#include "pos/sale/VentaTPV.h"
#include "shared/tickets/TicketService.h"

using namespace orv;

namespace {

// A pseudo-terminal pair in raw mode: the program writes to name(), the test reads the master.
struct Pty {
    int master = -1, slave = -1;
    QString name;
    Pty()
    {
        char n[256] = {};
        if (openpty(&master, &slave, n, nullptr, nullptr) != 0)
            return;
        termios tio{};
        tcgetattr(slave, &tio);
        cfmakeraw(&tio);
        tcsetattr(slave, TCSANOW, &tio);
        fcntl(master, F_SETFL, O_NONBLOCK);
        name = QString::fromLocal8Bit(n);
    }
    ~Pty()
    {
        ::close(slave);
        ::close(master);
    }
    // What the device was sent, once `esperado` bytes are there: the terminal hands them over in
    // its own time, later on a busy machine.
    QByteArray leer(int esperado)
    {
        QByteArray got;
        (void)QTest::qWaitFor([&] {
            char buf[256];
            for (ssize_t n; (n = ::read(master, buf, sizeof buf)) > 0;)
                got.append(buf, n);
            return got.size() >= esperado;
        }, 10000);
        return got;
    }
};

QString sinCodigos(const QString &s)
{
    return s.left(s.size() - 15);
}

} // namespace

class TstDispositivos : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    void reciboSinDesglose();
    void reciboConDesglose();
    void visorAlinear_data();
    void visorAlinear();
    void visorModos_data();
    void visorModos();
    void impresoraYCajon_data() { orvtest::addEngineRows(); }
    void impresoraYCajon();
    void printerIniConBasura();
    void controlesNuncaImpresos_data();
    void controlesNuncaImpresos();
};

void TstDispositivos::reciboSinDesglose()
{
    EntornoRecibo e;
    e.locale = QLocale::c();
    e.cabeceraCiber = QStringLiteral("MI TIENDA\r\nCalle 1");
    e.pieCiber = QStringLiteral("Gracias");
    e.corte = QString(15, QChar(0));
    e.corte[0] = QChar(29);
    TicketLeido t;
    t.numero = QStringLiteral("42");
    t.fecha = QDateTime(QDate(2026, 3, 4), QTime(10, 5, 6));
    t.importe = Money::fromDouble(5.00);
    LineaLeida l;
    l.codigo = QStringLiteral("ABCDEFGHIJKLMNOPQR");   // 18 characters: 15 printed
    l.articulo = QStringLiteral("Agua");
    l.cant = 2;
    l.precio = Money::fromDouble(2.50);
    l.importe = Money::fromDouble(5.00);
    const QString s = recibotpv::ticket(e, t, {l}, recibotpv::Pago{Money::fromDouble(10), Money::fromDouble(5), {}});
    QCOMPARE(s.right(15), e.corte);
    const QStringList lines = sinCodigos(s).split(u'\n');
    const auto cur = [](double v) { return Money::fromDouble(v).toCurrencyString(QLocale::c()); };
    const QStringList cuerpo = {
        "MI TIENDA", "Calle 1", "TICKET: 42", "FECHA: " + QLocale::c().toString(t.fecha, QLocale::ShortFormat), "",
        "CODIGO           ARTICULO", "CANT   PRECIO        IMPORTE", QString(40, u'-'),
        "ABCDEFGHIJKLMNO  Agua",
        "2.00    " + QStringLiteral("%1").arg(cur(2.5), -18) + cur(5),
        QString(40, u'-'), "TOTAL" + QString(22, u' ') + cur(5)};
    const QStringList pago = {"", "ENTREGADO" + QString(18, u' ') + cur(10), "CAMBIO" + QString(21, u' ') + cur(5), "",
                              "Gracias"};
    QCOMPARE(lines, cuerpo + pago);
    QVERIFY(!s.contains(u'\r'));

    // Lines added to a ticket paid before: what was paid, what this payment pays or gives back;
    // a copy printed later has no payment lines.
    const struct { std::optional<recibotpv::Pago> pago; QStringList cola; } casos[] = {
        {recibotpv::Pago{Money::fromUnits(2), Money::fromDouble(0.5), Money::fromDouble(1.5)},
         {"Ya pagado:" + QString(17, u' ') + cur(3.5), "Se paga ahora:" + QString(13, u' ') + cur(1.5), "",
          "ENTREGADO" + QString(18, u' ') + cur(2), "CAMBIO" + QString(21, u' ') + cur(0.5), "", "Gracias"}},
        {recibotpv::Pago{Money(), Money::fromUnits(1), Money::fromUnits(-1)},
         {"Ya pagado:" + QString(17, u' ') + cur(6), "Se devuelve:" + QString(15, u' ') + cur(1), "",
          "ENTREGADO" + QString(18, u' ') + cur(0), "CAMBIO" + QString(21, u' ') + cur(1), "", "Gracias"}},
        {std::nullopt, {"", "", "Gracias"}},
    };
    for (const auto &c : casos)
        QCOMPARE(sinCodigos(recibotpv::ticket(e, t, {l}, c.pago)).split(u'\n'), cuerpo + c.cola);
}

void TstDispositivos::reciboConDesglose()
{
    EntornoRecibo e;
    e.locale = QLocale::c();
    e.desgloseIva = true;
    e.tasas.insert(1, {QStringLiteral("IVA 21"), Money::fromUnits(21)});
    e.tasas.insert(2, {QStringLiteral("IVA 10"), Money::fromUnits(10)});
    e.ivaGen = 1;
    auto linea = [](int tax, double imp) {
        LineaLeida l;
        l.idTax = tax;
        l.importe = Money::fromDouble(imp);
        l.precio = l.importe;
        l.articulo = QStringLiteral("x");
        return l;
    };
    // Two lines at 21 %, one at 10 %, one whose type is gone (the general type's name and rate).
    const QString d = recibotpv::desglose(e, {linea(1, 12.10), linea(2, 11.00), linea(1, 24.20), linea(9, 1.21)});
    const QStringList ls = d.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(ls.size(), 4);
    const QString cur10 = Money::fromDouble(10 + 10 + 20 + 1).toCurrencyString(QLocale::c());
    QCOMPARE(ls.at(0), QStringLiteral("Subtotal") + QString(19, u' ') + cur10);
    QCOMPARE(ls.at(1), QStringLiteral("%1%2").arg(QStringLiteral("IVA 21"), -27).arg(Money::fromDouble(6.30).toCurrencyString(QLocale::c()), -13));
    QCOMPARE(ls.at(2), QStringLiteral("%1%2").arg(QStringLiteral("IVA 10"), -27).arg(Money::fromDouble(1.00).toCurrencyString(QLocale::c()), -13));
    QCOMPARE(ls.at(3), QStringLiteral("%1%2").arg(QStringLiteral("IVA 21"), -27).arg(Money::fromDouble(0.21).toCurrencyString(QLocale::c()), -13));
    // Neither the type nor the general type: rate 0 and an empty name, never an earlier rate.
    e.ivaGen = 77;
    const QStringList ls2 = recibotpv::desglose(e, {linea(1, 12.10), linea(9, 5.00)}).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(ls2.at(0), QStringLiteral("Subtotal") + QString(19, u' ') + Money::fromDouble(15).toCurrencyString(QLocale::c()));
    QCOMPARE(ls2.at(2), QString(27, u' ') + QStringLiteral("%1").arg(Money().toCurrencyString(QLocale::c()), -13));
}

void TstDispositivos::visorAlinear_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<int>("ancho");
    QTest::addColumn<QString>("alin");
    QTest::addColumn<QString>("esperado");
    QTest::newRow("centro 4 of 20") << "AGUA" << 20 << "centro" << QString(8, u' ') + "AGUA" + QString(8, u' ');
    QTest::newRow("centro 3 of 20") << "SOL" << 20 << "centro" << QString(8, u' ') + "SOL" + QString(9, u' ');
    QTest::newRow("izquierda") << "AB" << 5 << "izquierda" << "AB   ";
    QTest::newRow("derecha") << "AB" << 5 << "derecha" << "   AB";
    QTest::newRow("cut") << "ABCDEFG" << 4 << "derecha" << "ABCD";
    QTest::newRow("unknown alignment") << "AB" << 5 << "otra" << "AB";
    QTest::newRow("width 0") << "AB" << 0 << "izquierda" << "";
}

void TstDispositivos::visorAlinear()
{
    QFETCH(QString, texto);
    QFETCH(int, ancho);
    QFETCH(QString, alin);
    QFETCH(QString, esperado);
    QCOMPARE(visor::alinear(texto, ancho, alin), esperado);
}

void TstDispositivos::visorModos_data()
{
    QTest::addColumn<int>("modo");
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray l1 = "AGUA  ", l2 = "2.50  ";
    const QByteArray dsp("\x04\x01\x43\x31\x58\x17", 6);
    QTest::newRow("0 DSP-T") << 0 << dsp + l1 + l2;
    QTest::newRow("1 Esc/POS") << 1 << QByteArray("\x0C") + l1 + l2;
    QTest::newRow("2 UTC standard") << 2 << QByteArray("\x1F") + l1 + l2.chopped(1);
    QTest::newRow("3 UTC enhanced") << 3 << QByteArray("\x1B\x0F\x0D\x1F\x1B\x0F\x0D") + l1 + l2.chopped(1);
    QTest::newRow("4 ICD 2002") << 4 << QByteArray("\x1B\x40") + l1 + QByteArray("\x1B\x44") + l2;
    QTest::newRow("5 CD5220") << 5 << QByteArray("\x0C") + l1 + l2;
    QTest::newRow("6 DSP-800") << 6 << dsp + l1 + l2;
    QTest::newRow("7 unknown: nothing") << 7 << QByteArray();
}

void TstDispositivos::visorModos()
{
    QFETCH(int, modo);
    QFETCH(QByteArray, bytes);
    Pty pty;
    QVERIFY(!pty.name.isEmpty());
    visor::Ajustes a;
    a.modo = modo;
    a.ancho = 6;
    a.alineacion = QStringLiteral("izquierda");
    QVERIFY(visor::enviar(pty.name, a, QStringLiteral("AGUA"), QStringLiteral("2.50")));
    QCOMPARE(pty.leer(bytes.isEmpty() ? 0 : int(bytes.size())), bytes);
    // A port that cannot be opened is skipped without a word.
    QVERIFY(visor::enviar(QStringLiteral("/dev/no-such-tty"), a, QStringLiteral("x"), QStringLiteral("y")));
}

void TstDispositivos::impresoraYCajon()
{
    ORV_TEST_DB_CONTENT(t, orvtest::TestDb::Seeded);
    postest::catalogo(t.db());
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("printer.out"));
    const QString ini = dir.filePath(QStringLiteral("printer.ini"));
    {
        IniFile f(ini);
        for (int i = 1; i <= 25; ++i)
            f.writeString(CodigosImpresora::Seccion, QStringLiteral("Edit%1").arg(i), i == 1 ? "29" : i == 16 ? "27" : i == 17 ? "112" : "");
        f.writeInt(CodigosImpresora::Seccion, QStringLiteral("CashDrawer"), 1);
        f.writeInt(CodigosImpresora::Seccion, QStringLiteral("Port"), 2);
    }
    Database *db = &t.db();
    DispositivosTPV d([db] { return db; }, ini, {}, QLocale::c());
    TicketService tickets(t.db(), QStringLiteral("ADMIN"));
    VentaTPV venta(tickets, QLocale::c());
    Catalogo cat(t.db());
    venta.abrir();
    venta.anadirArticulo(*cat.porId(1));
    const VentaTPV::Cierre c = venta.cerrar();

    // No printer chosen: nothing sent, the caller shows conf_imp.
    t.db().exec("UPDATE opciones SET impresoratick_tpv = ?", {QStringLiteral("NoPrinter")});
    QCOMPARE(d.imprimirTicket(c.idTick, std::nullopt).tipo, DispositivosTPV::Resultado::Tipo::SinImpresora);
    // A printer that is gone: an error to show, no crash.
    t.db().exec("UPDATE opciones SET impresoratick_tpv = ?", {dir.filePath(QStringLiteral("no/such/dir/lp0"))});
    QCOMPARE(d.imprimirTicket(c.idTick, std::nullopt).tipo, DispositivosTPV::Resultado::Tipo::Error);
    // A queue named while the spooler knows none: the operator's message, not the spooler's.
    if (RawPrinter::installedPrinters().isEmpty()) {
        t.db().exec("UPDATE opciones SET impresoratick_tpv = ?", {QStringLiteral("Caja")});
        const DispositivosTPV::Resultado r = d.imprimirTicket(c.idTick, std::nullopt);
        QCOMPARE(r.tipo, DispositivosTPV::Resultado::Tipo::Error);
        QCOMPARE(r.error, QStringLiteral("No hay ninguna impresora instalada."));
    }
    t.db().exec("UPDATE opciones SET impresoratick_tpv = ?", {out});
    QVERIFY(d.imprimirTicket(c.idTick, recibotpv::Pago{Money::fromUnits(5), Money::fromDouble(2.5), {}}).ok());
    QFile f(out);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QByteArray bytes = f.readAll();
    QVERIFY(bytes.contains("TICKET: 1\n"));
    QVERIFY(bytes.contains("\nA1" + QByteArray(15, ' ') + "Agua\n"));
    QCOMPARE(bytes.right(15), QByteArray("\x1d", 1) + QByteArray(14, '\0'));
    f.close();

    // The drawer on the printer: its ten codes appended to the same printer.
    QVERIFY(d.abrirCajon().ok());
    QVERIFY(f.open(QIODevice::ReadOnly));
    bytes = f.readAll();
    QCOMPARE(bytes.right(10), QByteArray("\x1b\x70", 2) + QByteArray(8, '\0'));
    f.close();

    // A serial drawer opens on its own port (Port 2 = COM 3), never on the display's (COM 1).
    Pty cajon, pantalla;
    qputenv("ORV_COM3", cajon.name.toLocal8Bit());
    qputenv("ORV_COM1", pantalla.name.toLocal8Bit());
    IniFile(ini).writeInt(CodigosImpresora::Seccion, QStringLiteral("CashDrawer"), 2);
    t.db().exec("UPDATE opciones SET activarvisor = 1, puertovisor = 0, modovisor = 1, caractereslineavisor = 4, alingvisor = ?",
                {QStringLiteral("derecha")});
    QVERIFY(d.enviarVisor(QStringLiteral("AGUA"), QStringLiteral("2")).ok());
    QVERIFY(d.abrirCajon().ok());
    QCOMPARE(cajon.leer(10), QByteArray("\x1b\x70", 2) + QByteArray(8, '\0'));
    QCOMPARE(pantalla.leer(9), QByteArray("\x0C" "AGUA   2"));
    // The display switched off sends nothing; a drawer port that is missing is an error to show.
    t.db().exec("UPDATE opciones SET activarvisor = 0");
    QVERIFY(d.enviarVisor(QStringLiteral("X"), QStringLiteral("Y")).ok());
    QCOMPARE(pantalla.leer(0), QByteArray());
    qputenv("ORV_COM3", "/dev/no-such-tty");
    QCOMPARE(d.abrirCajon().tipo, DispositivosTPV::Resultado::Tipo::Error);
    qunsetenv("ORV_COM3");
    qunsetenv("ORV_COM1");
}

void TstDispositivos::printerIniConBasura()
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("printer.ini"));
    QFile f(ini);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("garbage\x01\x02\n[ASCIICodes_TPV]\nEdit1=abc\nEdit2=300\nEdit3=-4\nEdit4=65\nCashDrawer=zz\n=\n[[[\n");
    f.close();
    const CodigosImpresora c = CodigosImpresora::leer(ini);
    QCOMPARE(c.corte.size(), 15);
    QCOMPARE(c.cajon.size(), 10);
    QCOMPARE(c.corte.left(4), QByteArray("\0\0\0A", 4));
}

QTEST_MAIN(TstDispositivos)
// A printer's codes hidden in any stored text (a name, a description, a memo, a tax type, an
// account's data) reach neither the receipt printer nor the display: every slip keeps its line
// feeds and its own cut codes, and nothing else below a blank.
void TstDispositivos::controlesNuncaImpresos_data()
{
    QTest::addColumn<QString>("campo");
    for (const char *c : {"cabeceraCiber", "pieCiber", "cabeceraCuenta", "pieCuenta", "tasa", "codigo", "articulo",
                          "login", "nombre", "concepto", "password", "tiempo", "copias", "credito"})
        QTest::newRow(c) << QString::fromLatin1(c);
}

void TstDispositivos::controlesNuncaImpresos()
{
    QFETCH(QString, campo);
    // ESC p NUL (the drawer kick), a cut, a carriage return, DEL and a C1 control around "XyZ".
    const QString malo = QStringLiteral("X") + QChar(0x1B) + QStringLiteral("p") + QChar(0) + QChar(0x19)
                         + QChar(0x1D) + QStringLiteral("V") + QChar(0x0D) + QChar(0x7F) + QChar(0x9B) + QStringLiteral("yZ");
    const QString limpio = QStringLiteral("XpVyZ");
    auto valor = [&](const char *nombre, const QString &normal) { return campo == QLatin1String(nombre) ? malo : normal; };
    EntornoRecibo e;
    e.locale = QLocale::c();
    e.cabeceraCiber = valor("cabeceraCiber", QStringLiteral("CABECERA"));
    e.pieCiber = valor("pieCiber", QStringLiteral("PIE"));
    e.cabeceraCuenta = valor("cabeceraCuenta", QStringLiteral("CABECERA"));
    e.pieCuenta = valor("pieCuenta", QStringLiteral("PIE"));
    e.desgloseIva = true;
    e.ivaGen = 1;
    e.tasas.insert(1, {valor("tasa", QStringLiteral("IVA")), Money::fromUnits(21)});
    e.corte = QString(QChar(0x1D)) + QStringLiteral("V") + QChar(0);
    TicketLeido t;
    t.numero = QStringLiteral("7");
    t.fecha = QDateTime(QDate(2026, 3, 4), QTime(10, 5, 6));
    t.importe = Money::fromUnits(2);
    LineaLeida l;
    l.codigo = valor("codigo", QStringLiteral("C1"));
    l.articulo = valor("articulo", QStringLiteral("Agua"));
    l.cant = 1;
    l.precio = l.importe = Money::fromUnits(2);
    l.idTax = 1;
    TarjetaCuenta tarjeta{valor("login", QStringLiteral("ANA")), valor("password", QStringLiteral("PW")),
                          valor("tiempo", QStringLiteral("1:00:00")), valor("copias", QStringLiteral("3")),
                          valor("credito", QStringLiteral("5")), false};
    const QList<QString> slips = {
        recibotpv::ticket(e, t, {l}, recibotpv::Pago{Money::fromUnits(5), Money::fromUnits(3), {}}),
        recibo::ticket(e, t, {l}, Money::fromUnits(5), Money::fromUnits(3)),
        recibo::ticketCuenta(e, t, {l}, tarjeta),
        recibo::estadoCuenta(e, valor("login", QStringLiteral("ANA")), valor("nombre", QStringLiteral("Ana")),
                             QStringLiteral("04/03/2026"), QStringLiteral("10:05"), valor("concepto", QStringLiteral("Recarga")),
                             QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")),
        recibo::datosCuenta(e, t.fecha, tarjeta),
    };
    int conCampo = 0;
    for (const QString &s : slips) {
        QVERIFY(s.endsWith(e.corte));
        const QString texto = s.chopped(e.corte.size());
        for (const QChar c : texto)
            QVERIFY2(c == u'\n' || (c.unicode() >= 0x20 && (c.unicode() < 0x7F || c.unicode() > 0x9F)),
                     qPrintable(QStringLiteral("U+%1 in\n").arg(c.unicode(), 4, 16, QLatin1Char('0')) + texto));
        // A memo's carriage return is one of its line breaks.
        conCampo += texto.contains(campo.startsWith(QLatin1String("cabecera")) || campo.startsWith(QLatin1String("pie"))
                                       ? QStringLiteral("XpV\nyZ") : limpio) ? 1 : 0;
        QVERIFY(!recibo::bytes(texto).contains('\x1B'));
    }
    QVERIFY2(conCampo > 0, "the field is printed somewhere, without its control characters");
    // The customer display shows the same texts the same way.
    const QString visto = visor::alinear(malo, 20, QStringLiteral("izquierda"));
    QCOMPARE(visto, limpio + QString(20 - limpio.size(), u' '));
}

#include "tst_dispositivos.moc"
