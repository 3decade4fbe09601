// The station protocol's wire format without sockets: text encoding, the cutting of reads and
// messages, the line kinds and their fields, and every outgoing line.
#include <QtTest>
#include "console/protocol/StationProtocolWire.h"

using namespace orv;
using namespace orv::protocolo;

// Qt Test runs each private slot as one test function. A slot whose name ends in _data fills a
// table, and its twin then runs once per row, reading the row through QFETCH or QTEST. The checks
// call the wire functions directly, with no socket or event loop.
class TstProtocolWire : public QObject {
    Q_OBJECT
private slots:
    void windows1252();
    void cortarLectura_data();
    void cortarLectura();
    void leerMensaje_data();
    void leerMensaje();
    void clasificar_data();
    void clasificar();
    void campos();
    void formatoHMS();
    void lineasDeEstado_data();
    void lineasDeEstado();
    void comandos_data();
    void comandos();
    void alarmaGnip();
    void saltosEnTextos();
};

void TstProtocolWire::windows1252()
{
    // €, ‰ and Ÿ land in 0x80–0x9F, where Windows-1252 differs from Latin-1, while ñ keeps its
    // Latin-1 value 0xF1 and the tab passes through as 0x09.
    const QString t = QStringLiteral("0,50 €\tñ‰Ÿ");
    const QByteArray b = AWindows1252(t);
    QCOMPARE(b, QByteArray("0,50 \x80\t\xF1\x89\x9F"));
    QCOMPARE(DeWindows1252(b), t);
    // A character the code page lacks becomes a single '?', one byte for one character.
    QCOMPARE(AWindows1252(QStringLiteral("日")), QByteArray("?"));
    // Only a carriage return is appended, with no line feed, and the trailing tab that ends an
    // empty field is kept.
    QCOMPARE(LineaParaEnviar(QStringLiteral("PING\tLIBRE\t")), QByteArray("PING\tLIBRE\t\r"));
    // every byte decodes to something and back to itself
    QByteArray todos;
    // The values Windows-1252 leaves unassigned are in this range too. The decoder must map them
    // to characters that the encoder turns back into the same bytes; a replacement character would
    // come back as '?'.
    for (int i = 0; i < 256; ++i)
        todos.append(char(i));
    QCOMPARE(AWindows1252(DeWindows1252(todos)), todos);
}

void TstProtocolWire::cortarLectura_data()
{
    // datos is one raw read; piezas are the lines it must yield, in order, without their end
    // characters.
    QTest::addColumn<QByteArray>("datos");
    QTest::addColumn<QList<QByteArray>>("piezas");
    // A read with no line end still yields its text as one piece, trailing tab included.
    QTest::newRow("one, no end") << QByteArray("a\tb\tCLINO\t") << QList<QByteArray>{"a\tb\tCLINO\t"};
    // A CR LF pair, a lone CR and no end at all each close a piece here, and the CR LF pair yields
    // no empty piece between its two characters.
    QTest::newRow("coalesced") << QByteArray("a\tb\tMSG\tx\r\na\tb\tACK\t\ra\tb\tADM")
                               << QList<QByteArray>{"a\tb\tMSG\tx", "a\tb\tACK\t", "a\tb\tADM"};
    // A read made only of CR and LF in any order yields no pieces, so empty lines are dropped
    // rather than returned as empty arrays.
    QTest::newRow("only ends") << QByteArray("\r\n\n\r") << QList<QByteArray>{};
    QTest::newRow("empty") << QByteArray() << QList<QByteArray>{};
}

void TstProtocolWire::cortarLectura()
{
    QFETCH(QByteArray, datos);
    QFETCH(QList<QByteArray>, piezas);
    // The QList comparison checks both the count and the order of the pieces.
    QCOMPARE(CortarLectura(datos), piezas);
}

void TstProtocolWire::leerMensaje_data()
{
    // A message is id1, tab, id2, tab, then the line text. valido says whether LeerMensaje returns
    // a value at all, and the three string columns are checked only when it does.
    QTest::addColumn<QByteArray>("mensaje");
    QTest::addColumn<bool>("valido");
    QTest::addColumn<QString>("id1");
    QTest::addColumn<QString>("id2");
    QTest::addColumn<QString>("recibido");
    QTest::newRow("normal") << QByteArray("PC03\t10.0.0.3\tCLI\tana\tx") << true << "PC03" << "10.0.0.3" << "CLI\tana\tx";
    // Both tabs are present, so an empty line text after the second tab is still a valid message.
    QTest::newRow("empty line") << QByteArray("PC03\t10.0.0.3\t") << true << "PC03" << "10.0.0.3" << "";
    // Without the second tab there is no line text field, and the message is rejected even though
    // both ids are there.
    QTest::newRow("one tab") << QByteArray("PC03\t10.0.0.3") << false << "" << "" << "";
    QTest::newRow("blank") << QByteArray("  \t ") << false << "" << "" << "";
    // Empty ids are rejected even with both tabs and a known keyword after them.
    QTest::newRow("no ids") << QByteArray("\t\tCLINO\t") << false << "" << "" << "";
    // The explicit length of 9 keeps the leading NUL, which the char-pointer constructor would
    // take as the end. The ids are decoded as Windows-1252: 0x80 becomes the euro sign, and 0x00,
    // 0x01 and 0xFF become U+0000, U+0001 and U+00FF.
    QTest::newRow("binary") << QByteArray("\x00\x01\xff\t\x80\tADM", 9) << true << QString(QChar(0)) + u'\x01' + u'\xff'
                            << QStringLiteral("€") << "ADM";
    // The two ids and two tabs add four bytes to MaxMensajeBytes, so the message is just over the
    // limit and is rejected as a whole.
    QTest::newRow("huge") << QByteArray("a\tb\t") + QByteArray(MaxMensajeBytes, 'x') << false << "" << "" << "";
}

void TstProtocolWire::leerMensaje()
{
    QFETCH(QByteArray, mensaje);
    QFETCH(bool, valido);
    const auto m = LeerMensaje(mensaje);
    QCOMPARE(m.has_value(), valido);
    // An invalid row stops here, so the id columns of such rows are never read.
    if (!m)
        return;
    QTEST(m->id1, "id1");
    QTEST(m->id2, "id2");
    QTEST(m->recibido, "recibido");
}

void TstProtocolWire::clasificar_data()
{
    // adm is the second argument of ClasificarLinea. The rows compare the enum as an int because
    // the column is declared int.
    QTest::addColumn<QString>("linea");
    QTest::addColumn<bool>("adm");
    QTest::addColumn<int>("tipo");
    QTest::newRow("msg") << "MSG\thola\tque" << false << int(LineaPuesto::Msg);
    // The keyword alone, without its tab, is not a MSG line.
    QTest::newRow("msg sin tab") << "MSG" << false << int(LineaPuesto::Desconocida);
    QTest::newRow("clino") << "CLINO\t" << false << int(LineaPuesto::Clino);
    // With adm set, CLINO is unknown, while MSG on the next row is still recognised.
    QTest::newRow("clino en adm") << "CLINO\t" << true << int(LineaPuesto::Desconocida);
    QTest::newRow("msg en adm") << "MSG\tx" << true << int(LineaPuesto::Msg);
    // FINADM needs no tab and is recognised only with adm set, as this row and the next show.
    QTest::newRow("finadm en adm") << "FINADM" << true << int(LineaPuesto::Finadm);
    QTest::newRow("finadm fuera") << "FINADM" << false << int(LineaPuesto::Desconocida);
    QTest::newRow("adm") << "ADM" << false << int(LineaPuesto::Adm);
    // ADM needs no tab and matches as a prefix, so ADMIN is still an Adm line.
    QTest::newRow("adm con texto") << "ADMIN" << false << int(LineaPuesto::Adm);
    QTest::newRow("cli") << "CLI\ta\tb" << false << int(LineaPuesto::Cli);
    // A line starting with CLINO is classed Clino, not Cli, even though it also starts with CLI.
    QTest::newRow("clino antes que cli") << "CLINO\tx" << false << int(LineaPuesto::Clino);
    QTest::newRow("pingtar") << "PINGTAR\t1\t2" << false << int(LineaPuesto::Pingtar);
    QTest::newRow("ack") << "ACK\t" << false << int(LineaPuesto::Ack);
    QTest::newRow("setpass") << "SETPASS\tx\t1" << false << int(LineaPuesto::Setpass);
    QTest::newRow("tarno") << "TARNO\t" << false << int(LineaPuesto::Tarno);
    QTest::newRow("finpau") << "FINPAU\t" << false << int(LineaPuesto::Finpau);
    QTest::newRow("imppau") << "IMPPAU\tp\t1\td\t2\t3" << false << int(LineaPuesto::Imppau);
    QTest::newRow("impcon") << "IMPCON\t2\tp\t1\t1" << false << int(LineaPuesto::Impcon);
    // Keywords are matched case-sensitively.
    QTest::newRow("minusculas") << "cli\ta\tb" << false << int(LineaPuesto::Desconocida);
    // An empty line falls through to Desconocida rather than failing.
    QTest::newRow("vacia") << "" << false << int(LineaPuesto::Desconocida);
}

void TstProtocolWire::clasificar()
{
    QFETCH(QString, linea);
    QFETCH(bool, adm);
    QTEST(int(ClasificarLinea(linea, adm)), "tipo");
}

void TstProtocolWire::campos()
{
    // PINGTAR: junk numbers become 0, never an error
    QCOMPARE(LeerPingtar("PINGTAR\t120\t1.5").tiempo, 120);
    // Money's raw unit is one ten-thousandth: 1.5 read from the line equals fromRaw(15000), that
    // is, 1.5 × 10000.
    QCOMPARE(LeerPingtar("PINGTAR\t120\t1.5").coste, Money::fromRaw(15000));
    // The time is not a number and the cost uses a comma, so both fall back to zero. Only the
    // decimal point is accepted as a separator.
    QCOMPARE(LeerPingtar("PINGTAR\tabc\t1,5").tiempo, 0);
    QCOMPARE(LeerPingtar("PINGTAR\tabc\t1,5").coste, Money());
    // 99999999999 is above the int maximum of 2147483647, so the time is taken as 0 rather than
    // wrapped.
    QCOMPARE(LeerPingtar("PINGTAR\t99999999999\tnan").tiempo, 0);
    // inf, like nan and 1e300 in the other rows, gives zero Money rather than an unrepresentable
    // amount.
    QCOMPARE(LeerPingtar("PINGTAR\t5\tinf").coste, Money());
    // Missing fields read as 0 too.
    QCOMPARE(LeerPingtar("PINGTAR\t").tiempo, 0);
    QCOMPARE(LeerPingtar("PINGTAR\t7\t1e300").coste, Money());
    // CLI: cut to 10, then trimmed
    const Credenciales c = LeerCredenciales(QStringLiteral(" ana       extra\tsecretpassword"));
    // The login is the part before the tab. Its first 10 characters, " ana" plus six spaces, are
    // kept and then trimmed, so "extra" further on is lost.
    QCOMPARE(c.login, QStringLiteral("ana"));
    // The password "secretpassword" is cut to its first 10 characters, "secretpass".
    QCOMPARE(c.password, QStringLiteral("secretpass"));
    // With no tab there is no password field, and the password comes back empty rather than
    // repeating the login.
    QCOMPARE(LeerCredenciales(QStringLiteral("solo")).password, QString());
    // SETPASS
    QCOMPARE(LeerSetpass("SETPASS\tnueva\t1").nuevaClave, QStringLiteral("nueva"));
    // The third field "1" marks the new password as the initial one; "0" or no third field at all
    // both leave inicial false.
    QVERIFY(LeerSetpass("SETPASS\tnueva\t1").inicial);
    QVERIFY(!LeerSetpass("SETPASS\tnueva\t0").inicial);
    QVERIFY(!LeerSetpass("SETPASS\tnueva").inicial);
    // print jobs: numbers checked
    const auto j = LeerImppau("IMPPAU\tLaser\t12\tdoc.pdf\t3\t2");
    // The fields are printer, job number, document, pages and copies; 3 pages times 2 copies gives
    // the 6 checked below.
    QVERIFY(j);
    QCOMPARE(j->impresora, QStringLiteral("Laser"));
    QCOMPARE(j->numero, 12);
    QCOMPARE(j->documento, QStringLiteral("doc.pdf"));
    QCOMPARE(j->paginas * j->copias, 6);
    // A job number that is not a number makes the whole job unreadable, instead of reading as 0
    // the way PINGTAR's fields do.
    QVERIFY(!LeerImppau("IMPPAU\tLaser\tdoce\tdoc\t3\t2"));
    // Too few fields also give no value.
    QVERIFY(!LeerImppau("IMPPAU\tLaser"));
    const auto k = LeerImpcon("IMPCON\t2\tLaser\t12\t1");
    // IMPCON's fields are decision, printer, job number and a printed flag, with "1" read as true.
    QVERIFY(k && k->decision == 2 && k->numero == 12 && k->impreso);
    // A non-numeric decision rejects the line.
    QVERIFY(!LeerImpcon("IMPCON\tx\tLaser\t12\t1"));
    // Field indexes count from 0 after the keyword and its tab, so index 1 of "MSG\ta\tb" is "b".
    QCOMPARE(Campo("MSG\ta\tb", LineaPuesto::Msg, 1), QStringLiteral("b"));
    // The text after the keyword keeps its inner tabs.
    QCOMPARE(TextoTrasClave("MSG\ta\tb", LineaPuesto::Msg), QStringLiteral("a\tb"));
}

void TstProtocolWire::formatoHMS()
{
    // Hours take no padding, while minutes and seconds take two digits.
    QCOMPARE(FormatoHMS(0), QStringLiteral("0:00:00"));
    // 754 s is 12 × 60 + 34, so 0:12:34.
    QCOMPARE(FormatoHMS(754), QStringLiteral("0:12:34"));
    // Hours do not wrap at 24: 3600 × 27 + 61 s gives 27:01:01.
    QCOMPARE(FormatoHMS(3600 * 27 + 61), QStringLiteral("27:01:01"));
    // A negative count keeps its sign in front and formats the absolute value.
    QCOMPARE(FormatoHMS(-5), QStringLiteral("-0:00:05"));
}

namespace {
// Passed in OpcionesLinea, this locale supplies the comma decimal and the sign after the amount in
// the expected lines.
const QLocale es(QLocale::Spanish, QLocale::Spain);
// The Spanish currency text puts a no-break space before the sign.
QString eur(const char *s) { return QString::fromUtf8(s).replace(QStringLiteral(" €"), QStringLiteral("\u00A0€")); }
} // namespace

void TstProtocolWire::lineasDeEstado_data()
{
    // estado and anterior feed Estado and EstadoAnterior, tipo the rate type, cuenta the account,
    // tiempo and restante milliseconds, and optRestante the first member of OpcionesLinea. linea
    // is the whole expected line.
    QTest::addColumn<int>("estado");
    QTest::addColumn<int>("anterior");
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<QString>("cuenta");
    QTest::addColumn<qint64>("tiempo");
    QTest::addColumn<qint64>("restante");
    QTest::addColumn<bool>("optRestante");
    QTest::addColumn<QString>("linea");
    // States without a session send only the keyword and the state name, ending with a tab.
    QTest::newRow("libre") << 0 << 0 << "" << "" << qint64(0) << qint64(0) << false << "PING\tLIBRE\t";
    QTest::newRow("adm") << 4 << 1 << "" << "" << qint64(0) << qint64(0) << false << "PING\tADM\t";
    QTest::newRow("pausado") << 7 << 2 << "" << "" << qint64(0) << qint64(0) << false << "PING\tPAUSADO\t";
    // Free use also appends the SeguridadUsuario value, which lineasDeEstado sets to 2.
    QTest::newRow("uso libre") << 8 << 0 << "" << "" << qint64(0) << qint64(0) << false << "PING\tUSOLIBRE\t2";
    // States 3 and 6, and state 5 after state 0, give back e.Linea unchanged, which lineasDeEstado
    // sets to ANTERIOR.
    QTest::newRow("desactivado repite") << 3 << 1 << "" << "" << qint64(0) << qint64(0) << false << "ANTERIOR";
    QTest::newRow("pingtar repite") << 6 << 1 << "" << "" << qint64(0) << qint64(0) << false << "ANTERIOR";
    QTest::newRow("detenido libre repite") << 5 << 0 << "" << "" << qint64(0) << qint64(0) << false << "ANTERIOR";
    // anonymous counter session of 754.4 s, cost 0.50, nothing paid
    QTest::newRow("contador anonimo") << 1 << 1 << "0" << "" << qint64(754400) << qint64(0) << false
                                      << eur("PING\tOCUPADO\t0\t0:12:34\t0,50 €\t\t\t-0,50 €\t0123456789\t2");
    // State 5 after state 1 repeats the counter line. 754500 ms shows 0:12:34, the same as 754400
    // ms in the row above, so milliseconds are dropped rather than rounded up to 755 s.
    QTest::newRow("detenido contador") << 5 << 1 << "0" << "" << qint64(754500) << qint64(0) << false
                                       << eur("PING\tOCUPADO\t0\t0:12:34\t0,50 €\t\t\t-0,50 €\t0123456789\t2");
    // With optRestante on and an account, the remaining time replaces the elapsed one and is shown
    // as hours and minutes: 9002880 ms is 2 h 30 min 2.88 s, so 02:30.
    QTest::newRow("tiempo restante") << 1 << 1 << "0" << "ana" << qint64(1000) << qint64(9002880) << true
                                     << eur("PING\tOCUPADO\t0\t02:30\t0,50 €\tana\tsecret\t-0,50 €\t0123456789\t2");
    // A remaining time of 0 falls back to the elapsed 1000 ms, shown as 0:00:01.
    QTest::newRow("restante 0") << 1 << 1 << "0" << "ana" << qint64(1000) << qint64(0) << true
                                << eur("PING\tOCUPADO\t0\t0:00:01\t0,50 €\tana\tsecret\t-0,50 €\t0123456789\t2");
    // With no account, and tipo 1, the elapsed time is shown even though restante is 500000 ms.
    QTest::newRow("restante sin cuenta") << 1 << 1 << "1" << "" << qint64(1000) << qint64(500000) << true
                                         << eur("PING\tOCUPADO\t0\t0:00:01\t0,50 €\t\t\t-0,50 €\t0123456789\t2");
    // prepaid code: 3600 s bought, 3,000,000 ms left
    QTest::newRow("prepago cuenta") << 2 << 2 << "9" << "ana" << qint64(3000000) << qint64(0) << false
                                    << eur("PING\tPREPAGO\t0\t0:10:00\t0,50 €\tana\tsecret\t0:50:00\t0123456789\t2");
    // SegPrepago is 3600 s. The row above (tipo 9, with an account) shows 3600 − 3000 = 600 s
    // used, 0:10:00, and 3000 s left. Here (tipo 2, no account) the fourth field shows the time
    // left cut down, 2999.5 s to 0:49:59, while the last field rounds it up to 0:50:00.
    QTest::newRow("prepago anonimo") << 2 << 2 << "2" << "" << qint64(2999500) << qint64(0) << false
                                     << eur("PING\tPREPAGO\t0\t0:49:59\t0,50 €\t\t\t0:50:00\t0123456789\t2");
    // A stop after a prepaid state keeps the prepaid line: 1500 ms left shows 0:00:01 cut down and
    // 0:00:02 rounded up.
    QTest::newRow("detenido prepago") << 5 << 2 << "2" << "" << qint64(1500) << qint64(0) << false
                                      << eur("PING\tPREPAGO\t0\t0:00:01\t0,50 €\t\t\t0:00:02\t0123456789\t2");
}

void TstProtocolWire::lineasDeEstado()
{
    QFETCH(int, estado);
    QFETCH(int, anterior);
    QFETCH(QString, tipo);
    QFETCH(QString, cuenta);
    QFETCH(qint64, tiempo);
    QFETCH(qint64, restante);
    QFETCH(bool, optRestante);
    EstadoLinea e;
    e.Estado = estado;
    e.EstadoAnterior = anterior;
    e.TipoTarifa = tipo;
    e.Cuenta = cuenta;
    // A password goes only with an account, so the anonymous rows keep both fields empty.
    e.Pass = cuenta.isEmpty() ? QString() : QStringLiteral("secret");
    e.Tiempo = tiempo;
    e.TiempoRestante = restante;
    e.SegPrepago = 3600;
    // 5000 raw units is 0,50, shown as the cost and, negated, as the balance on counter lines.
    e.Coste = Money::fromRaw(5000);
    e.SeguridadUsuario = 2;
    // The line last sent; rows that keep the line expect exactly this text back.
    e.Linea = QStringLiteral("ANTERIOR");
    // minuto is passed by reference and carries the alarm's remembered minute from one call to the
    // next; see alarmaGnip.
    int minuto = 0;
    const LineaConstruida r = ConstruirLinea(e, OpcionesLinea{optRestante, es}, minuto);
    QTEST(r.linea, "linea");
    // State lines carry no command, so neither the pending command nor its text is to be cleared.
    QVERIFY(!r.resetPendingCommand);
    QVERIFY(!r.limpiarComandoTexto);
}

void TstProtocolWire::comandos_data()
{
    // codigo goes to PendingCommand and texto to ComandoTexto; reset and limpiaTexto are the flags
    // ConstruirLinea must return.
    QTest::addColumn<int>("codigo");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("linea");
    QTest::addColumn<bool>("reset");
    QTest::addColumn<bool>("limpiaTexto");
    // The chat text's inner tab is sent as it is, after MSG and its own tab.
    QTest::newRow("msg") << 1 << "" << "MSG\thola\tmundo" << true << false;
    QTest::newRow("off") << 6 << "" << "OFF\t2" << true << false;
    QTest::newRow("cli") << 7 << "" << "CLI\t21" << true << false;
    QTest::newRow("nocli") << 8 << "" << "NOCLI\t13" << true << false;
    QTest::newRow("setpass") << 9 << "" << "SETPASS\t11" << true << false;
    // Code 10 sends a keyword with a leading underscore, followed by an empty field.
    QTest::newRow("offgnip") << 10 << "" << "_OFFGNIP\t" << true << false;
    QTest::newRow("vol") << 12 << "" << "VOL\t65000" << true << false;
    // The %1 in the printer name is sent as it stands, not filled in.
    QTest::newRow("impcon") << 16 << "" << "IMPCON\t2\tLaser %1\t7" << true << false;
    // An unknown code keeps the previous line and is not reset, so it stays pending.
    QTest::newRow("desconocido") << 5 << "" << "ANTERIOR" << false << false;
    // A Cm text overrides code 8: the IMPCON line goes out, the text is to be cleared, and
    // PendingCommand is left alone.
    QTest::newRow("cmimpcon") << 8 << "CmIMPCON" << "IMPCON\t2\tLaser %1\t7" << false << true;
    // An unrecognised Cm text changes nothing and asks for nothing to be cleared.
    QTest::newRow("otro texto") << 8 << "CmOTRO" << "ANTERIOR" << false << false;
}

void TstProtocolWire::comandos()
{
    QFETCH(int, codigo);
    QFETCH(QString, texto);
    EstadoLinea e;
    // A session state with every command's field filled in, so each row changes only which command
    // is pending.
    e.Estado = 1;
    e.EstadoAnterior = 1;
    e.PendingCommand = codigo;
    e.ComandoTexto = texto;
    e.ChatEnviar = QStringLiteral("hola\tmundo");
    e.ModoApagado = 2;
    e.CodigoCli = 21;
    e.CodigoNoCli = 13;
    e.ResultadoSetPass = QStringLiteral("11");
    e.Volumen = 65000;
    e.ImpconDecision = 2;
    e.ImpconImpresora = QStringLiteral("Laser %1");
    e.ImpconTrabajo = 7;
    e.Alarma = true;   // a command line is never replaced by GNIP
    e.Tiempo = 300000;
    e.Linea = QStringLiteral("ANTERIOR");
    int minuto = 0;
    const LineaConstruida r = ConstruirLinea(e, OpcionesLinea{false, es}, minuto);
    QTEST(r.linea, "linea");
    QTEST(r.resetPendingCommand, "reset");
    QTEST(r.limpiarComandoTexto, "limpiaTexto");
    // Sending a command leaves the alarm minute untouched.
    QCOMPARE(minuto, 0);
}

void TstProtocolWire::alarmaGnip()
{
    // First alarm with 5 min 10 s of prepaid time left: GNIP at once, then at each whole minute.
    EstadoLinea e;
    // A prepaid state with 600 s bought; Tiempo below counts the milliseconds left.
    e.Estado = 2;
    e.EstadoAnterior = 2;
    e.TipoTarifa = QStringLiteral("2");
    e.SegPrepago = 600;
    e.Alarma = true;
    int minuto = 0;
    QStringList lineas;
    // Steps of 10 s from 310 s down to 0. GNIP goes out whenever the whole minutes left (t / 60 s)
    // differ from minuto. 310 s is minute 5 against 0, so GNIP is sent at once. Then 290 s (4:50)
    // is minute 4, 230 s is minute 3, and so on down to 50 s at minute 0. The steps in between,
    // 300 s among them, send the PREPAGO line.
    for (qint64 t = 310000; t >= 0; t -= 10000) {
        e.Tiempo = t;
        const LineaConstruida r = ConstruirLinea(e, OpcionesLinea{false, es}, minuto);
        if (r.linea == u"GNIP\t")
            lineas << QString::number(t / 1000);
        else
            QVERIFY(r.linea.startsWith(u"PING\tPREPAGO\t"));
    }
    // Six GNIPs: the first at once, then one for each minute boundary crossed.
    QCOMPARE(lineas, (QStringList{"310", "290", "230", "170", "110", "50"}));
    // under 60 s at the first alarm: the remembered minute is 0, no GNIP
    minuto = 0;
    // Each of these 60 calls finds 0 whole minutes, the same as minuto.
    for (qint64 t = 59000; t >= 0; t -= 1000) {
        e.Tiempo = t;
        QVERIFY(ConstruirLinea(e, OpcionesLinea{false, es}, minuto).linea != u"GNIP\t");
    }
    // no alarm in a state without session fields
    e.Estado = 0;
    // Ten minutes left would be minute 10 against the remembered 0, yet the free state sends its
    // plain line.
    e.Tiempo = 600000;
    QCOMPARE(ConstruirLinea(e, OpcionesLinea{false, es}, minuto).linea, QStringLiteral("PING\tLIBRE\t"));
}

void TstProtocolWire::saltosEnTextos()
{
    // a line end inside a chat text or a printer name cannot end the line or start another
    EstadoLinea e;
    // e is otherwise default-constructed; only the pending chat command matters here.
    e.PendingCommand = CmdMsg;
    e.ChatEnviar = QStringLiteral("hola\rOFF\t2\nfin");
    int minuto = 0;
    // Each CR or LF becomes one space, so the OFF that follows stays inside the chat text instead
    // of starting a second line.
    QCOMPARE(ConstruirLinea(e, OpcionesLinea{false, es}, minuto).linea, QStringLiteral("MSG\thola OFF\t2 fin"));
    // LineaParaEnviar's own final CR is chopped off, and no other CR is left in the line for a
    // reader to cut at.
    QVERIFY(!LineaParaEnviar(ConstruirLinea(e, OpcionesLinea{false, es}, minuto).linea).chopped(1).contains('\r'));
}

// Builds main with only a QCoreApplication, since nothing here needs widgets.
QTEST_GUILESS_MAIN(TstProtocolWire)
#include "tst_protocol_wire.moc"
