#pragma once
// The options pages without windows: the columns each page writes, the checks a page passes
// before anything is written, printer.ini, the ticket counter, the canonical tariff list and the
// status icon texts. A page is saved whole or not at all.
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include "config/app/ConfigLinks.h"
#include "config/app/Rechazo.h"
#include "shared/options/Options.h"

namespace orv {

class Database;

// The options row columns each page writes (empty for the pages that write none on OK).
QStringList columnasPagina(OpcionesPagina pagina);

// The ping choices, in list order; the position of a value, -1 when it is not offered.
const QList<int> &valoresPing();
int posicionPing(int ping);
// cmb_1 / cmb_2 positions and their lengths 4, 6, 8.
int longitudLogin(int posicion);

// The tariffs in the order every program lists them (fixed first, then variable, each in table
// order), as the console builds its list: op2_5 = n names the n-th of this list.
QStringList listaTarifas(Database &db);


// printer.ini [ASCIICodes]: the 25 codes (Edit1..Edit15 paper cut, Edit16..Edit25 drawer), the
// drawer kind and the port.
struct PrinterIni {
    std::array<QString, 25> codes;
    int cashDrawer = 1;   // 1 RJ45, 2 COM port
    int port = 1;         // 0 "COM 1" .. 3 "COM 4"
    bool operator==(const PrinterIni &) const = default;
};
QString printerIniPath();   // database/printer.ini
// Junk reads as the defaults (empty codes, 1, 1): a code that is not 0..255 is dropped.
PrinterIni leerPrinterIni(const QString &path);
std::optional<Rechazo> comprobarPrinterIni(const PrinterIni &p);
// Makes a read-only file writable first (a venue may have protected it). False when it
// cannot be written.
bool escribirPrinterIni(const QString &path, const PrinterIni &p);

// Status icon n's entry "file,index" as written to config.ini (the paths array of the page).
QString textoIcono(const QString &file, int index);

// Page 0: what gets written besides the options row.
struct PaginaGeneral {
    int idiomaPos = -1;          // PTIdioma position (language = position + 1)
    int numIdiomas = 0;
    std::array<QString, 8> rutasIconos;   // Icon0..Icon7 texts ("," = none)
};

// The checks of a page, before anything is written. With `columnas`, only the values of those
// columns are checked (what the operator changed): a stored value left as it was is never refused.
std::optional<Rechazo> comprobarPagina(OpcionesPagina pagina, const Opciones &o, const PaginaGeneral *general = nullptr,
                                       const QStringList *columnas = nullptr);

// Saves one page: page 0 writes config.ini (Icon0..Icon7, Language) and the row; page 6 writes
// printer.ini, the counter and the row; the others their columns. Everything is checked first.
// configIni: path of config.ini. With `columnas`, only those columns of the page are checked and
// written (the ones the operator changed). Throws DbError (nothing of the row written then).
struct GuardarResultado {
    std::optional<Rechazo> rechazo;   // refused: nothing written
    bool ficheroFallido = false;      // config.ini or printer.ini could not be written
};
GuardarResultado guardarPagina(Database &db, OpcionesPagina pagina, const Opciones &o, const QString &configIni,
                               const PaginaGeneral *general = nullptr, const PrinterIni *printer = nullptr,
                               int siguienteTicket = -1, const QStringList *columnas = nullptr);

} // namespace orv
