#pragma once
// RAW printing: the bytes of a slip go to the ticket printer untouched (the printer's own codes for
// cutting the paper or opening the drawer travel inside them). The "printer name" chooses where:
//   - "NoPrinter" or empty: no printer chosen; print() reports it and sends nothing;
//   - a path ("/dev/usb/lp0", "/tmp/ticket.out"): the bytes are appended to that device or file;
//   - anything else: the name of a print queue, which gets one raw job through the spooler.
// Widget-free. Failures come back as text for the operator, never as a crash.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace orv {

class RawPrinter {
public:
    enum class Result { Printed, NoPrinterChosen, Failed };
    struct Outcome {
        Result result = Result::Failed;
        QString error;   // the spooler's or the file system's text when Failed
        bool ok() const { return result == Result::Printed; }
    };

    static bool isNoPrinter(const QString &name);   // empty or "NoPrinter" (any case)
    static bool isPath(const QString &name);        // starts with "/"
    // The queues the spooler knows (empty when it does not answer): the one list of the system's
    // printers every program offers and checks names against.
    static QStringList installedPrinters();
    // Whether a printer chosen in the settings can take a job: the one rule every program applies
    // before it prints. A path always can; a queue must be one the spooler knows.
    enum class Availability { Usable, NotChosen, NotInstalled, NoneInstalled };
    static Availability availability(const QString &name);
    // The language key of what the operator is told when a printer cannot be used, the same in
    // every program: "conf_imp" (choose a printer in the settings) when none is chosen or the one
    // chosen is not installed (no settings window can show it as chosen), "NoImpresora" when the
    // system has no printer at all. Empty for a usable one.
    static QString problemKey(Availability a);
    // The spooler's default queue; empty when there is none.
    static QString defaultPrinter();
    // One job holding exactly these bytes, named docName on the spooler.
    static Outcome print(const QString &printerName, const QByteArray &data,
                         const QString &docName = QStringLiteral("Orvenda ticket"));

    // Text to the single-byte code page the ticket printers take (Windows-1252: "€" is 0x80).
    // Characters 0..255 are written as that byte (so printer codes kept as characters pass
    // through); any other character the code page lacks becomes "?".
    static QByteArray encode(const QString &text);
};

// The printer's codes of printer.ini: section "ASCIICodes_TPV" is written by the point of sale's
// settings, "ASCIICodes" by the ticket page of Parametros (the console's ticket printer). In each,
// Edit1..Edit15 cut the paper, Edit16..Edit25 open the drawer, CashDrawer 1 hangs the drawer on
// the ticket printer (anything else: a serial port), Port the serial port's index. A section with
// no code typed in takes all of the other section's settings. Each code key gives one byte, so the
// cut codes are always 15 bytes and the drawer codes 10; a missing file or key, a text that is no
// number, or a value outside 0..255 gives byte 0.
struct CodigosImpresora {
    QByteArray corte;               // CodigosCorte
    QByteArray cajon;               // CodigosCajon
    bool cajonEnImpresora = true;   // CajonEnImpresora
    int puerto = 1;                 // Port as stored
    static CodigosImpresora leer(const QString &printerIniPath, const QString &seccion = Seccion);
    static inline const QString Seccion = QStringLiteral("ASCIICodes_TPV");
    static inline const QString SeccionConsola = QStringLiteral("ASCIICodes");
};

} // namespace orv
