#pragma once
// The main window's layout as config.ini keeps it between runs, without any window: one section
// per control (which panels are shown, their sizes, the two dockable windows' floating places),
// the reading rules with their defaults, the writing of the common keys at close, the default
// desktop's proportions and where it puts the accounts pane, the reset of the content list's
// column sections, and the sharing of the navigation panel's width when it is shown or hidden.
#include <QString>
#include <array>

namespace orv {

class IniFile;

// The controls with a layout section, in the order they are read and written.
enum class ControlDisposicion {
    FrmMain, JvNavegacion, JvNavegacionUp, JvMensajes, FrmColaMensajes,
    JvAcciones, JvAccionesMensajes, JvMonitor, FrmMonitor, JvStatusBar,
};
constexpr int NumControlesDisposicion = 10;
QString SeccionDisposicion(ControlDisposicion c);

// The common keys of one control.
struct EstadoControl {
    bool visible = true;
    int left = 0;
    int top = 0;
    int width = 100;
    int height = 100;
    int undockWidth = 100;
    int undockHeight = 100;
    bool floating = false;
    bool operator==(const EstadoControl &) const = default;
};

struct Disposicion {
    bool guardada = false;       // config.ini had a section "FrmMain"
    bool maximized = true;       // FrmMain
    int maximizedCount = 2;      // JvNavegacionUp: large page buttons
    // JvNavegacionUp "CuentasBajoPuestos": the accounts pane's height under the station grid,
    // where a narrow screen's default desktop puts it (the print monitor then sits under the
    // navigation tree); 0: the pane in the navigation panel.
    int alturaCuentasBajoPuestos = 0;
    std::array<EstadoControl, NumControlesDisposicion> controles{};

    EstadoControl &operator[](ControlDisposicion c) { return controles[size_t(c)]; }
    const EstadoControl &operator[](ControlDisposicion c) const { return controles[size_t(c)]; }
    bool operator==(const Disposicion &) const = default;
};

// Reads the layout sections. Only the keys each section is read for are taken; the others keep
// their defaults. A value that is not a number, a negative size, or a size beyond any screen
// gives that key's default; MaximizedCount is kept within the two page buttons.
Disposicion LeerDisposicion(const IniFile &ini);

// Writes the ten sections with the common keys (booleans as 1/0), "Maximized" in "FrmMain" and
// "MaximizedCount" and "CuentasBajoPuestos" in "JvNavegacionUp", as one write of the file. False
// when it cannot be written.
bool EscribirDisposicion(IniFile &ini, const Disposicion &d);

// Sizes of the default desktop for a window (the screen's work area, since it is maximised).
struct EscritorioPredeterminado {
    int navegacion = 0;          // a quarter of the width
    int accionesMensajes = 0;    // a fifth of the width
    int contenido = 0;           // what is left of the width
    int mensajes = 0;            // a third of the height
    int monitor = 0;             // a quarter of the height
    bool cuentasBajoPuestos = false;   // the accounts pane under the content, the monitor in its place
    int cuentas = 0;             // the accounts pane under the content: a third of the height
};
// What the panes' contents ask of the default desktop's widths (0: nothing).
struct AnchosDeseados {
    int navegacion = 0;          // the navigation pane's width for its lists to show whole
    int contenidoMinimo = 0;     // the least the content needs (its columns' titles)
    int accionesMinimo = 0;      // the least the action and message column needs
};
// An action column that needs more than its fifth takes it from the content; a navigation pane
// that asks for more than its quarter takes it from the content, then from the action column,
// each down to the least it needs. A screen too narrow for the pane beside the content, whose
// content column would hold it, puts the pane under the content: the navigation keeps its
// quarter and the content takes the rest.
EscritorioPredeterminado CalcularEscritorioPredeterminado(int anchoVentana, int altoVentana, const AnchosDeseados &deseados = {});

// The default desktop's reset of the content list's column sections JvContenidoListView0..4
// (every width 100, no sort mark on the views that keep one). One write of the file.
// The width every column of the content list views takes on the default desktop.
constexpr int AnchoColumnaPredeterminado = 100;
bool RestablecerColumnasContenido(IniFile &ini);

// The navigation panel shown or hidden while the right-hand column is shown: the width it frees
// (or takes) is shared between the content (C) and the column (R) in proportion. The status-bar
// panels 1 and 2 are recomputed from their sum S.
struct RepartoNavegacion {
    int contenido = 0;
    int columna = 0;
    int panel1 = 0;
    int panel2 = 0;
};
RepartoNavegacion RepartirNavegacion(int contenido, int columna, int anchoNavegacion, bool ocultar,
                                     int sumaPaneles12);

} // namespace orv
