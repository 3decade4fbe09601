/*
 * Sends two lines of text to a serial customer display. The serial device comes from a COM number,
 * the mode picks the byte framing, and the text is cleaned, cut and aligned. enviar opens the
 * port, sends the mode's initialisation bytes and then the mode's writes of the two aligned lines,
 * and closes the port. limpiar sends only the initialisation bytes.
 */
#include "pos/printing/Visor.h"
#include "platform/TextoSinControles.h"
#include <QSerialPort>
#include "platform/RawPrinter.h"
#include "shared/receipts/Cajon.h"

namespace orv {

QString dispositivoCom(int n)
{
    const QByteArray var = "ORV_COM" + QByteArray::number(n);
    const QString env = qEnvironmentVariable(var.constData());
    if (!env.isEmpty())
        return env;
    // For example, n = 1 gives /dev/ttyS0, and n = 0 or less is clamped to the same device.
    return QStringLiteral("/dev/ttyS%1").arg(qMax(0, n - 1));
}

namespace visor {

QStringList modos()
{
    return {QStringLiteral("Mode 0:  DSP- T (Default)"), QStringLiteral("Mode 1: EPSON Esc/POS"),
            QStringLiteral("Mode 2: UTC Standard"),      QStringLiteral("Mode 3: UTC Enhanced"),
            QStringLiteral("Mode 4: ICD 2002"),           QStringLiteral("Mode 5: CD5220"),
            QStringLiteral("Mode 6: DSP-800")};
}

QByteArray inicio(int modo)
{
    // Modes 0 and 6 share one sequence, and so do modes 1 and 5.
    switch (modo) {
    case 0:
    case 6: return QByteArray("\x04\x01\x43\x31\x58\x17", 6);
    case 1:
    case 5: return QByteArray("\x0C", 1);
    case 2: return QByteArray("\x1F", 1);
    case 3: return QByteArray("\x1B\x0F\x0D\x1F", 4);
    case 4: return QByteArray("\x1B\x40", 2);
    default: return {};
    }
}

QList<QByteArray> escrituras(int modo, const QString &l1, const QString &l2)
{
    const QByteArray a = RawPrinter::encode(l1), b = RawPrinter::encode(l2);
    switch (modo) {
    case 0:
    case 1:
    case 5:
    case 6: return {a + b};
    // Modes 2 and 3 drop the last encoded byte of the second line. Modes 0, 1, 5 and 6 send both
    // lines as a single write.
    case 2: return {a + b.left(qMax<qsizetype>(0, b.size() - 1))};
    case 3: return {QByteArray("\x1B\x0F\x0D", 3) + a + b.left(qMax<qsizetype>(0, b.size() - 1))};
    // Mode 4 sends three writes: the first line, a two-byte sequence, then the second line.
    case 4: return {a, QByteArray("\x1B\x44", 2), b};
    default: return {};
    }
}

QString alinear(const QString &texto, int ancho, const QString &alineacion)
{
    // A stored name holding control characters shows without them: they would drive the display.
    const QString limpio = sinControles(texto);
    // A negative width neither cuts nor pads.
    QString t = ancho >= 0 && limpio.size() > ancho ? limpio.left(ancho) : limpio;
    const int libre = qMax(0, ancho - int(t.size()));
    if (alineacion == QLatin1String("izquierda"))
        return t + QString(libre, u' ');
    if (alineacion == QLatin1String("derecha"))
        return QString(libre, u' ') + t;
    if (alineacion == QLatin1String("centro"))
        return QString(libre / 2, u' ') + t + QString(libre - libre / 2, u' ');
    return t;
}

bool enviar(const QString &dispositivo, const Ajustes &a, const QString &l1, const QString &l2, QString *error)
{
    QSerialPort port;
    // A port that will not open is reported as success, so a disconnected display never interrupts
    // a sale.
    if (!CajonSerie::abrirPuerto(port, dispositivo))
        return true;
    bool ok = CajonSerie::escribir(port, inicio(a.modo));
    const QString t1 = alinear(l1, a.ancho, a.alineacion), t2 = alinear(l2, a.ancho, a.alineacion);
    for (const QByteArray &w : escrituras(a.modo, t1, t2))
        ok = ok && CajonSerie::escribir(port, w);
    if (!ok && error)
        *error = port.errorString();
    port.close();
    return ok;
}

void limpiar(const QString &dispositivo, int modo)
{
    QSerialPort port;
    if (!CajonSerie::abrirPuerto(port, dispositivo))
        return;
    CajonSerie::escribir(port, inicio(modo));
    port.close();
}

} // namespace visor
} // namespace orv
