#pragma once
// The station grid's model: the rows of the current view (MapaFilas) over the station list, the
// sort by a header column, each view's own selection (ListaFilas), the texts and pictures of every
// cell, the facts the action panel is built from and the detail texts. The grid widget draws what
// this model answers; everything here is widget-free and tested headless.
//
// Rows are numbered from 1 as the stations' Indice is; model row r-1 is grid row r. Every station
// of the view has a row (there is no limit of 49); a short view is padded with empty rows up to
// FilasMinimas so the grid looks filled, and a click on one of those clears the selection.
#include "console/stations/StationModel.h"
#include "shared/money/Formatos.h"
#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <array>
#include <bitset>
#include <functional>
#include <vector>

namespace orv {

class IniFile;

enum ColumnaRejilla { ColEquipo = 0, ColEnLinea, ColEstado, ColUsuario, ColTiempo, ColImporte, ColTicket };
constexpr int NumColumnasRejilla = 7;
bool ColumnaOrdenable(int columna);

// A row of Grupos.
struct GrupoPuestos {
    int id = 0;
    QString nombre;
};

// One view's selection: Filas[0] the anchor row (0 none), Filas[r] == r when row r is selected.
struct TFilas_seleccionadas {
    int Nodo = 0;
    QList<int> Filas{0};
};

// The facts of the selection the offered actions follow.
struct HechosSeleccion {
    bool S = false, One = false, Rows = false;
    bool Free = false, Busy = false, Pre = false, Dea = false, Adm = false, Stop = false, Pau = false,
         FreeUse = false, NoAcc = false, Acc = false, Tick = false;
    bool Owes = false;   // a station owes what an ended session left (PorCobrar)
    void anadir(const TTareaCliente &t);   // one selected station
};

// The station actions of the bars, in bar order (bar 0: 0..8, bar 1: 9..15, bar 2: 16..17).
enum class AccionPuesto {
    AbrirPuesto, CerrarPuesto, IncrementarPrepago, IntercambiarPuestos, DetenerContador, ReanudarContador,
    IniciarConversacion, Anotarticket, Quitarticket,
    AbrirAdministrador, CerrarAdministrador, VolumenAudio, EncenderEquipo, ApagarEquipo, DesactivarPuesto,
    ActivarPuesto,
    EncenderEquipos, ApagarEquipos,
};
constexpr int NumAccionesPuesto = 18;
using AccionesVisibles = std::bitset<NumAccionesPuesto>;
AccionesVisibles CalcularAccionesVisibles(const HechosSeleccion &h);

struct AccionInfo {
    AccionPuesto accion;
    const char *clave;      // language key and objectName
    const char *texto;      // Spanish caption
    int barra;              // 0..2
    int imagen;             // position in the action pictures
};
const std::array<AccionInfo, NumAccionesPuesto> &InfoAcciones();
const char *ClaveBarra(int barra);   // "AccionesSesion", "AccionesEquipo", "AccionesGrupo"

// Translated text of a key (fallback: the Spanish default built in).
using TextoClave = std::function<QString(const QString &key)>;
QString TextoPorDefecto(const QString &key);

// Detail panel of the supervision view: kind 4 (summary of the view) and kind 5 (one station).
struct Detalle {
    QString cabecera;    // empty: leave the header as it is
    QString texto;
};
Detalle DetalleResumen(const std::vector<const TTareaCliente *> &puestos, const QString &grupo,
                       const TextoClave &tr);
Detalle DetallePuesto(const TTareaCliente &t, bool nodoRaiz, const TextoClave &tr);
// Kind 2 (stations list of a group): label 1 names the connection kind (by IP when porIp, else by
// host name), label 2 counts the stations of the group (empty: of all).
struct DetalleLista {
    QString label1;
    QString label2;
};
DetalleLista DetalleListaPuestos(bool porIp, const QString &grupo, int puestos, const TextoClave &tr);

// Column widths and sort marks kept in config.ini: section = control name + number, keys
// Width<i> (default 50), ColumnSort (default 0) and Sort (default -1): the column ColumnSort gets
// the mark Sort, every other none. Writing puts ColumnSort/Sort for each marked column.
struct AnchosColumnas {
    QList<int> anchos;
    QList<int> marcas;
};
AnchosColumnas LeerAnchosColumnas(const IniFile &ini, const QString &seccion, int columnas);
void GuardarAnchosColumnas(IniFile &ini, const QString &seccion, const AnchosColumnas &a);
// The grid header's section.
inline QString SeccionCabeceraRejilla() { return QStringLiteral("JvContenidoHeaderStringGrid0"); }

class RejillaPuestos : public QAbstractTableModel, public StationGrid {
    Q_OBJECT
public:
    // Data roles beyond the display text.
    enum Rol {
        RolTienePuesto = Qt::UserRole + 1,   // bool: a station is shown in the row
        RolSeleccionada,                      // bool
        RolIcono,                             // int: status icon number drawn in the cell, -1 none
        RolNegrita,                           // bool
        RolIconoIzquierda,                    // bool: the icon goes at the left edge, not centred
    };
    static constexpr int FilasMinimas = 49;

    explicit RejillaPuestos(StationModel &puestos, QObject *parent = nullptr);

    void setTraductor(TextoClave tr) { tr_ = std::move(tr); }
    QString texto(const QString &key) const { return tr_ ? tr_(key) : TextoPorDefecto(key); }

    // --- Views ---
    void setGrupos(QList<GrupoPuestos> grupos);
    const QList<GrupoPuestos> &grupos() const { return grupos_; }
    // The group the grid shows (Grupos.ID; 0 every station). A group that no longer exists shows
    // every station.
    void setVista(int idGrupo);
    int vista() const { return vista_; }
    QString nombreGrupoVista() const;
    // The grid panel is shown (RepintarFila/PuestoSeleccionado answer only then).
    void setVisible(bool v) { visible_ = v; }
    bool visible() const { return visible_; }

    // MostrarPuestos: re-sort by the marked column (keeping its direction), then refill.
    void MostrarPuestos();
    // Rebuilds MapaFilas, every station's Indice and the view's selection size.
    void RellenarRejilla();
    const std::vector<int> &MapaFilas() const { return mapa_; }
    int filasPuestos() const { return int(mapa_.size()); }

    // Sorting: the mark of each column (-1 none, 0 ascending, 1 descending).
    int marca(int columna) const { return columna >= 0 && columna < NumColumnasRejilla ? marcas_[columna] : -1; }
    void setMarca(int columna, int marca);
    void OrdenarColumna(int columna, int marcaActual);
    // A click on a header section: sort by it, then refill.
    void ClickCabecera(int columna);

    // --- Selection of the current view ---
    // A click on row (from 1). Returns false when refused.
    bool SeleccionarFila(int fila, bool shift);
    // The grid got the focus: with no anchor, row 1 becomes selected and the anchor. Returns the anchor.
    int EntrarRejilla();
    int ancla() const;
    std::vector<int> filasSeleccionadas() const;   // ascending, only rows of the view
    bool filaSeleccionada(int fila) const;
    TTareaCliente *puestoDeFila(int fila) const;
    TTareaCliente *primerSeleccionado() const;
    TTareaCliente *puestoAncla() const;
    std::vector<TTareaCliente *> puestosSeleccionados() const;
    HechosSeleccion hechos() const;
    // Removes every selection of every view (the station editor's delete).
    void LimpiarSelecciones();
    const QHash<int, TFilas_seleccionadas> &ListaFilas() const { return listaFilas_; }

    // Stations of a view (0: all), in list order.
    std::vector<const TTareaCliente *> puestosDeGrupo(const QString &grupo) const;
    Detalle detalleActual() const;   // kind 5 with one selected, kind 4 otherwise

    // --- StationGrid ---
    void RepintarFila(int fila) override;
    void RepintarCelda(int fila, int columna) override;
    bool PuestoSeleccionado(int fila) override;
    void HabilitarAccionesPuestos() override { emit accionesCambiadas(); }

    // --- QAbstractTableModel ---
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The cell texts (also used by tests).
    QString textoCelda(const TTareaCliente &t, int columna) const;
    static int iconoCelda(const TTareaCliente &t, int columna);

signals:
    // The selection or a station of it changed: the offered actions and the detail follow.
    void accionesCambiadas();
    void marcasCambiadas();
    // Rows of the view changed (refill, sort): the view may re-lay out.
    void vistaRellenada();

private:
    TFilas_seleccionadas &seleccion();
    const TFilas_seleccionadas *seleccionActual() const;
    void repintarSeleccion(const TFilas_seleccionadas &s);

    StationModel &puestos_;
    TextoClave tr_;
    QList<GrupoPuestos> grupos_;
    int vista_ = 0;
    bool visible_ = true;
    bool rellenando_ = false;
    std::vector<int> mapa_;
    std::array<int, NumColumnasRejilla> marcas_{-1, -1, -1, -1, -1, -1, -1};
    QHash<int, TFilas_seleccionadas> listaFilas_;
    int filasModelo_ = FilasMinimas;
};

} // namespace orv
