/*
 * Sends raw bytes to the printer a configuration names. A name starting with '/' is a file that
 * each job is appended to, any other name is a CUPS queue, and a blank or "NoPrinter" name means
 * none was chosen. availability() and problemKey() let callers check a name before print(),
 * encode() turns text into bytes, and CodigosImpresora::leer() reads cut and drawer codes from an
 * INI file.
 */
#include "platform/RawPrinter.h"
#include "platform/IniFile.h"
#include <QFile>
#include <cups/cups.h>

namespace orv {

bool RawPrinter::isNoPrinter(const QString &name)
{
    const QString n = name.trimmed();
    // Case and surrounding white space are ignored, so " noprinter " also counts as no printer.
    return n.isEmpty() || n.compare(QLatin1String("NoPrinter"), Qt::CaseInsensitive) == 0;
}

bool RawPrinter::isPath(const QString &name)
{
    return name.startsWith(u'/');
}

QStringList RawPrinter::installedPrinters()
{
    QStringList out;
    cups_dest_t *dests = nullptr;
    const int n = cupsGetDests(&dests);
    // Destinations with an instance name are skipped, so each queue is listed once under its base
    // name.
    for (int i = 0; i < n; ++i)
        if (!dests[i].instance)
            out << QString::fromUtf8(dests[i].name);
    cupsFreeDests(n, dests);
    return out;
}

RawPrinter::Availability RawPrinter::availability(const QString &name)
{
    if (isNoPrinter(name))
        return Availability::NotChosen;
    // A file path is reported usable without looking at the file.
    if (isPath(name))
        return Availability::Usable;
    const QStringList installed = installedPrinters();
    // An empty list means CUPS knows no queue at all, which is kept apart from a name that is
    // merely missing.
    if (installed.isEmpty())
        return Availability::NoneInstalled;
    return installed.contains(name.trimmed()) ? Availability::Usable : Availability::NotInstalled;
}

QString RawPrinter::problemKey(Availability a)
{
    switch (a) {
    case Availability::Usable: return {};
    case Availability::NotChosen:
    case Availability::NotInstalled: return QStringLiteral("conf_imp");
    case Availability::NoneInstalled: return QStringLiteral("NoImpresora");
    }
    return {};
}

QString RawPrinter::defaultPrinter()
{
    cups_dest_t *dests = nullptr;
    const int n = cupsGetDests(&dests);
    // A null name asks CUPS for its default destination; the name is copied before the list is
    // freed.
    const cups_dest_t *d = cupsGetDest(nullptr, nullptr, n, dests);
    const QString name = d ? QString::fromUtf8(d->name) : QString();
    cupsFreeDests(n, dests);
    return name;
}

namespace {

RawPrinter::Outcome failed(const QString &text)
{
    return {RawPrinter::Result::Failed, text};
}

RawPrinter::Outcome toPath(const QString &path, const QByteArray &data)
{
    QFile f(path);
    // Append: a file standing in for a printer keeps every job, as paper would.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return failed(f.errorString());
    if (f.write(data) != data.size())
        return failed(f.errorString());
    f.close();
    return {RawPrinter::Result::Printed, {}};
}

RawPrinter::Outcome toQueue(const QString &queue, const QByteArray &data, const QString &docName)
{
    const QByteArray name = queue.toUtf8();
    const QByteArray title = docName.toUtf8();
    const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, name.constData(), title.constData(), 0, nullptr);
    // A job number of zero or below means no job was created, so there is nothing to cancel.
    if (job <= 0)
        return failed(QString::fromUtf8(cupsLastErrorString()));
    // The final 1 marks this as the job's last document. If it cannot start, the job is cancelled
    // so no empty job stays queued.
    if (cupsStartDocument(CUPS_HTTP_DEFAULT, name.constData(), job, title.constData(), CUPS_FORMAT_RAW, 1)
        != HTTP_STATUS_CONTINUE) {
        const QString err = QString::fromUtf8(cupsLastErrorString());
        cupsCancelJob2(CUPS_HTTP_DEFAULT, name.constData(), job, 0);
        return failed(err);
    }
    const bool written = cupsWriteRequestData(CUPS_HTTP_DEFAULT, data.constData(), size_t(data.size()))
                         == HTTP_STATUS_CONTINUE;
    // The document is always finished, also after a failed write, so the spooler lets go of it.
    const ipp_status_t status = cupsFinishDocument(CUPS_HTTP_DEFAULT, name.constData());
    // Statuses up to IPP_STATUS_OK_CONFLICTING count as success; the error text is read before any
    // cancel call.
    if (!written || status > IPP_STATUS_OK_CONFLICTING) {
        const QString err = QString::fromUtf8(cupsLastErrorString());
        if (!written)
            cupsCancelJob2(CUPS_HTTP_DEFAULT, name.constData(), job, 0);
        return failed(err);
    }
    return {RawPrinter::Result::Printed, {}};
}

} // namespace

RawPrinter::Outcome RawPrinter::print(const QString &printerName, const QByteArray &data, const QString &docName)
{
    if (isNoPrinter(printerName))
        return {Result::NoPrinterChosen, {}};
    if (isPath(printerName))
        return toPath(printerName, data);
    return toQueue(printerName.trimmed(), data, docName);
}

QByteArray RawPrinter::encode(const QString &text)
{
    // 0x80..0x9F of Windows-1252; 0 marks the five unassigned positions.
    static const char16_t high[32] = {
        0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
        0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};
    QByteArray out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // U+0000..U+00FF go as their own byte: Latin-1 text, and the printer's codes (which a slip
        // carries as characters 0..255) arrive untouched.
        if (u <= 0xFF) {
            out.append(char(u));
            continue;
        }
        char b = '?';
        for (int i = 0; i < 32; ++i)
            if (high[i] && high[i] == u) {
                b = char(0x80 + i);
                break;
            }
        out.append(b);
    }
    return out;
}

CodigosImpresora CodigosImpresora::leer(const QString &printerIniPath, const QString &seccion)
{
    const IniFile ini(printerIniPath);
    // A section counts as written when any of Edit1 to Edit25 holds a non-blank value.
    auto escrita = [&ini](const QString &s) {
        for (int n = 1; n <= 25; ++n)
            if (!ini.readString(s, QStringLiteral("Edit%1").arg(n)).trimmed().isEmpty())
                return true;
        return false;
    };
    const QString otra = seccion.compare(Seccion, Qt::CaseInsensitive) == 0 ? SeccionConsola : Seccion;
    // The requested section is used unless it is blank and the other one is written; when both are
    // blank it stays the requested one.
    const QString usada = escrita(seccion) || !escrita(otra) ? seccion : otra;
    auto code = [&](int n) {
        bool ok = false;
        const int v = ini.readString(usada, QStringLiteral("Edit%1").arg(n)).trimmed().toInt(&ok);
        // A missing, non-numeric or out-of-range value gives byte 0, so "300" or "x" yields 0 and
        // every slot keeps its place.
        return char(ok && v >= 0 && v <= 255 ? v : 0);
    };
    CodigosImpresora c;
    // Edit1 to Edit15 give the fifteen cut codes, and Edit16 to Edit25 give the ten drawer codes.
    for (int i = 1; i <= 15; ++i)
        c.corte.append(code(i));
    for (int i = 16; i <= 25; ++i)
        c.cajon.append(code(i));
    // CashDrawer defaults to 1, so a section without it sets cajonEnImpresora; any other number
    // clears it.
    c.cajonEnImpresora = ini.readInt(usada, QStringLiteral("CashDrawer"), 1) == 1;
    c.puerto = ini.readInt(usada, QStringLiteral("Port"), 1);
    return c;
}

} // namespace orv
