/*
 * Ties the station grid model, the grid view, the action panel and the two navigation trees into
 * the console's station views. The constructor creates the RejillaPuestos model and the
 * AccionesPuestos helper over the subsystems' station list, builds the widgets and registers
 * itself as the views. The start hooks run in sequence: buildNavigation creates the tree roots and
 * restores header widths and sort marks, enableStationViews hands the model to the station list
 * and sets habilitado_, which the navigation handlers require, and disableStationViews saves
 * widths and detaches it. Panel actions arrive in ejecutar, and most go through accionTeclado: an
 * optional rights check, collecting the selection, the keypad callback, then a refresh of actions
 * and detail.
 */
#include "console/grid/ui/GridConsole.h"
#include "console/layout/ui/CuerpoPanel.h"
#include "console/grid/ui/AccionesPanel.h"
#include "shared/rights/Derechos.h"
#include "console/app/PuestosSubsystems.h"
#include "console/grid/ui/RejillaVista.h"
#include "console/grid/ui/TFrmIntercPuestos.h"
#include "console/grid/ui/TFrmVol.h"
#include "console/admin/ui/TFrmWol.h"
#include "shared/icons/IconLibrary.h"
#include "platform/IniFile.h"
#include "platform/MessageBox.h"
#include "platform/ProgramPaths.h"
#include "platform/Translator.h"
#include <QSqlRecord>
#include "shared/db/Database.h"
#include <QApplication>
#include <QDropEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include "shared/db/MensajesBD.h"

namespace orv {

namespace {

// Station action numbers of the rights table (comprobar_permiso_acciones).
constexpr int DerechoDetener = 5;
constexpr int DerechoAdmin = 4;
constexpr int DerechoApagarTodos = 7;
constexpr int DerechoDesactivar = 8;
constexpr int DerechoActivar = 9;

// UserRole ids of the two extra supervision roots; JvNavegacionTreeView1Change tests for them
// before treating an id as a group (0 being all stations).
constexpr int RaizMovCuentas = -1;
constexpr int RaizMovPuestos = -2;

} // namespace

GridConsole::GridConsole(QWidget *window, PuestosSubsystems &subs, Entorno entorno)
    : QObject(window), window_(window), subs_(subs), env_(std::move(entorno))
{
    rejilla_ = std::make_unique<RejillaPuestos>(subs_.puestos());
    rejilla_->setTraductor([this](const QString &k) { return tr(k); });
    acciones_ = std::make_unique<AccionesPuestos>(subs_.puestos(), rejilla_.get());

    construirNavegacion(window);
    construirContenido(window);
    construirAcciones(window);
    subs_.setVistas(this);
}

GridConsole::~GridConsole()
{
    if (subs_.vistas() == this)
        subs_.setVistas(nullptr);
    // Detaches the model from the station list only if it is still the grid installed there.
    if (&subs_.puestos().grid() == rejilla_.get())
        subs_.puestos().setGrid(nullptr);
}

QString GridConsole::tr(const QString &key) const
{
    // Falls back to the built-in Spanish text both with no language loaded and as the default for
    // a key the language lacks.
    return env_.lenguaje ? env_.lenguaje->str(key, TextoPorDefecto(key)) : TextoPorDefecto(key);
}

// --- Views ----------------------------------------------------------------------------------------

void GridConsole::CargarGrupos()
{
    QList<GrupoPuestos> g;
    // The database comes from the environment's callback when given, else from the station model;
    // with neither, an empty group list is applied and both trees lose their group items.
    if (Database *db = env_.database ? env_.database() : subs_.puestos().database()) {
        Query q = db->query(QStringLiteral("SELECT ID, Nombre FROM Grupos ORDER BY ID"));
        q.exec();
        while (q.next())
            g.append({q.value(0).toInt(), q.value(1).toString()});
    }
    setGrupos(g);
}

void GridConsole::setGrupos(const QList<GrupoPuestos> &grupos)
{
    rejilla_->setGrupos(grupos);
    const IconLists *ic = env_.iconos;
    auto icono = [ic](int n) { return ic ? QIcon(IconLists::at(ic->panelSmall, n)) : QIcon(); };
    // Rebuilds the group children under the first root of a tree with its signals blocked, so no
    // change handler runs mid-rebuild.
    auto rellenar = [&](QTreeWidget *t, int imagen) {
        if (!t || t->topLevelItemCount() == 0)
            return;
        QTreeWidgetItem *raiz = t->topLevelItem(0);
        const QSignalBlocker b(t);
        // The previously current group is remembered by id and re-selected if it still exists;
        // otherwise the root is selected when nothing is current or the current item is under the
        // groups root, while an item under another root is kept.
        const int actual = t->currentItem() ? t->currentItem()->data(0, Qt::UserRole).toInt() : 0;
        qDeleteAll(raiz->takeChildren());
        QTreeWidgetItem *sel = nullptr;
        for (const GrupoPuestos &gr : grupos) {
            auto *it = new QTreeWidgetItem(raiz, QStringList(gr.nombre));
            it->setIcon(0, icono(imagen));
            it->setData(0, Qt::UserRole, gr.id);
            if (gr.id == actual)
                sel = it;
        }
        raiz->setExpanded(true);
        if (sel)
            t->setCurrentItem(sel);
        else if (!t->currentItem() || t->currentItem()->parent() == raiz)
            t->setCurrentItem(raiz);
    };
    rellenar(tree0_, 20);
    rellenar(tree1_, 13);
}

void GridConsole::mostrarPanelRejilla(bool rejilla)
{
    panelLista_->setVisible(!rejilla);
    panelRejilla_->setVisible(rejilla);
    // Also tells the model whether the grid is shown, which gates its repaint and selection
    // answers.
    rejilla_->setVisible(rejilla);
    // The station bars belong to the grid: over a list (whose own bars sit below) or the stations
    // page they would stand empty at the top of the action panel.
    panel_->setVisible(rejilla);
}

void GridConsole::MostrarPuestos()
{
    if (contenidoHeader_)
        contenidoHeader_->setText(tr(QStringLiteral("Puestos")));
    rejilla_->MostrarPuestos();
}

void GridConsole::HabilitarAccionesPuestos()
{
    // Skipped when the list panel stands instead of the grid; isVisibleTo the parent is used so
    // the answer holds while the window itself is hidden.
    if (!panelRejilla_->isVisibleTo(panelRejilla_->parentWidget()) && panelLista_->isVisibleTo(panelLista_->parentWidget()))
        return;
    panel_->mostrar(CalcularAccionesVisibles(rejilla_->hechos()));
    MostrarDetalle();
}

void GridConsole::MostrarDetalle()
{
    const Detalle d = rejilla_->detalleActual();
    if (!d.cabecera.isEmpty())
        detCab_->setText(d.cabecera);
    detTexto_->setText(d.texto);
}

void GridConsole::MostrarDetalle(int tipo, bool porIp)
{
    const IconLists *ic = env_.iconos;
    switch (tipo) {
    // Kind 0 hides the list detail; kind 2 counts stations of the group selected in tree0_, where
    // the root (no parent) leaves the group empty and counts all: with "Sala A" selected and 3 of
    // 10 stations in it, n is 3. Kinds other than 0, 2 and 3 fall to the grid's own detail.
    case 0: detLista_->hide(); break;
    case 2: {
        QString grupo;
        if (QTreeWidgetItem *it = tree0_->currentItem(); it && it->parent())
            grupo = it->text(0);
        int n = 0;
        for (int i = 0; i < subs_.puestos().count(); ++i)
            if (grupo.isEmpty() || subs_.puestos().at(i)->Grupo == grupo)
                ++n;
        const DetalleLista d = DetalleListaPuestos(porIp, grupo, n, [this](const QString &k) { return tr(k); });
        if (ic)
            detListaImagen_->setPixmap(IconLists::at(ic->contenido, 2));
        QFont f = detLabel1_->font();
        f.setBold(false);
        detLabel1_->setFont(f);
        detLabel1_->setText(d.label1);
        detLabel2_->setText(d.label2);
        detLabel2_->show();
        detLista_->show();
        break;
    }
    case 3: {
        if (ic)
            detListaImagen_->setPixmap(IconLists::at(ic->contenido, 3));
        QFont f = detLabel1_->font();
        f.setBold(true);
        detLabel1_->setFont(f);
        // Kind 3 shows the restart notice in bold, hides the second label and also reports the
        // notice key to the status bar.
        detLabel1_->setText(tr(QStringLiteral("DetReiniciar")));
        detLabel2_->hide();
        detLista_->show();
        if (env_.barraEstado)
            env_.barraEstado(QStringLiteral("DetReiniciar"), 0);
        break;
    }
    default: MostrarDetalle(); break;
    }
}

bool GridConsole::SoltarPuestoEnGrupo(int npuesto, QTreeWidgetItem *nodo)
{
    if (!nodo)
        return false;
    Database *db = env_.database ? env_.database() : subs_.puestos().database();
    if (!db)
        return false;
    try {
        // Returns false when no group is assigned; a database error is shown to the operator and
        // also returns false.
        if (!AsignarGrupoPuesto(*db, subs_.puestos(), npuesto, nodo->data(0, Qt::UserRole).toInt()))
            return false;
    } catch (const DbError &e) {
        MessageBox::error(window_, mensajeBD(e), tr(QStringLiteral("Atencion")));
        return false;
    }
    // The dropped-on node becomes current, and the grid is refilled only when it is the shown
    // panel.
    tree0_->setCurrentItem(nodo);
    if (rejilla_->visible())
        MostrarPuestos();
    return true;
}

bool GridConsole::eventFilter(QObject *o, QEvent *e)
{
    // Only events of tree0_'s viewport are handled here; everything else goes to the base filter.
    if (o != tree0_->viewport())
        return QObject::eventFilter(o, e);
    // Only the stations list may be dropped; its selected item's caption is the station number.
    auto desdeLista = [](const QDropEvent *d) {
        const QObject *src = d->source();
        return src && (src->objectName() == QLatin1String("JvContenidoListView")
                       || (src->parent() && src->parent()->objectName() == QLatin1String("JvContenidoListView")));
    };
    if (e->type() == QEvent::DragEnter || e->type() == QEvent::DragMove) {
        auto *d = static_cast<QDropEvent *>(e);
        // Drags are accepted only from the stations list and over a tree item, and every drag
        // enter or move on the viewport is consumed.
        if (desdeLista(d) && tree0_->itemAt(d->position().toPoint())) {
            d->acceptProposedAction();
        } else {
            d->ignore();
        }
        return true;
    }
    if (e->type() == QEvent::Drop) {
        auto *d = static_cast<QDropEvent *>(e);
        if (!desdeLista(d))
            return true;
        const QObject *src = d->source();
        if (src->objectName() != QLatin1String("JvContenidoListView"))
            src = src->parent();
        QString texto;
        if (auto *lista = qobject_cast<const QAbstractItemView *>(src))
            texto = lista->currentIndex().data().toString();
        bool ok = false;
        // A caption that is not a whole number leaves ok false, so the drop is not accepted and no
        // group is assigned.
        const int n = texto.trimmed().toInt(&ok);
        if (ok && SoltarPuestoEnGrupo(n, tree0_->itemAt(d->position().toPoint())))
            d->acceptProposedAction();
        return true;
    }
    return QObject::eventFilter(o, e);
}

void GridConsole::seleccionarNodoSupervision(int idGrupo)
{
    if (!tree1_ || tree1_->topLevelItemCount() == 0)
        return;
    QTreeWidgetItem *raiz = tree1_->topLevelItem(0);
    QTreeWidgetItem *sel = raiz;
    // Chooses the child with the given id, the last one if several match, else the root.
    for (int i = 0; i < raiz->childCount(); ++i)
        if (raiz->child(i)->data(0, Qt::UserRole).toInt() == idGrupo)
            sel = raiz->child(i);
    // setCurrentItem on the item already current emits no change, so the handler is called
    // directly to refresh the view.
    if (tree1_->currentItem() == sel)
        JvNavegacionTreeView1Change(sel);
    else
        tree1_->setCurrentItem(sel);
}

void GridConsole::JvNavegacionTreeView1Change(QTreeWidgetItem *item)
{
    // Ignored until enableStationViews has run, and after disableStationViews.
    if (!item || !habilitado_)
        return;
    const int id = item->data(0, Qt::UserRole).toInt();
    // The two movement roots show the list panel, empty the action bars and ask the list callback
    // for kind 1 (accounts) or 2 (stations).
    if (id == RaizMovCuentas || id == RaizMovPuestos) {
        mostrarPanelRejilla(false);
        if (contenidoHeader_)
            contenidoHeader_->setText(item->text(0));
        panel_->mostrar({});
        if (listaSupervision_)
            listaSupervision_(id == RaizMovCuentas ? 1 : 2);
        return;
    }
    mostrarPanelRejilla(true);
    // A group item sets the model's view by its id, then re-sorts, refills and refreshes the
    // actions and detail.
    rejilla_->setVista(id);
    MostrarPuestos();
    HabilitarAccionesPuestos();
}

void GridConsole::JvNavegacionChange(int pagina)
{
    // Leaving the supervision page from the grid keeps the grid's widths for the next run.
    if (habilitado_ && pagina == 0 && paginas_ && paginas_->currentIndex() == 1 && panelRejilla_->isVisible())
        guardarAnchosRejilla();
    if (paginas_)
        paginas_->setCurrentIndex(pagina == 0 ? 0 : 1);
    // Groups made or renamed meanwhile (by this console's editor or by another console) appear.
    if (habilitado_)
        CargarGrupos();
    if (pagina == 0) {
        mostrarPanelRejilla(false);
        if (contenidoHeader_)
            contenidoHeader_->setText(tr(QStringLiteral("Equipos")));
        panel_->mostrar({});
        // The root is selected with signals blocked, so the list callback below is the only
        // refresh; -1 is passed to it.
        if (tree0_ && tree0_->topLevelItemCount() > 0) {
            const QSignalBlocker b(tree0_);
            tree0_->setCurrentItem(tree0_->topLevelItem(0));
        }
        if (listaPuestos_)
            listaPuestos_(-1);
    } else if (tree1_ && tree1_->topLevelItemCount() > 0) {
        // Signals are blocked here too, so the handler is called explicitly to refill the grid
        // from the root.
        const QSignalBlocker b(tree1_);
        tree1_->setCurrentItem(tree1_->topLevelItem(0));
        JvNavegacionTreeView1Change(tree1_->topLevelItem(0));
    }
}

// --- Start sequence hooks -------------------------------------------------------------------------

void GridConsole::prepareGrid()
{
    if (env_.alturaFila)
        vista_->setAlturaFila(env_.alturaFila());
}

void GridConsole::buildNavigation()
{
    // The language may have changed since the window was made (the options row's language).
    panel_->setTextos([this](const QString &k) { return tr(k); });
    if (enlaceCrearGrupo_)
        enlaceCrearGrupo_->setText(tr(QStringLiteral("CrearGrupoEnlace")));
    // Makes attached views re-read the header captions, which are translated through tr.
    emit rejilla_->headerDataChanged(Qt::Horizontal, 0, NumColumnasRejilla - 1);
    const IconLists *ic = env_.iconos;
    auto icono = [ic](int n) { return ic ? QIcon(IconLists::at(ic->panelSmall, n)) : QIcon(); };
    // The roots are made only once; a later call leaves existing roots and their current item
    // alone.
    if (tree0_->topLevelItemCount() == 0) {
        auto *r = new QTreeWidgetItem(tree0_, QStringList(tr(QStringLiteral("TodosLosGrupos"))));
        r->setIcon(0, icono(19));
        r->setData(0, Qt::UserRole, 0);
    }
    if (tree1_->topLevelItemCount() == 0) {
        const QSignalBlocker b(tree1_);
        auto *r0 = new QTreeWidgetItem(tree1_, QStringList(tr(QStringLiteral("TodosLosGrupos"))));
        r0->setIcon(0, icono(12));
        r0->setData(0, Qt::UserRole, 0);
        auto *r1 = new QTreeWidgetItem(tree1_, QStringList(tr(QStringLiteral("MovCuentas"))));
        r1->setIcon(0, icono(14));
        r1->setData(0, Qt::UserRole, RaizMovCuentas);
        auto *r2 = new QTreeWidgetItem(tree1_, QStringList(tr(QStringLiteral("MovPuestos"))));
        r2->setIcon(0, icono(21));
        r2->setData(0, Qt::UserRole, RaizMovPuestos);
        // Signals are blocked while making the supervision roots, so selecting the first root does
        // not run the handler yet.
        tree1_->setCurrentItem(r0);
    }
    CargarGrupos();
    if (paginas_)
        paginas_->setCurrentIndex(1);
    // The header's widths and sort mark as the last run left them.
    const IniFile ini(ProgramPaths::configIni());
    if (ini.hasSection(SeccionCabeceraRejilla())) {
        const AnchosColumnas a = LeerAnchosColumnas(ini, SeccionCabeceraRejilla(), NumColumnasRejilla);
        for (int c = 0; c < NumColumnasRejilla; ++c) {
            // A stored width of 0 or less leaves the column's current width; every column's mark
            // is applied regardless.
            if (a.anchos[c] > 0)
                vista_->setColumnWidth(c, a.anchos[c]);
            rejilla_->setMarca(c, a.marcas[c]);
        }
    }
}

void GridConsole::enableStationViews()
{
    // From here the station list repaints and queries selection through this model, and the
    // navigation handlers are allowed to act.
    subs_.puestos().setGrid(rejilla_.get());
    habilitado_ = true;
    detTexto_->setVisible(true);
}

void GridConsole::selectFirstViews()
{
    if (tree1_->topLevelItemCount() > 0) {
        const QSignalBlocker b(tree1_);
        tree1_->setCurrentItem(tree1_->topLevelItem(0));
    }
    // Runs the handler for the supervision tree's first root even if it was already current.
    JvNavegacionTreeView1Change(tree1_->currentItem());
}

void GridConsole::showNavigationPage(int page)
{
    JvNavegacionChange(page);
}

void GridConsole::guardarAnchosRejilla()
{
    AnchosColumnas a;
    for (int c = 0; c < NumColumnasRejilla; ++c) {
        a.anchos << vista_->anchoQuerido(c);
        a.marcas << rejilla_->marca(c);
    }
    IniFile ini(ProgramPaths::configIni());
    GuardarAnchosColumnas(ini, SeccionCabeceraRejilla(), a);
}

void GridConsole::disableStationViews()
{
    // Widths are written only if the views had been enabled, so disabling twice writes once.
    if (habilitado_)
        guardarAnchosRejilla();
    habilitado_ = false;
    if (&subs_.puestos().grid() == rejilla_.get())
        subs_.puestos().setGrid(nullptr);
}

bool GridConsole::keyboardHook(int key, Qt::KeyboardModifiers modifiers, bool press)
{
    // Acts only on key presses while the console window is active.
    if (!press || !window_ || !window_->isActiveWindow())
        return false;
    QWidget *f = QApplication::focusWidget();
    // Up, Down, Return and Enter go to the action panel whenever the focus is on it or inside it.
    const bool enPanel = f && (f == panel_ || panel_->isAncestorOf(f));
    if (enPanel && (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Return || key == Qt::Key_Enter))
        return panel_->tecla(key);
    if (key == Qt::Key_Tab && !(modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier))) {
        // Navigation tree (and the new-group link under the groups) -> content -> action panel ->
        // message list -> print-job tree -> accounts grid -> navigation tree, skipping hidden
        // panels and those floating in their own windows.
        QTreeWidget *arbol = paginas_ && paginas_->currentIndex() == 0 ? tree0_ : tree1_;
        QWidget *contenido = panelRejilla_->isVisible() ? static_cast<QWidget *>(vista_)
                                                        : panelLista_->findChild<QWidget *>(QStringLiteral("JvContenidoListView"));
        const auto hijo = [this](const char *nombre) { return window_->findChild<QWidget *>(QLatin1String(nombre)); };
        QList<QWidget *> ciclo;
        QWidget *enlace = arbol == tree0_ ? enlaceCrearGrupo_ : nullptr;
        // Members that are null, hidden or floating in another window are left out of the cycle;
        // the link is included only on the groups page.
        for (QWidget *w : {static_cast<QWidget *>(arbol), enlace, contenido, static_cast<QWidget *>(panel_),
                           hijo("JvListViewMensajes"), hijo("JvMonitorTreeView"), hijo("JvContenidoDBGridCuentas")})
            if (w && w->isVisible() && w->window() == window_)
                ciclo.append(w);
        if (ciclo.isEmpty())
            return false;
        int i = -1;
        for (int k = 0; k < ciclo.size(); ++k)
            if (f && (f == ciclo[k] || ciclo[k]->isAncestorOf(f)))
                i = k;
        // With the focus outside every member, Tab is not handled here and keeps its normal
        // behaviour.
        if (i < 0)
            return false;
        QWidget *sig = ciclo[(i + 1) % ciclo.size()];
        // Entering the action panel always focuses its first bar's header.
        if (sig == panel_)
            panel_->entrar();
        else
            sig->setFocus(Qt::TabFocusReason);
        return true;
    }
    return false;
}

// --- Actions --------------------------------------------------------------------------------------

bool GridConsole::permiso(int accion)
{
    // A permission callback, when set, decides alone; without one and without a database the
    // action is refused.
    if (permiso_)
        return permiso_(accion);
    Database *db = env_.database ? env_.database() : subs_.puestos().database();
    if (!db)
        return false;
    try {
        // A Derechos checker is built for each check, with an empty operator name when no operator
        // callback is given; a database error is shown and refuses the action.
        Derechos d(*db, env_.operador ? env_.operador : std::function<QString()>([] { return QString(); }),
                   env_.lenguaje);
        d.setParentWindow(window_);
        return d.comprobar_permiso_acciones(accion);
    } catch (const DbError &e) {
        MessageBox::error(window_, mensajeBD(e), tr(QStringLiteral("Atencion")));
        return false;
    }
}

void GridConsole::ejecutar(AccionPuesto a)
{
    using A = AccionPuesto;
    switch (a) {
    case A::AbrirPuesto: AbrirPuestoClick(); break;
    case A::CerrarPuesto: CerrarPuestoClick(); break;
    case A::IncrementarPrepago: IncrementarPrepagoClick(); break;
    case A::IntercambiarPuestos: IntercambiarPuestosClick(); break;
    case A::DetenerContador: DetenerContadorClick(); break;
    case A::ReanudarContador: ReanudarContadorClick(); break;
    case A::IniciarConversacion: IniciarConversacionClick(); break;
    case A::Anotarticket:
        // Both ticket actions go to one callback, true to note a ticket and false to remove it.
        if (ticket_)
            ticket_(true);
        break;
    case A::Quitarticket:
        if (ticket_)
            ticket_(false);
        break;
    case A::AbrirAdministrador: AbrirAdministradorClick(); break;
    case A::CerrarAdministrador: CerrarAdministradorClick(); break;
    case A::VolumenAudio: VolumenAudioClick(); break;
    case A::EncenderEquipo: EncenderEquipoClick(); break;
    case A::ApagarEquipo: ApagarEquipoClick(); break;
    case A::DesactivarPuesto: DesactivarPuestoClick(); break;
    case A::ActivarPuesto: ActivarPuestoClick(); break;
    case A::EncenderEquipos: EncenderEquiposClick(); break;
    case A::ApagarEquipos: ApagarEquiposClick(); break;
    }
}

void GridConsole::accionTeclado(AccionTeclado accion, int derecho)
{
    // A right of -1 means the action needs no rights check.
    if (derecho >= 0 && !permiso(derecho))
        return;
    PeticionTeclado p;
    p.accion = accion;
    // Switching off all computers takes no selection; every other action collects the selected
    // stations for its kind.
    if (accion != AccionTeclado::ApagarTodos)
        p.lista = acciones_->RecogerSeleccion(accion);
    if (abrirTeclado(p))
        HabilitarAccionesPuestos();
}

bool GridConsole::abrirTeclado(PeticionTeclado &p)
{
    // An empty list for any action but ApagarTodos sets error 5 unless an error is already set;
    // the keypad callback still gets the request, and with no callback the result is false.
    if (p.error == 0 && p.accion != AccionTeclado::ApagarTodos && p.lista.isEmpty())
        p.error = 5;
    return teclado_ && teclado_(p);
}

void GridConsole::AbrirPuestoClick() { accionTeclado(AccionTeclado::Abrir, -1); }
void GridConsole::CerrarPuestoClick() { accionTeclado(AccionTeclado::Cerrar, -1); }
void GridConsole::DetenerContadorClick() { accionTeclado(AccionTeclado::Detener, DerechoDetener); }
void GridConsole::ReanudarContadorClick() { accionTeclado(AccionTeclado::Reanudar, -1); }
void GridConsole::AbrirAdministradorClick() { accionTeclado(AccionTeclado::Admin, DerechoAdmin); }
void GridConsole::CerrarAdministradorClick() { accionTeclado(AccionTeclado::FinAdmin, -1); }
void GridConsole::ApagarEquipoClick() { accionTeclado(AccionTeclado::Apagar, -1); }
void GridConsole::ApagarEquiposClick() { accionTeclado(AccionTeclado::ApagarTodos, DerechoApagarTodos); }
void GridConsole::DesactivarPuestoClick() { accionTeclado(AccionTeclado::Desactivar, DerechoDesactivar); }
void GridConsole::ActivarPuestoClick() { accionTeclado(AccionTeclado::Activar, DerechoActivar); }

void GridConsole::IncrementarPrepagoClick()
{
    // A selected station with a login tops up that account (or code) instead.
    for (TTareaCliente *t : rejilla_->puestosSeleccionados())
        if (!t->Cuenta.isEmpty()) {
            if (recarga_)
                recarga_(*t);
            return;
        }
    PeticionTeclado p;
    p.accion = AccionTeclado::Incrementar;
    p.lista = acciones_->RecogerSeleccion(AccionTeclado::Incrementar);
    // The increment check supplies the request's error, tariff name and band flag before the
    // keypad opens.
    const IncrementoPrepago inc = acciones_->ComprobarIncremento(p.lista);
    p.error = inc.error;
    p.nombreTarifa = inc.nombreTarifa;
    p.porFranja = inc.porFranja;
    if (abrirTeclado(p))
        HabilitarAccionesPuestos();
}

void GridConsole::IntercambiarPuestosClick()
{
    const TTareaCliente *t = rejilla_->primerSeleccionado();
    if (!t)
        return;
    // The first selected station is the origin; with no possible destination an error box is shown
    // and no dialog opens.
    const int origen = t->NPuesto;
    const QList<int> destinos = acciones_->DestinosIntercambio(origen);
    if (destinos.isEmpty()) {
        MessageBox::show(window_, tr(QStringLiteral("NoPuestos")), tr(QStringLiteral("Atencion")),
                         MessageBox::Icon::Error);
        return;
    }
    // Language 1 is used when no language is loaded, here and in the other dialogs.
    TFrmIntercPuestos dlg(env_.lenguaje ? env_.lenguaje->language() : 1, origen, destinos, window_);
    // Sessions are swapped only when the dialog is accepted with a destination of 0 or more.
    if (dlg.exec() == QDialog::Accepted && dlg.destino() >= 0) {
        acciones_->IntercambiarSesiones(origen, dlg.destino());
        HabilitarAccionesPuestos();
    }
}

void GridConsole::IniciarConversacionClick()
{
    // A conversation is started for each selected station except deactivated ones.
    for (TTareaCliente *t : rejilla_->puestosSeleccionados())
        if (t->Estado != StationState::Desactivado && conversacion_)
            conversacion_(t->NPuesto);
}

void GridConsole::VolumenAudioClick()
{
    const TTareaCliente *t = rejilla_->primerSeleccionado();
    if (!t)
        return;
    // The dialog starts at the first selected station's volume, and each applied value goes to
    // FijarVolumen.
    TFrmVol dlg(env_.lenguaje ? env_.lenguaje->language() : 1, window_);
    dlg.setValor(t->Volumen);
    dlg.setAplicar([this](int v) { acciones_->FijarVolumen(v); });
    dlg.exec();
}

void GridConsole::abrirWol(int npuesto)
{
    // A positive number wakes one station and first requires DestinosWol to find it; 0 opens the
    // dialog for the whole current view.
    if (npuesto > 0) {
        // A station without its PUESTOS row has nothing to wake.
        Database *db = env_.database ? env_.database() : subs_.puestos().database();
        try {
            if (!db || DestinosWol(*db, npuesto, 0).isEmpty())
                return;
        } catch (const DbError &e) {
            MessageBox::error(window_, mensajeBD(e), tr(QStringLiteral("Atencion")));
            return;
        }
    }
    TFrmWol dlg(env_.lenguaje ? env_.lenguaje->language() : 1, npuesto > 0, window_);
    const int grupo = rejilla_->vista();
    // Destinations are fetched when the dialog asks, resolving the database again then, with the
    // grid's view captured at opening.
    dlg.setDestinos([this, npuesto, grupo]() -> QList<DestinoWol> {
        Database *db = env_.database ? env_.database() : subs_.puestos().database();
        return db ? DestinosWol(*db, npuesto, grupo) : QList<DestinoWol>();
    });
    dlg.setEnviar([](const QString &mac, const QString &dir) { return EnviarWOL(mac, dir); });
    dlg.exec();
}

void GridConsole::EncenderEquipoClick()
{
    // Wakes the anchor station, not the first selected one; with no anchor nothing happens.
    if (const TTareaCliente *t = rejilla_->puestoAncla())
        abrirWol(t->NPuesto);
}

void GridConsole::EncenderEquiposClick()
{
    abrirWol(0);
    if (window_)
        window_->update();
}

} // namespace orv
