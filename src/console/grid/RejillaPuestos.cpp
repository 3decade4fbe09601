/*
 * Serves the station grid as a table model over the StationModel's stations, filtered to the
 * current group view and sorted by one marked column, with a separate row selection for each view.
 * RellenarRejilla maps 1-based grid rows to positions in the station list (mapa_) and stamps each
 * station's Indice. Selection, repaints and cell queries all go through that map, so it must be
 * refilled after the view, the sort or the station list changes. The selected stations' facts feed
 * CalcularAccionesVisibles, which switches the actions on or off. Free functions supply default
 * texts, column widths kept in an ini section, and the detail texts for one station or a group
 * summary.
 */
#include "console/grid/RejillaPuestos.h"
#include "platform/IniFile.h"
#include <QFont>
#include <algorithm>

namespace orv {

// Only these five columns sort. The online and state columns never keep a sort mark (setMarca and
// OrdenarColumna both check this).
bool ColumnaOrdenable(int c)
{
    return c == ColEquipo || c == ColUsuario || c == ColTiempo || c == ColImporte || c == ColTicket;
}

// Sets the flag for the station's state. Over a multi-station selection the calls add up as an OR,
// and PingTarifa sets none. For Prepago and Pausado stations, Acc and NoAcc record whether any had
// a Cuenta and whether any lacked one. Tick and Owes record any ticket, and any PorCobrar above
// zero.
void HechosSeleccion::anadir(const TTareaCliente &t)
{
    switch (t.Estado) {
    case StationState::Libre: Free = true; break;
    case StationState::Contador: Busy = true; break;
    case StationState::Prepago: Busy = true; Pre = true; break;
    case StationState::Desactivado: Dea = true; break;
    case StationState::Administrador: Adm = true; break;
    case StationState::Detenido: Stop = true; break;
    case StationState::Pausado: Pau = true; break;
    case StationState::UsoLibre: FreeUse = true; break;
    case StationState::PingTarifa: break;
    }
    if (t.Estado == StationState::Prepago || t.Estado == StationState::Pausado) {
        if (t.Cuenta.isEmpty())
            NoAcc = true;
        else
            Acc = true;
    }
    if (!t.Ticket.isEmpty())
        Tick = true;
    if (t.PorCobrar > Money())
        Owes = true;
}

// Each action's bit is a rule over the summed flags: S means at least one station is selected, One
// means exactly one, Rows means the view has any station row. Example: two Libre stations selected
// give S and Free, so AbrirPuesto is on while IntercambiarPuestos, which needs One, is off.
AccionesVisibles CalcularAccionesVisibles(const HechosSeleccion &h)
{
    AccionesVisibles v;
    auto set = [&v](AccionPuesto a, bool on) { v.set(std::size_t(a), on); };
    using A = AccionPuesto;
    set(A::AbrirPuesto, h.S && h.Free);
    set(A::CerrarPuesto, h.S && (h.Busy || h.Pau || h.Owes));
    set(A::IncrementarPrepago, h.S && ((h.NoAcc && !h.Acc) || (h.Acc && !h.NoAcc && h.One)));
    set(A::IntercambiarPuestos, h.One && (h.Free || h.Busy || h.Pau));
    set(A::DetenerContador, h.S && h.Busy);
    set(A::ReanudarContador, h.S && h.Stop);
    set(A::IniciarConversacion, h.S && (h.Free || h.Busy || h.Pau || h.Stop || h.FreeUse || h.Adm));
    set(A::Anotarticket, h.One && !(h.FreeUse || h.Tick || h.Pau || h.Adm || h.Stop));
    set(A::Quitarticket, h.One && h.Tick && !(h.Pre || h.Stop || h.Pau || h.Adm));
    set(A::AbrirAdministrador, h.S && (h.Free || h.Busy || h.Pau || h.FreeUse));
    set(A::CerrarAdministrador, h.S && h.Adm);
    set(A::VolumenAudio, h.One && !h.Dea);
    set(A::EncenderEquipo, h.One && !h.Dea);
    set(A::ApagarEquipo, h.S && !(h.One && h.Dea));
    set(A::DesactivarPuesto, h.S && (h.Free || h.Busy || h.Pau || h.Stop || h.FreeUse || h.Adm));
    set(A::ActivarPuesto, h.S && h.Dea);
    set(A::EncenderEquipos, h.Rows);
    set(A::ApagarEquipos, h.Rows);
    return v;
}

// Built once on the first call. Each key doubles as a text key, because TextoPorDefecto registers
// every entry's key with its text.
const std::array<AccionInfo, NumAccionesPuesto> &InfoAcciones()
{
    using A = AccionPuesto;
    static const std::array<AccionInfo, NumAccionesPuesto> info{{
        {A::AbrirPuesto, "AbrirPuesto", "Abrir sesión", 0, 9},
        {A::CerrarPuesto, "CerrarPuesto", "Cerrar sesión", 0, 10},
        {A::IncrementarPrepago, "IncrementarPrepago", "Incrementar prepago", 0, 11},
        {A::IntercambiarPuestos, "IntercambiarPuestos", "Intercambiar puestos", 0, 12},
        {A::DetenerContador, "DetenerContador", "Detener contador", 0, 13},
        {A::ReanudarContador, "ReanudarContador", "Reanudar contador", 0, 14},
        {A::IniciarConversacion, "IniciarConversacion", "Iniciar conversación", 0, 15},
        {A::Anotarticket, "Anotarticket", "Anotar ticket", 0, 48},
        {A::Quitarticket, "Quitarticket", "Quitar ticket", 0, 49},
        {A::AbrirAdministrador, "AbrirAdministrador", "Modo administrador", 1, 22},
        {A::CerrarAdministrador, "CerrarAdministrador", "Fin modo administrador", 1, 22},
        {A::VolumenAudio, "VolumenAudio", "Volumen de audio", 1, 25},
        {A::EncenderEquipo, "EncenderEquipo", "Encender equipo", 1, 16},
        {A::ApagarEquipo, "ApagarEquipo", "Apagar equipo", 1, 18},
        {A::DesactivarPuesto, "DesactivarPuesto", "Desactivar puesto", 1, 20},
        {A::ActivarPuesto, "ActivarPuesto", "Activar puesto", 1, 21},
        {A::EncenderEquipos, "EncenderEquipos", "Encender equipos", 2, 17},
        {A::ApagarEquipos, "ApagarEquipos", "Apagar equipos", 2, 19},
    }};
    return info;
}

const char *ClaveBarra(int barra)
{
    static const char *const claves[] = {"AccionesSesion", "AccionesEquipo", "AccionesGrupo"};
    // A bar number outside 0..2 gives an empty key instead of reading past the array.
    return barra >= 0 && barra < 3 ? claves[barra] : "";
}

QString TextoPorDefecto(const QString &key)
{
    // Built once on first use from the fixed pairs plus every action's key and text. The action
    // texts hold non-ASCII characters, so they are decoded as UTF-8.
    static const QHash<QString, QString> textos = [] {
        QHash<QString, QString> h{
            {QStringLiteral("Puestos"), QStringLiteral("Puestos")},
            {QStringLiteral("TodosLosGrupos"), QStringLiteral("Todos los grupos")},
            {QStringLiteral("CrearGrupoEnlace"), QStringLiteral("Crear un grupo de equipos")},
            {QStringLiteral("MovCuentas"), QStringLiteral("Movimientos de cuentas")},
            {QStringLiteral("MovPuestos"), QStringLiteral("Tickets de puestos")},
            {QStringLiteral("str_0"), QStringLiteral("Resumen de la sala")},
            {QStringLiteral("str_1"), QStringLiteral("Puestos: ")},
            {QStringLiteral("str_2"), QStringLiteral("Con identificación")},
            {QStringLiteral("str_3"), QStringLiteral("Uso libre")},
            {QStringLiteral("str_4"), QStringLiteral("Conectados: ")},
            {QStringLiteral("str_5"), QStringLiteral("Sin conexión: ")},
            {QStringLiteral("str_6"), QStringLiteral("Grupo ")},
            {QStringLiteral("str_7"), QStringLiteral("Tipo: ")},
            {QStringLiteral("str_8"), QStringLiteral("Estado:")},
            {QStringLiteral("puesto"), QStringLiteral("Puesto")},
            {QStringLiteral("grupo"), QStringLiteral("Grupo")},
            {QStringLiteral("Libre"), QStringLiteral("Libre")},
            {QStringLiteral("Ocupado"), QStringLiteral("Ocupado")},
            {QStringLiteral("TiempoIlimitado"), QStringLiteral("(tiempo ilimitado)")},
            {QStringLiteral("TiempoLimitado"), QStringLiteral("(tiempo limitado)")},
            {QStringLiteral("Desactivado"), QStringLiteral("Desactivado")},
            {QStringLiteral("Administrador"), QStringLiteral("Administrador")},
            {QStringLiteral("Detenido"), QStringLiteral("Detenido")},
            {QStringLiteral("Manual"), QStringLiteral("(manual)")},
            {QStringLiteral("Auto"), QStringLiteral("reanuda en")},
            {QStringLiteral("Pausado"), QStringLiteral("(pausado)")},
            {QStringLiteral("PorCobrar"), QStringLiteral("Por cobrar")},
            {QStringLiteral("Equipo"), QStringLiteral("Equipo")},
            {QStringLiteral("DetTipoConexion"), QStringLiteral("Los puestos se identifican por")},
            {QStringLiteral("DetIP"), QStringLiteral("dirección IP.")},
            {QStringLiteral("DetHost"), QStringLiteral("nombre de equipo.")},
            {QStringLiteral("DetReiniciar"), QStringLiteral("Los cambios se aplicarán cuando se reinicie la consola.")},
            {QStringLiteral("EnLinea"), QStringLiteral("En linea")},
            {QStringLiteral("Estado"), QStringLiteral("Estado")},
            {QStringLiteral("Usuario"), QStringLiteral("Usuario")},
            {QStringLiteral("Tiempo"), QStringLiteral("Tiempo")},
            {QStringLiteral("Importe"), QStringLiteral("Importe")},
            {QStringLiteral("Ticket"), QStringLiteral("Ticket")},
            {QStringLiteral("AccionesSesion"), QStringLiteral("Acciones de sesión")},
            {QStringLiteral("AccionesEquipo"), QStringLiteral("Acciones de equipo")},
            {QStringLiteral("AccionesGrupo"), QStringLiteral("Acciones de grupo")},
        };
        for (const AccionInfo &a : InfoAcciones())
            h.insert(QString::fromLatin1(a.clave), QString::fromUtf8(a.texto));
        return h;
    }();
    // An unknown key returns itself, so a text with no default shows its key.
    return textos.value(key, key);
}

// --- Column widths ------------------------------------------------------------------------------

AnchosColumnas LeerAnchosColumnas(const IniFile &ini, const QString &seccion, int columnas)
{
    AnchosColumnas a;
    const int columnaOrden = ini.readInt(seccion, QStringLiteral("ColumnSort"), 0);
    const int marca = ini.readInt(seccion, QStringLiteral("Sort"), -1);
    for (int i = 0; i < columnas; ++i) {
        a.anchos << ini.readInt(seccion, QStringLiteral("Width%1").arg(i), 50);
        // Only the column named by ColumnSort keeps the stored Sort mark, and only when that mark
        // is -1, 0 or 1; every other column gets -1. Example: ColumnSort=4 and Sort=1 over 7
        // columns give -1,-1,-1,-1,1,-1,-1, while Sort=5 gives all -1. A missing width reads as
        // 50.
        a.marcas << (i == columnaOrden && marca >= -1 && marca <= 1 ? marca : -1);
    }
    return a;
}

void GuardarAnchosColumnas(IniFile &ini, const QString &seccion, const AnchosColumnas &a)
{
    // The writes are batched between switching autosave off and the explicit save, and autosave is
    // switched back on afterwards.
    ini.setAutoSave(false);
    for (int i = 0; i < a.anchos.size(); ++i)
        ini.writeInt(seccion, QStringLiteral("Width%1").arg(i), a.anchos[i]);
    // If several columns carry a mark, the last one written decides ColumnSort and Sort. If none
    // does, the stored keys keep their old values.
    for (int i = 0; i < a.marcas.size(); ++i)
        if (a.marcas[i] != -1) {
            ini.writeInt(seccion, QStringLiteral("ColumnSort"), i);
            ini.writeInt(seccion, QStringLiteral("Sort"), a.marcas[i]);
        }
    ini.save();
    ini.setAutoSave(true);
}

// --- Detail texts ---------------------------------------------------------------------------------

Detalle DetalleResumen(const std::vector<const TTareaCliente *> &puestos, const QString &grupo, const TextoClave &tr)
{
    // A null translator falls back to the built-in default texts.
    const TextoClave t = tr ? tr : TextoClave(TextoPorDefecto);
    Detalle d;
    d.cabecera = grupo.isEmpty() ? t(QStringLiteral("str_0")) : t(QStringLiteral("str_6")) + grupo;
    const int total = int(puestos.size());
    int libre = 0, sinLinea = 0;
    for (const TTareaCliente *p : puestos) {
        // A station counts as free use when it is UsoLibre or its previous state was UsoLibre; all
        // others count as identified. Example with default texts: 10 stations, 3 of them free use
        // and 2 disconnected, give "Puestos: 10   Con identificación: 7   Uso libre: 3" and then
        // "Sin conexión: 2   Conectados: 8".
        if (p->Estado == StationState::UsoLibre || p->EstadoAnterior == StationState::UsoLibre)
            ++libre;
        if (p->Desconectado())
            ++sinLinea;
    }
    d.texto = t(QStringLiteral("str_1")) + QString::number(total) + QStringLiteral("   ") + t(QStringLiteral("str_2"))
              + QStringLiteral(": ") + QString::number(total - libre) + QStringLiteral("   ")
              + t(QStringLiteral("str_3")) + QStringLiteral(": ") + QString::number(libre) + QLatin1Char('\n')
              + t(QStringLiteral("str_5")) + QString::number(sinLinea) + QStringLiteral("   ")
              + t(QStringLiteral("str_4")) + QString::number(total - sinLinea);
    return d;
}

Detalle DetallePuesto(const TTareaCliente &p, bool nodoRaiz, const TextoClave &tr)
{
    const TextoClave t = tr ? tr : TextoClave(TextoPorDefecto);
    Detalle d;
    const bool usoLibre = p.Estado == StationState::UsoLibre || p.EstadoAnterior == StationState::UsoLibre;
    QString s = t(QStringLiteral("puesto")) + QStringLiteral(": ") + QString::number(p.NPuesto) + QStringLiteral("  ")
                + t(QStringLiteral("str_7")) + t(usoLibre ? QStringLiteral("str_3") : QStringLiteral("str_2"))
                + QLatin1Char('\n');
    // The summary header and the group line appear only for the root node. Otherwise the header
    // stays empty, and detalleActual fills it with the group's name.
    if (nodoRaiz) {
        d.cabecera = t(QStringLiteral("str_0"));
        s += t(QStringLiteral("grupo")) + QStringLiteral(": ") + p.Grupo + QStringLiteral("  ");
    }
    // A UsoLibre station gets no state label and no state word, so its text ends with just the
    // separating space.
    if (p.Estado != StationState::UsoLibre)
        s += t(QStringLiteral("str_8"));
    QString palabra, detalle;
    switch (p.Estado) {
    case StationState::Libre: palabra = t(QStringLiteral("Libre")); break;
    case StationState::Contador:
        palabra = t(QStringLiteral("Ocupado"));
        detalle = t(QStringLiteral("TiempoIlimitado"));
        break;
    case StationState::Prepago:
        palabra = t(QStringLiteral("Ocupado"));
        detalle = t(QStringLiteral("TiempoLimitado"));
        break;
    case StationState::Desactivado: palabra = t(QStringLiteral("Desactivado")); break;
    case StationState::Administrador: palabra = t(QStringLiteral("Administrador")); break;
    case StationState::Detenido:
        palabra = t(QStringLiteral("Detenido"));
        // TiempoIntercambio of -1 marks a stop until manual resume. Any other value is read as
        // milliseconds and shown in H:M:S, so 90000 is formatted as 90 seconds after the "reanuda
        // en" text.
        detalle = p.TiempoIntercambio == -1
                      ? t(QStringLiteral("Manual"))
                      : QLatin1Char('(') + t(QStringLiteral("Auto")) + QLatin1Char(' ') + FormatoHMS(p.TiempoIntercambio / 1000)
                            + QLatin1Char(')');
        break;
    case StationState::Pausado:
        palabra = t(QStringLiteral("Ocupado"));
        detalle = t(QStringLiteral("Pausado"));
        break;
    case StationState::PingTarifa:
    case StationState::UsoLibre: break;
    }
    s += QLatin1Char(' ') + palabra;
    if (!detalle.isEmpty())
        s += QLatin1Char(' ') + detalle;
    // Sales on the station's ticket nobody has been asked for yet (copies printed on a paid
    // prepaid ticket, a sale annotated before a prepaid open).
    if (p.PorCobrar > Money())
        s += QLatin1Char('\n') + t(QStringLiteral("PorCobrar")) + QStringLiteral(": ") + p.PorCobrar.toCurrencyString(QLocale());
    d.texto = s;
    return d;
}

DetalleLista DetalleListaPuestos(bool porIp, const QString &grupo, int puestos, const TextoClave &tr)
{
    const TextoClave t = tr ? tr : TextoClave(TextoPorDefecto);
    DetalleLista d;
    d.label1 = t(QStringLiteral("DetTipoConexion")) + QLatin1Char(' ')
               + t(porIp ? QStringLiteral("DetIP") : QStringLiteral("DetHost"));
    const QString s1 = t(QStringLiteral("str_1"));
    // With a group, the last two characters of the str_1 text are cut before the group name is
    // added. With the default ": " ending, group "Sala A" and 12 stations give "Puestos Sala A:
    // 12". Without a group it reads "Puestos: 12".
    d.label2 = grupo.isEmpty() ? s1 + QString::number(puestos)
                               : s1.left(qMax(0, s1.size() - 2)) + QLatin1Char(' ') + grupo + QStringLiteral(": ")
                                     + QString::number(puestos);
    return d;
}

// --- The model ------------------------------------------------------------------------------------

RejillaPuestos::RejillaPuestos(StationModel &puestos, QObject *parent)
    : QAbstractTableModel(parent), puestos_(puestos)
{
    // Seeds the selection entry of view 0, the view with no group name, which shows every station.
    listaFilas_.insert(0, TFilas_seleccionadas{});
}

void RejillaPuestos::setGrupos(QList<GrupoPuestos> grupos)
{
    grupos_ = std::move(grupos);
    // Groups already known keep their selection. New groups start with a Filas holding only the
    // anchor 0. Entries of groups no longer in the list stay in the map.
    for (const GrupoPuestos &g : grupos_)
        if (!listaFilas_.contains(g.id))
            listaFilas_.insert(g.id, TFilas_seleccionadas{g.id, {0}});
}

void RejillaPuestos::setVista(int idGrupo)
{
    // Does not refill. The rows follow the new view only after RellenarRejilla runs.
    vista_ = idGrupo;
    if (!listaFilas_.contains(idGrupo))
        listaFilas_.insert(idGrupo, TFilas_seleccionadas{idGrupo, {0}});
}

QString RejillaPuestos::nombreGrupoVista() const
{
    // View 0, or an id that matches no group, gives an empty name, and RellenarRejilla then shows
    // every station.
    if (vista_ == 0)
        return {};
    for (const GrupoPuestos &g : grupos_)
        if (g.id == vista_)
            return g.nombre;
    return {};
}

// Filas[0] holds the anchor row, and Filas[f] equals f exactly when row f is selected (0
// otherwise). This accessor creates the view's entry when it is missing; seleccionActual never
// does and can return nullptr.
TFilas_seleccionadas &RejillaPuestos::seleccion()
{
    auto it = listaFilas_.find(vista_);
    if (it == listaFilas_.end())
        it = listaFilas_.insert(vista_, TFilas_seleccionadas{vista_, {0}});
    return it.value();
}

const TFilas_seleccionadas *RejillaPuestos::seleccionActual() const
{
    auto it = listaFilas_.constFind(vista_);
    return it == listaFilas_.constEnd() ? nullptr : &it.value();
}

void RejillaPuestos::MostrarPuestos()
{
    // Re-applies the current sort. It takes the first sortable column that has a mark, or
    // ColEquipo when none does. It passes the opposite mark because OrdenarColumna flips it.
    // Example: mark 1 on ColTiempo passes 0, which sorts descending again and leaves the mark at
    // 1. No mark at all sorts ColEquipo ascending (mark 0).
    int col = ColEquipo;
    for (int c = 0; c < NumColumnasRejilla; ++c)
        if (ColumnaOrdenable(c) && marcas_[c] != -1) {
            col = c;
            break;
        }
    OrdenarColumna(col, marcas_[col] == 1 ? 0 : 1);
    RellenarRejilla();
}

void RejillaPuestos::setMarca(int columna, int m)
{
    if (columna < 0 || columna >= NumColumnasRejilla)
        return;
    // A mark stored on a column that cannot sort is no mark.
    marcas_[columna] = ColumnaOrdenable(columna) ? m : -1;
    emit marcasCambiadas();
}

void RejillaPuestos::OrdenarColumna(int columna, int marcaActual)
{
    if (!ColumnaOrdenable(columna))
        return;
    // Mark 1 means descending and 0 means ascending. The mark passed in is the one currently
    // shown, so ClickCabecera toggles: 0 becomes descending, while 1 or -1 becomes ascending. All
    // other columns lose their marks.
    const bool descendente = marcaActual == 0;
    for (int c = 0; c < NumColumnasRejilla; ++c)
        marcas_[c] = -1;
    marcas_[columna] = descendente ? 1 : 0;
    std::function<bool(const TTareaCliente &, const TTareaCliente &)> menor;
    switch (columna) {
    case ColEquipo: menor = [](const TTareaCliente &a, const TTareaCliente &b) { return a.NPuesto < b.NPuesto; }; break;
    case ColUsuario:
        menor = [](const TTareaCliente &a, const TTareaCliente &b) { return QString::compare(a.Cuenta, b.Cuenta) < 0; };
        break;
    case ColTiempo: menor = [](const TTareaCliente &a, const TTareaCliente &b) { return a.Tiempo < b.Tiempo; }; break;
    case ColImporte: menor = [](const TTareaCliente &a, const TTareaCliente &b) { return a.Coste < b.Coste; }; break;
    default:
        // The default branch is reached only by ColTicket, since ColumnaOrdenable already turned
        // the other columns away.
        menor = [](const TTareaCliente &a, const TTareaCliente &b) { return QString::compare(a.Ticket, b.Ticket) < 0; };
        break;
    }
    // Descending swaps the arguments of the same less-than instead of negating it, so the
    // comparator stays a strict weak order.
    if (descendente)
        puestos_.OrdenarTareas([&menor](const TTareaCliente &a, const TTareaCliente &b) { return menor(b, a); });
    else
        puestos_.OrdenarTareas(menor);
    emit marcasCambiadas();
}

void RejillaPuestos::ClickCabecera(int columna)
{
    if (!ColumnaOrdenable(columna))
        return;
    OrdenarColumna(columna, marcas_[columna]);
    RellenarRejilla();
}

void RejillaPuestos::RellenarRejilla()
{
    // While this flag is set, SeleccionarFila refuses clicks, so no selection can change against a
    // half-built map.
    rellenando_ = true;
    const QString grupo = nombreGrupoVista();
    std::vector<int> mapa;
    mapa.reserve(std::size_t(puestos_.count()));
    for (int i = 0; i < puestos_.count(); ++i) {
        TTareaCliente *t = puestos_.at(i);
        // Each station's Indice ends up as its 1-based grid row, or -1 when the current group
        // hides it.
        t->Indice = -1;
        if (grupo.isEmpty() || grupo == t->Grupo) {
            mapa.push_back(i);
            t->Indice = int(mapa.size());
        }
    }
    TFilas_seleccionadas &s = seleccion();
    const int filas = int(mapa.size());
    // The selection is resized to rows + 1 only when the view has rows. An anchor past the new end
    // is dropped. Example: 10 rows with anchor 8, then 5 rows, give a Filas of size 6 and anchor
    // 0, and marks on rows 6 to 10 are lost.
    if (filas > 0 && s.Filas.size() != filas + 1) {
        s.Filas.resize(filas + 1);   // new elements 0; rows beyond the end go with the cut
        if (s.Filas[0] > filas)
            s.Filas[0] = 0;
    }
    // The model always has at least FilasMinimas rows. Rows past the stations have no station and
    // show empty.
    const int nuevas = std::max(filas, FilasMinimas);
    // A new row count or a new mapping resets the model. Otherwise only the cell data is announced
    // as changed, which avoids a reset.
    if (nuevas != filasModelo_ || mapa != mapa_) {
        beginResetModel();
        mapa_ = std::move(mapa);
        filasModelo_ = nuevas;
        endResetModel();
    } else {
        mapa_ = std::move(mapa);
        emit dataChanged(index(0, 0), index(filasModelo_ - 1, NumColumnasRejilla - 1));
    }
    rellenando_ = false;
    emit vistaRellenada();
}

// --- Selection ------------------------------------------------------------------------------------

int RejillaPuestos::ancla() const
{
    const TFilas_seleccionadas *s = seleccionActual();
    // An anchor outside 1..rows reads as 0, meaning no anchor.
    if (!s || s->Filas.isEmpty())
        return 0;
    const int a = s->Filas[0];
    return a >= 1 && a <= filasPuestos() ? a : 0;
}

bool RejillaPuestos::filaSeleccionada(int fila) const
{
    const TFilas_seleccionadas *s = seleccionActual();
    return s && fila >= 1 && fila <= filasPuestos() && fila < s->Filas.size() && s->Filas[fila] == fila;
}

std::vector<int> RejillaPuestos::filasSeleccionadas() const
{
    std::vector<int> r;
    const TFilas_seleccionadas *s = seleccionActual();
    if (!s)
        return r;
    // Filas can be longer than the current rows, because it is not resized when the view has none,
    // so the scan stops at the smaller of the two.
    const int n = std::min<int>(int(s->Filas.size()) - 1, filasPuestos());
    for (int f = 1; f <= n; ++f)
        if (s->Filas[f] == f)
            r.push_back(f);
    return r;
}

TTareaCliente *RejillaPuestos::puestoDeFila(int fila) const
{
    if (fila < 1 || fila > filasPuestos())
        return nullptr;
    // mapa_ is 0-based while rows are 1-based. The extra bounds check returns nullptr if the
    // station list has shrunk since the last refill.
    const int pos = mapa_[std::size_t(fila - 1)];
    return pos >= 0 && pos < puestos_.count() ? puestos_.at(pos) : nullptr;
}

TTareaCliente *RejillaPuestos::primerSeleccionado() const
{
    const std::vector<int> f = filasSeleccionadas();
    return f.empty() ? nullptr : puestoDeFila(f.front());
}

TTareaCliente *RejillaPuestos::puestoAncla() const
{
    return puestoDeFila(ancla());
}

std::vector<TTareaCliente *> RejillaPuestos::puestosSeleccionados() const
{
    std::vector<TTareaCliente *> r;
    for (int f : filasSeleccionadas())
        if (TTareaCliente *t = puestoDeFila(f))
            r.push_back(t);
    return r;
}

void RejillaPuestos::repintarSeleccion(const TFilas_seleccionadas &s)
{
    for (int f = 1; f < s.Filas.size(); ++f)
        if (s.Filas[f] == f)
            RepintarFila(f);
}

bool RejillaPuestos::SeleccionarFila(int fila, bool shift)
{
    // No selection is possible while refilling, or when the view has no station.
    if (rellenando_ || mapa_.empty())
        return false;
    TFilas_seleccionadas &s = seleccion();
    // A click outside the station rows clears the whole selection and the anchor, repaints the
    // rows that change, and returns false.
    if (fila < 1 || fila > filasPuestos()) {
        s.Filas[0] = 0;
        for (int f = 1; f < s.Filas.size(); ++f)
            if (s.Filas[f] != 0) {
                s.Filas[f] = 0;
                RepintarFila(f);
            }
        HabilitarAccionesPuestos();
        return false;
    }
    // Filas can be shorter than the row, for example after the view was filled while empty, so it
    // is grown to cover every station row.
    if (s.Filas.size() < fila + 1)
        s.Filas.resize(filasPuestos() + 1);
    // A shift click adds the row and leaves the anchor where it was. A plain click makes the row
    // the anchor and the only selected row.
    if (shift) {
        s.Filas[fila] = fila;
        RepintarFila(fila);
    } else {
        s.Filas[0] = fila;
        s.Filas[fila] = fila;
        RepintarFila(fila);
        for (int f = 1; f < s.Filas.size(); ++f)
            if (f != fila && s.Filas[f] != 0) {
                s.Filas[f] = 0;
                RepintarFila(f);
            }
    }
    HabilitarAccionesPuestos();
    return true;
}

int RejillaPuestos::EntrarRejilla()
{
    // Returns the row that should take focus: the anchor if there is one, or row 1 after selecting
    // it. Returns 0 when the view has no stations.
    if (mapa_.empty())
        return 0;
    const int a = ancla();
    if (a > 0)
        return a;
    SeleccionarFila(1, false);
    return 1;
}

void RejillaPuestos::LimpiarSelecciones()
{
    // Clears every view's selection, anchors included, and keeps the sizes of the Filas lists.
    for (auto it = listaFilas_.begin(); it != listaFilas_.end(); ++it)
        it.value().Filas.fill(0);
    if (!mapa_.empty())
        emit dataChanged(index(0, 0), index(filasModelo_ - 1, NumColumnasRejilla - 1));
    HabilitarAccionesPuestos();
}

HechosSeleccion RejillaPuestos::hechos() const
{
    HechosSeleccion h;
    int n = 0;
    for (TTareaCliente *t : puestosSeleccionados()) {
        h.anadir(*t);
        ++n;
    }
    // S and One count only the selected rows that still resolve to a station. Rows looks at the
    // view's station rows, not at the selection.
    h.S = n > 0;
    h.One = n == 1;
    h.Rows = !mapa_.empty();
    return h;
}

std::vector<const TTareaCliente *> RejillaPuestos::puestosDeGrupo(const QString &grupo) const
{
    std::vector<const TTareaCliente *> r;
    for (int i = 0; i < puestos_.count(); ++i)
        if (grupo.isEmpty() || puestos_.at(i)->Grupo == grupo)
            r.push_back(puestos_.at(i));
    return r;
}

Detalle RejillaPuestos::detalleActual() const
{
    const TextoClave tr = [this](const QString &k) { return texto(k); };
    const std::vector<int> f = filasSeleccionadas();
    // Exactly one selected row shows the anchor station's detail. If the anchor does not resolve,
    // for example after a shift click with no anchor set, the group summary is shown instead.
    if (f.size() == 1) {
        if (const TTareaCliente *t = puestoAncla()) {
            // The root-node form applies at view 0 or when the view's group has no name. Otherwise
            // the header is empty and gets "Grupo " plus the group name.
            Detalle d = DetallePuesto(*t, vista_ == 0 || nombreGrupoVista().isEmpty(), tr);
            if (d.cabecera.isEmpty())
                d.cabecera = texto(QStringLiteral("str_6")) + nombreGrupoVista();
            return d;
        }
    }
    const QString g = nombreGrupoVista();
    return DetalleResumen(puestosDeGrupo(g), g, tr);
}

// --- StationGrid ----------------------------------------------------------------------------------

void RejillaPuestos::RepintarFila(int fila)
{
    // Nothing is repainted while the grid is hidden. Grid row f is model row f - 1.
    if (!visible_ || fila < 1 || fila > filasModelo_)
        return;
    emit dataChanged(index(fila - 1, 0), index(fila - 1, NumColumnasRejilla - 1));
}

void RejillaPuestos::RepintarCelda(int fila, int columna)
{
    if (!visible_ || fila < 1 || fila > filasModelo_ || columna < 0 || columna >= NumColumnasRejilla)
        return;
    const QModelIndex i = index(fila - 1, columna);
    emit dataChanged(i, i);
}

bool RejillaPuestos::PuestoSeleccionado(int fila)
{
    // A hidden grid reports no selection.
    return visible_ && filaSeleccionada(fila);
}

// --- Cells ----------------------------------------------------------------------------------------

int RejillaPuestos::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : filasModelo_;
}

int RejillaPuestos::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : NumColumnasRejilla;
}

// States that carry a user session, whose Cuenta and time the grid shows.
static bool muestraUsuario(StationState e)
{
    return e == StationState::Contador || e == StationState::Prepago || e == StationState::Administrador
           || e == StationState::Detenido || e == StationState::Pausado;
}

QString RejillaPuestos::textoCelda(const TTareaCliente &t, int columna) const
{
    switch (columna) {
    // Zero-padded to two digits: station 7 shows "07", and station 123 shows "123".
    case ColEquipo: return QStringLiteral("%1").arg(t.NPuesto, 2, 10, QLatin1Char('0'));
    case ColUsuario: return muestraUsuario(t.Estado) ? t.Cuenta : QString();
    case ColTiempo:
        if (!muestraUsuario(t.Estado))
            return {};
        // Administrador mode entered from Libre or UsoLibre has no session time to show.
        if (t.Estado == StationState::Administrador
            && (t.EstadoAnterior == StationState::Libre || t.EstadoAnterior == StationState::UsoLibre))
            return {};
        return FormatoHMS(t.Tiempo / 1000);
    case ColImporte: {
        // A station out of session shows what it still owes.
        const Money m = !t.enSesion() && t.PorCobrar > Money() ? t.PorCobrar
                        : t.Cuenta.isEmpty()                  ? t.Coste
                                                              : t.Pagado - t.Coste;
        return m.raw() == 0 ? QString() : m.toCurrencyString();
    }
    // With no current ticket, the ticket still owed is shown.
    case ColTicket: return t.Ticket.isEmpty() ? t.TicketPorCobrar : t.Ticket;
    default: return {};
    }
}

int RejillaPuestos::iconoCelda(const TTareaCliente &t, int columna)
{
    switch (columna) {
    case ColEquipo:
        // Returns -1 where no icon applies, which is also what data returns for rows with no
        // station.
        return t.Estado == StationState::UsoLibre || t.EstadoAnterior == StationState::UsoLibre ? 7 : -1;
    case ColEnLinea: return t.Desconectado() ? 1 : 0;
    case ColEstado:
        switch (t.Estado) {
        case StationState::Desactivado: return 2;
        case StationState::Administrador: return 3;
        case StationState::Libre: return 4;
        case StationState::Contador:
        case StationState::Prepago:
        case StationState::Pausado: return 5;
        case StationState::Detenido: return 6;
        default: return -1;
        }
    case ColTiempo:
        if (!muestraUsuario(t.Estado))
            return -1;
        // The alarm icon takes precedence over the Prepago icon, which a station also keeps when
        // Prepago was its previous state.
        if (t.Alarma)
            return 9;
        if (t.Estado == StationState::Prepago || t.EstadoAnterior == StationState::Prepago)
            return 10;
        return -1;
    default: return -1;
    }
}

QVariant RejillaPuestos::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const int fila = index.row() + 1;
    // A hidden grid, or a row past the stations, has no station. Its cells are empty, but the
    // alignment and the bold ColEquipo font still apply.
    const TTareaCliente *t = visible_ ? puestoDeFila(fila) : nullptr;
    switch (role) {
    case RolTienePuesto: return t != nullptr;
    case RolSeleccionada: return t != nullptr && filaSeleccionada(fila);
    case Qt::DisplayRole: return t ? textoCelda(*t, index.column()) : QString();
    case RolIcono: return t ? iconoCelda(*t, index.column()) : -1;
    case RolNegrita: return index.column() == ColEquipo;
    case RolIconoIzquierda: return index.column() == ColEquipo || index.column() == ColTiempo;
    case Qt::TextAlignmentRole: return int(Qt::AlignCenter);
    case Qt::FontRole:
        if (index.column() == ColEquipo) {
            QFont f;
            f.setBold(true);
            return f;
        }
        return {};
    default: return {};
    }
}

QVariant RejillaPuestos::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const char *const claves[NumColumnasRejilla] = {"Equipo", "EnLinea", "Estado", "Usuario",
                                                            "Tiempo", "Importe", "Ticket"};
    // Only horizontal sections 0..NumColumnasRejilla-1 have headers.
    if (orientation != Qt::Horizontal || section < 0 || section >= NumColumnasRejilla)
        return {};
    if (role == Qt::DisplayRole)
        return texto(QString::fromLatin1(claves[section]));
    // UserRole gives the column's sort mark (-1, 0 or 1) for the header to draw.
    if (role == Qt::UserRole)
        return marcas_[section];
    return {};
}

} // namespace orv
