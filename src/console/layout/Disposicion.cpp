/*
 * Reads and writes the main window's layout keys in config.ini through IniFile, and computes the
 * default desktop's widths and how the navigation panel's width is shared. kSecciones gives each
 * section's name, indexed by ControlDisposicion, and a mask of the keys it is read for. Reading
 * range-checks every value against its default. Writing puts all eight common keys into every
 * section with autosave off, so that a single save writes the file.
 */
#include "console/layout/Disposicion.h"
#include "platform/IniFile.h"
#include <cmath>

namespace orv {

namespace {

// Keys each section is read for.
enum Clave : unsigned {
    // One bit per key. A section's mask decides which keys LeerDisposicion reads; writing ignores
    // the mask.
    kVisible = 1u << 0, kLeft = 1u << 1, kTop = 1u << 2, kWidth = 1u << 3, kHeight = 1u << 4,
    kUndockWidth = 1u << 5, kUndockHeight = 1u << 6, kFloating = 1u << 7,
};
constexpr unsigned kFlotante = kVisible | kLeft | kTop | kWidth | kHeight | kUndockWidth | kUndockHeight | kFloating;

struct InfoSeccion {
    const char *nombre;
    unsigned claves;
};
// Must follow ControlDisposicion's order, since SeccionDisposicion and both loops index it by the
// enum value. FrmMain's mask is 0 because its keys are read apart.
constexpr InfoSeccion kSecciones[NumControlesDisposicion] = {
    {"FrmMain", 0},   // Maximized, and the position only when not maximised
    {"JvNavegacion", kVisible | kWidth},
    {"JvNavegacionUp", kVisible | kHeight},
    {"JvMensajes", kVisible | kHeight},
    {"FrmColaMensajes", kFlotante},
    {"JvAcciones", kVisible | kHeight},
    {"JvAccionesMensajes", kVisible | kWidth},
    {"JvMonitor", kVisible | kHeight},
    {"FrmMonitor", kFlotante},
    {"JvStatusBar", kVisible},
};

// Larger than any screen: a value beyond it was not written by this program.
constexpr int kMaxTamano = 100000;

bool leerBool(const IniFile &ini, const QString &s, const char *k, bool def)
{
    // Any non-zero integer reads as true.
    return ini.readInt(s, QLatin1String(k), def ? 1 : 0) != 0;
}

int leerTamano(const IniFile &ini, const QString &s, const char *k, int def)
{
    const int v = ini.readInt(s, QLatin1String(k), def);
    // Example: Width -5 or 200000 gives the default passed in.
    return v >= 0 && v <= kMaxTamano ? v : def;
}

int leerPosicion(const IniFile &ini, const QString &s, const char *k, int def)
{
    const int v = ini.readInt(s, QLatin1String(k), def);
    // Positions may be negative, down to -kMaxTamano; beyond the range the default is used.
    return v >= -kMaxTamano && v <= kMaxTamano ? v : def;
}

} // namespace

QString SeccionDisposicion(ControlDisposicion c)
{
    return QString::fromLatin1(kSecciones[size_t(c)].nombre);
}

Disposicion LeerDisposicion(const IniFile &ini)
{
    Disposicion d;
    const QString main = SeccionDisposicion(ControlDisposicion::FrmMain);
    // Without a FrmMain section every field keeps its default and guardada stays false.
    d.guardada = ini.hasSection(main);
    if (!d.guardada)
        return d;
    d.maximized = leerBool(ini, main, "Maximized", true);
    // A maximised window keeps FrmMain's EstadoControl defaults: its position and size are not
    // read.
    if (!d.maximized) {
        EstadoControl &m = d[ControlDisposicion::FrmMain];
        m.left = leerPosicion(ini, main, "Left", 0);
        m.top = leerPosicion(ini, main, "Top", 0);
        m.width = leerTamano(ini, main, "Width", 100);
        m.height = leerTamano(ini, main, "Height", 100);
    }
    const QString up = SeccionDisposicion(ControlDisposicion::JvNavegacionUp);
    const int count = ini.readInt(up, QStringLiteral("MaximizedCount"), 2);
    // Example: a stored 5 or -1 gives 2.
    d.maximizedCount = count >= 0 && count <= 2 ? count : 2;
    d.alturaCuentasBajoPuestos = leerTamano(ini, up, "CuentasBajoPuestos", 0);
    // Starts at 1 to skip FrmMain, which was read above with its own keys.
    for (int i = 1; i < NumControlesDisposicion; ++i) {
        const unsigned k = kSecciones[i].claves;
        const QString s = QString::fromLatin1(kSecciones[i].nombre);
        EstadoControl &c = d.controles[size_t(i)];
        const EstadoControl def;
        if (k & kVisible)
            c.visible = leerBool(ini, s, "Visible", def.visible);
        if (k & kLeft)
            c.left = leerPosicion(ini, s, "Left", def.left);
        if (k & kTop)
            c.top = leerPosicion(ini, s, "Top", def.top);
        if (k & kWidth)
            c.width = leerTamano(ini, s, "Width", def.width);
        if (k & kHeight)
            c.height = leerTamano(ini, s, "Height", def.height);
        if (k & kUndockWidth)
            c.undockWidth = leerTamano(ini, s, "UndockWidth", def.undockWidth);
        if (k & kUndockHeight)
            c.undockHeight = leerTamano(ini, s, "UndockHeight", def.undockHeight);
        if (k & kFloating)
            c.floating = leerBool(ini, s, "Floating", def.floating);
    }
    return d;
}

bool EscribirDisposicion(IniFile &ini, const Disposicion &d)
{
    // Autosave is off so the many writes go out in the one save below. It is turned back on
    // whether or not the save succeeds.
    ini.setAutoSave(false);
    for (int i = 0; i < NumControlesDisposicion; ++i) {
        const QString s = QString::fromLatin1(kSecciones[i].nombre);
        const EstadoControl &c = d.controles[size_t(i)];
        // Every section gets all eight keys, even those read back for fewer.
        ini.writeInt(s, QStringLiteral("Visible"), c.visible ? 1 : 0);
        ini.writeInt(s, QStringLiteral("Left"), c.left);
        ini.writeInt(s, QStringLiteral("Top"), c.top);
        ini.writeInt(s, QStringLiteral("Width"), c.width);
        ini.writeInt(s, QStringLiteral("Height"), c.height);
        ini.writeInt(s, QStringLiteral("UndockWidth"), c.undockWidth);
        ini.writeInt(s, QStringLiteral("UndockHeight"), c.undockHeight);
        ini.writeInt(s, QStringLiteral("Floating"), c.floating ? 1 : 0);
        if (i == int(ControlDisposicion::FrmMain))
            ini.writeInt(s, QStringLiteral("Maximized"), d.maximized ? 1 : 0);
        if (i == int(ControlDisposicion::JvNavegacionUp)) {
            ini.writeInt(s, QStringLiteral("MaximizedCount"), d.maximizedCount);
            ini.writeInt(s, QStringLiteral("CuentasBajoPuestos"), d.alturaCuentasBajoPuestos);
        }
    }
    const bool ok = ini.save();
    ini.setAutoSave(true);
    return ok;
}

EscritorioPredeterminado CalcularEscritorioPredeterminado(int anchoVentana, int altoVentana, const AnchosDeseados &deseados)
{
    EscritorioPredeterminado e;
    const int w = qMax(0, anchoVentana);
    const int h = qMax(0, altoVentana);
    // Example: w 1280 gives navigation 320, actions 256 and content 704. With accionesMinimo 300
    // the widening is min(44, 704) = 44, giving actions 300 and content 660.
    e.navegacion = w / 4;
    e.accionesMensajes = w / 5;
    e.contenido = w - e.navegacion - e.accionesMensajes;
    // An action column narrower than it needs would be widened by the window anyway.
    const int ensanche = qMax(0, qMin(deseados.accionesMinimo - e.accionesMensajes, e.contenido));
    e.accionesMensajes += ensanche;
    e.contenido -= ensanche;
    // Moves width from `desde` to the navigation, no more than the navigation still asks for and
    // never leaving `desde` below its minimum. The qMax keeps it from moving width back.
    const auto ceder = [&e, &deseados](int &desde, int minimo) {
        const int parte = qMax(0, qMin(desde - minimo, deseados.navegacion - e.navegacion));
        desde -= parte;
        e.navegacion += parte;
    };
    ceder(e.contenido, deseados.contenidoMinimo);
    ceder(e.accionesMensajes, deseados.accionesMinimo);
    // Example continued, with navegacion 400 and contenidoMinimo 600: the content gives 60 and the
    // actions give 0, so navigation is 380 < 400. The fallback gives 320, 300 and 660; since 660
    // >= 600, the accounts pane goes under the content. That replaces the widths ceder produced.
    if (e.navegacion < deseados.navegacion) {
        const int navegacion = w / 4;
        const int acciones = qMax(w / 5, qMin(deseados.accionesMinimo, w - navegacion));
        const int contenido = w - navegacion - acciones;
        if (contenido >= qMax(deseados.navegacion, deseados.contenidoMinimo)) {
            e.navegacion = navegacion;
            e.accionesMensajes = acciones;
            e.contenido = contenido;
            e.cuentasBajoPuestos = true;
            e.cuentas = h / 3;
        }
    }
    // Set whichever branch was taken.
    e.mensajes = h / 3;
    e.monitor = h / 4;
    return e;
}

bool RestablecerColumnasContenido(IniFile &ini)
{
    ini.setAutoSave(false);
    // Writes Width0 up to Width(columnas-1) in view `vista`'s section and returns the section's
    // name. Only views 0 and 3 also get ColumnSort and Sort reset.
    const auto anchos = [&ini](int vista, int columnas) {
        const QString s = QStringLiteral("JvContenidoListView%1").arg(vista);
        for (int i = 0; i < columnas; ++i)
            ini.writeInt(s, QStringLiteral("Width%1").arg(i), AnchoColumnaPredeterminado);
        return s;
    };
    const QString v0 = anchos(0, 5);
    ini.writeInt(v0, QStringLiteral("ColumnSort"), 0);
    ini.writeInt(v0, QStringLiteral("Sort"), 0);
    anchos(1, 7);
    anchos(2, 1);
    const QString v3 = anchos(3, 1);
    ini.writeInt(v3, QStringLiteral("ColumnSort"), 0);
    ini.writeInt(v3, QStringLiteral("Sort"), 0);
    anchos(4, 1);
    const bool ok = ini.save();
    ini.setAutoSave(true);
    return ok;
}

RepartoNavegacion RepartirNavegacion(int contenido, int columna, int anchoNavegacion, bool ocultar,
                                     int sumaPaneles12)
{
    RepartoNavegacion r;
    // Positive when hiding (the freed width is shared), negative when showing.
    const int d = ocultar ? anchoNavegacion : -anchoNavegacion;
    const int total = contenido + columna;
    // Without room to share (nothing shown beside the navigation) the content takes it all.
    r.contenido = total > 0 ? int(std::lround(contenido * (1.0 + double(d) / total))) : contenido + d;
    r.columna = total + d - r.contenido;
    // Example continued, with sumaPaneles12 500: 500 + 150 - 200 = 450, split 225 and 225. An odd
    // sum gives panel 2 the extra pixel.
    const int s = sumaPaneles12 + (r.contenido - contenido) + (ocultar ? -anchoNavegacion : anchoNavegacion);
    r.panel1 = s / 2;
    r.panel2 = s - r.panel1;
    return r;
}

} // namespace orv
