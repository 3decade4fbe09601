/*
 * Shows one of three lists in the main window's content list view (the day's unaccounted account
 * movements, the day's station tickets, or a group's stations), together with that list's action
 * bars in the action panel and a matching popup menu. GridConsole calls back into it through the
 * three hooks the constructor registers. For movements and tickets, mostrarSupervision saves the
 * previous list's widths, sets tag_, builds the columns, fills rows from a short-lived
 * Supervision, restores the stored widths and sort marks, and rebuilds the bars and popup. tag_ is
 * the shared state that tells every action and enabling rule which list is on screen. Each row
 * keeps its database key in column 0's UserRole.
 */
#include "console/supervision/ui/SupervisionListas.h"
#include "console/admin/Administracion.h"
#include "console/layout/Disposicion.h"
#include "console/layout/ui/ContenidoLista.h"
#include "console/grid/ui/GridConsole.h"
#include "console/admin/ui/MacDialogo.h"
#include "console/app/PuestosSubsystems.h"
#include "console/grid/RejillaPuestos.h"
#include "console/stations/StationModel.h"
#include "console/admin/ui/TFrmNGrupo.h"
#include "console/admin/ui/TFrmNPuestos.h"
#include "console/receipts/ReciboImpresion.h"
#include "shared/rights/Derechos.h"
#include "platform/IniFile.h"
#include "platform/MessageBox.h"
#include "platform/ProgramPaths.h"
#include "platform/Translator.h"
#include "shared/db/Database.h"
#include <QDialog>
#include <algorithm>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include "shared/db/MensajesBD.h"

namespace orv {

// Parented to the window, so the window destroys it. gridVivo_ watches the same grid so the
// destructor can tell whether the grid still exists.
SupervisionListas::SupervisionListas(QWidget *window, GridConsole &grid, PuestosSubsystems &subs, Entorno env)
    : QObject(window), window_(window), grid_(grid), gridVivo_(&grid), subs_(subs), env_(std::move(env))
{
    lista_ = grid_.listaContenido();
    // Without a list from the grid, a hidden list of its own is made, so lista_ is never null for
    // the rest of the class.
    if (!lista_) {
        lista_ = new QTreeWidget(window);
        lista_->setObjectName(QStringLiteral("JvContenidoListView"));
        lista_->hide();
    }
    lista_->setRootIsDecorated(false);
    lista_->setIconSize(QSize(16, 16));
    // Header clicks and sorting follow the content list's rules for the view shown.
    orden_ = new ContenidoLista(lista_);
    // Single selection lets every action work on selectedItems().first().
    lista_->setSelectionMode(QAbstractItemView::SingleSelection);
    lista_->setContextMenuPolicy(Qt::CustomContextMenu);
    popup_ = new QMenu(lista_);
    popup_->setObjectName(QStringLiteral("JvContenidoPopupMenuListas"));
    // The position comes in viewport coordinates, so it is mapped from the viewport to place the
    // menu under the cursor.
    connect(lista_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { popup_->popup(lista_->viewport()->mapToGlobal(p)); });
    // Each selection change re-runs the enabling rules, so bar buttons and popup items track
    // whether a row is selected.
    connect(lista_, &QTreeWidget::itemSelectionChanged, this, &SupervisionListas::Habilitar);
    // Watching the list itself catches Enter, plus the Hide and Show events that drive the panel's
    // visibility.
    lista_->installEventFilter(this);
    // Double clicks are taken on the viewports, so that one on the list's or the tree's empty
    // area is seen too.
    lista_->viewport()->installEventFilter(this);
    // Tree 0's viewport is watched so that double clicks on groups and on the root open the group
    // dialogs.
    if (QTreeWidget *t0 = grid_.arbol(0))
        t0->viewport()->installEventFilter(this);

    // The bars go into the action panel's body, under the station bars (hidden in list views).
    panel_ = new QWidget(window);
    panel_->setObjectName(QStringLiteral("JvAccionesListas"));
    panelLayout_ = new QVBoxLayout(panel_);
    panelLayout_->setContentsMargins(0, 0, 0, 0);
    panelLayout_->setSpacing(2);
    // The panel joins the action body only when that body has a vertical layout; otherwise it
    // stays a hidden child of the window.
    if (QWidget *body = window ? window->findChild<QWidget *>(QStringLiteral("JvAccionesBody")) : nullptr) {
        if (auto *l = qobject_cast<QVBoxLayout *>(body->layout())) {
            panel_->setParent(body);
            l->addWidget(panel_);
        }
    }
    panel_->hide();
    // Hiding the list panel hides these bars and saves the widths; showing it brings the bars
    // back.
    if (QWidget *pl = window ? window->findChild<QWidget *>(QStringLiteral("JvContenidoPanelListView")) : nullptr)
        pl->installEventFilter(this);

    // Root 1 shows the movements, and any other root number shows the station tickets.
    grid_.setListaSupervision([this](int raiz) {
        if (raiz == 1)
            MostrarMovimientos();
        else
            MostrarTicketsPuestos();
    });
    grid_.setListaPuestos([this](int idGrupo) { MostrarListaPuestos(idGrupo); });
    grid_.setCrearGrupo([this] { CrearGrupo(); });
}

// The hooks capture this. They are cleared so that a grid outliving this object never calls into
// freed memory; the QPointer is null when the grid went first.
SupervisionListas::~SupervisionListas()
{
    // Both may belong to the same window, which can free the grid first.
    if (gridVivo_) {
        gridVivo_->setListaSupervision({});
        gridVivo_->setListaPuestos({});
        gridVivo_->setCrearGrupo({});
    }
}

bool SupervisionListas::eventFilter(QObject *o, QEvent *e)
{
    // Enter on the list does what a double click does.
    if (o == lista_ && e->type() == QEvent::KeyPress) {
        // Enter is consumed only in the two station views with a current row. Any other key goes
        // on unhandled.
        const int k = static_cast<QKeyEvent *>(e)->key();
        if ((k == Qt::Key_Return || k == Qt::Key_Enter) && (tag_ == TagPorIp || tag_ == TagPorHost)
            && lista_->currentItem()) {
            EditarPuesto();
            return true;
        }
        return QObject::eventFilter(o, e);
    }
    // Only left-button double clicks are handled; the position is in the watched viewport's
    // coordinates.
    if (e->type() == QEvent::MouseButtonDblClick && static_cast<QMouseEvent *>(e)->button() == Qt::LeftButton) {
        const QPoint p = static_cast<QMouseEvent *>(e)->position().toPoint();
        if (o == lista_->viewport() && (tag_ == TagPorIp || tag_ == TagPorHost)) {
            // On a station its editor; on the empty list a new station.
            if (QTreeWidgetItem *it = lista_->itemAt(p)) {
                lista_->setCurrentItem(it);
                EditarPuesto();
            } else {
                AnadirPuesto();
            }
            return true;
        }
        QTreeWidget *t0 = grid_.arbol(0);
        // A double click on tree 0's empty area is not consumed and falls through to the default
        // handling.
        if (t0 && o == t0->viewport()) {
            // On a group its dialog; on the root the new-group dialog.
            if (QTreeWidgetItem *it = t0->itemAt(p)) {
                t0->setCurrentItem(it);
                // grupoSeleccionado() is 0 on the root, so a double click there opens the
                // new-group dialog instead of the group dialog.
                if (grupoSeleccionado() != 0)
                    RenombrarGrupo();
                else
                    CrearGrupo();
                return true;
            }
        }
    }
    // The list bars are shown with the list panel only.
    if (e->type() == QEvent::Hide) {
        // Any watched object being hidden (the list, a viewport or the list panel) hides the bars
        // and saves the current widths. tag_ 0 means no list has been shown yet, so Show leaves
        // the bars hidden.
        panel_->hide();
        guardarAnchos();
    }
    else if (e->type() == QEvent::Show && tag_ != 0)
        panel_->show();
    return QObject::eventFilter(o, e);
}

// The texts shown when the main window's language file lacks the key.
static QString TextoListas(const QString &key)
{
    // Built once on first use. The keys match the translator's keys, and the values are the
    // Spanish defaults.
    static const QHash<QString, QString> textos{
        {QStringLiteral("selectPuesto"), QStringLiteral("Seleccione un puesto de la lista.")},
        {QStringLiteral("Modificar"), QStringLiteral("El puesto tiene una sesión abierta y no puede modificarse.")},
        {QStringLiteral("Eliminar"), QStringLiteral("El puesto tiene una sesión abierta y no puede eliminarse.")},
        {QStringLiteral("EliminarPuesto"), QStringLiteral("¿Eliminar el puesto")},
        {QStringLiteral("selectgrupo"), QStringLiteral("Seleccione un grupo en el árbol.")},
        {QStringLiteral("BorrarGrupo"), QStringLiteral("¿Eliminar el grupo")},
        {QStringLiteral("Atencion"), QStringLiteral("Atención")},
        {QStringLiteral("atencion"), QStringLiteral("Atención")},
        {QStringLiteral("LVCuenta"), QStringLiteral("Cuenta")},
        {QStringLiteral("LVFecha"), QStringLiteral("Fecha")},
        {QStringLiteral("LVHora"), QStringLiteral("Hora")},
        {QStringLiteral("LVConcepto"), QStringLiteral("Concepto")},
        {QStringLiteral("LVsaldoant"), QStringLiteral("Saldo anterior")},
        {QStringLiteral("LVmovimiento"), QStringLiteral("Movimiento")},
        {QStringLiteral("LVsaldofin"), QStringLiteral("Saldo final")},
        {QStringLiteral("LVEquipo"), QStringLiteral("Equipo")},
        {QStringLiteral("LVTicket"), QStringLiteral("Ticket")},
        {QStringLiteral("LVModo"), QStringLiteral("Modo")},
        {QStringLiteral("LVImporte"), QStringLiteral("Importe")},
        {QStringLiteral("Equipo"), QStringLiteral("Equipo")},
        {QStringLiteral("IP"), QStringLiteral("IP")},
        {QStringLiteral("Host"), QStringLiteral("Host")},
        {QStringLiteral("Tipo"), QStringLiteral("Tipo")},
        {QStringLiteral("Grupo"), QStringLiteral("Grupo")},
        {QStringLiteral("Tipo_puesto1"), QStringLiteral("Uso libre")},
        {QStringLiteral("Tipo_puesto2"), QStringLiteral("Usuario debe identificarse")},
        {QStringLiteral("acciones"), QStringLiteral("Acciones")},
        {QStringLiteral("ordenar"), QStringLiteral("Ordenar")},
        {QStringLiteral("imprimirComp"), QStringLiteral("Imprimir comprobante")},
        {QStringLiteral("guardarsel"), QStringLiteral("Contabilizar seleccionado")},
        {QStringLiteral("guardartodos"), QStringLiteral("Contabilizar todos")},
        {QStringLiteral("ordasc"), QStringLiteral("Orden ascendente")},
        {QStringLiteral("orddes"), QStringLiteral("Orden descendente")},
        {QStringLiteral("accionespuestos"), QStringLiteral("Puestos")},
        {QStringLiteral("accionesgrupos"), QStringLiteral("Grupos")},
        {QStringLiteral("puestosconf"), QStringLiteral("Identificar puestos")},
        {QStringLiteral("add"), QStringLiteral("Añadir")},
        {QStringLiteral("mod"), QStringLiteral("Modificar")},
        {QStringLiteral("erase"), QStringLiteral("Eliminar")},
        {QStringLiteral("HabWOL"), QStringLiteral("Configurar W.O.L.")},
        {QStringLiteral("ordIP"), QStringLiteral("Por dirección IP")},
        {QStringLiteral("ordHost"), QStringLiteral("Por nombre de equipo")},
        {QStringLiteral("addpuesto"), QStringLiteral("Añadir puesto")},
        {QStringLiteral("modpuesto"), QStringLiteral("Modificar puesto")},
        {QStringLiteral("erasepuesto"), QStringLiteral("Eliminar puesto")},
        {QStringLiteral("addgrupo"), QStringLiteral("Añadir grupo")},
        {QStringLiteral("modgrupo"), QStringLiteral("Modificar grupo")},
        {QStringLiteral("erasegrupo"), QStringLiteral("Eliminar grupo")},
    };
    // A key that is in neither source is shown as the key itself.
    return textos.value(key, key);
}

QString SupervisionListas::tr(const QString &key) const
{
    // The translator gets the built-in text as its default, so a missing translation still shows
    // that text.
    return env_.lenguaje ? env_.lenguaje->str(key, TextoListas(key)) : TextoListas(key);
}

void SupervisionListas::avisarError(const DbError &e) const
{
    MessageBox::error(window_, mensajeBD(e), tr(QStringLiteral("Atencion")));
}

Database *SupervisionListas::db() const
{
    // The environment's database hook comes first; the stations subsystem's database is used only
    // without it.
    if (env_.database)
        return env_.database();
    return subs_.puestos().database();
}

void SupervisionListas::columnas(const QStringList &claves, const QList<int> &anchos)
{
    // Clearing removes the old rows before the headers change, so no row keeps columns from
    // another list.
    lista_->clear();
    // A new view is shown in the query's order until its stored mark or a header click sorts it.
    orden_->setMarcas({});
    QStringList cab;
    for (const QString &k : claves)
        cab << tr(k);
    lista_->setColumnCount(int(cab.size()));
    lista_->setHeaderLabels(cab);
    // The stations list hides one of its address columns; another list shows all of its own.
    for (int c = 0; c < lista_->columnCount(); ++c)
        lista_->setColumnHidden(c, false);
    // A first width never cuts the column's title (widths the operator set are read afterwards).
    const QFontMetrics fm = lista_->header()->fontMetrics();
    // Example: a requested 80 with a title 120 pixels wide gives max(80, hint, 136) = 136. Extra
    // entries in anchos beyond the headers are ignored.
    for (int c = 0; c < anchos.size() && c < cab.size(); ++c)
        lista_->setColumnWidth(c, std::max({anchos[c], lista_->header()->sectionSizeHint(c), fm.horizontalAdvance(cab[c]) + 16}));
}

void SupervisionListas::llenar(const QList<FilaSupervision> &filas)
{
    for (const FilaSupervision &f : filas) {
        // The caption fills column 0 and the sub-items follow. UserRole holds the row's key for
        // the actions, and UserRole + 1 holds its picture number.
        auto *it = new QTreeWidgetItem(lista_, QStringList(f.caption) + f.columnas);
        it->setData(0, Qt::UserRole, f.dato);
        it->setData(0, Qt::UserRole + 1, f.imagen);
        it->setIcon(0, iconoFila(f.imagen, false));
    }
}

// Returns an empty icon when there are no icon lists or the picture number gives a null pixmap.
QIcon SupervisionListas::iconoFila(int n, bool puestos) const
{
    const IconLists *ic = env_.iconos;
    if (!ic)
        return {};
    // The content pictures are 32 x 32; the rows show them at the list's 16 x 16.
    const QPixmap p = IconLists::at(puestos ? ic->panelSmall : ic->contenido, n);
    return p.isNull() ? QIcon() : QIcon(p);
}

QAction *SupervisionListas::anadirMenu(const QString &clave, const QString &nombreBoton)
{
    QPushButton *b = boton(nombreBoton);
    // The action clicks the bar button, so the menu item and the button always run the same
    // operation. The object name is what Habilitar and orden match against.
    QAction *a = popup_->addAction(tr(clave), b, &QPushButton::click);
    a->setObjectName(clave);
    if (const IconLists *ic = env_.iconos; ic && b) {
        // The picture number comes from the orvImagen property that barras stored on the button.
        // The disabled variant is added only when that list has one.
        const int n = b->property("orvImagen").toInt();
        QIcon icono(IconLists::at(ic->accionesMenu, n));
        const QPixmap des = IconLists::at(ic->accionesMenuDes, n);
        if (!des.isNull())
            icono.addPixmap(des, QIcon::Disabled);
        a->setIcon(icono);
        a->setIconVisibleInMenu(true);
    }
    return a;
}

static QString seccionAnchos(int tag)
{
    // One ini section per list. Both station views share one section, and an unknown tag gives an
    // empty name, which turns off saving and reading.
    switch (tag) {
    case SupervisionListas::TagMovimientos: return QStringLiteral("JvContenidoListView1");
    case SupervisionListas::TagTickets: return QStringLiteral("JvContenidoListView2");
    case SupervisionListas::TagPorIp:
    case SupervisionListas::TagPorHost: return QStringLiteral("JvContenidoListView0");
    default: return QString();
    }
}

void SupervisionListas::RestablecerAnchos()
{
    // The stations views then widen their kind column again so its longest text fits.
    for (int c = 0; c < lista_->columnCount(); ++c)
        lista_->setColumnWidth(c, AnchoColumnaPredeterminado);
    if (tag_ == TagPorIp || tag_ == TagPorHost)
        tipoEntero();
}

void SupervisionListas::guardarAnchos()
{
    const QString sec = seccionAnchos(tag_);
    // Nothing is written before any list is shown or while the list has no columns.
    if (sec.isEmpty() || lista_->columnCount() == 0)
        return;
    AnchosColumnas a;
    const MarcasOrden marcas = orden_->marcas();
    for (int c = 0; c < lista_->columnCount(); ++c) {
        // A hidden column is stored as width 0; a column without a sort mark is stored as -1.
        a.anchos << (lista_->isColumnHidden(c) ? 0 : lista_->columnWidth(c));
        a.marcas << marcas.value(c, -1);
    }
    IniFile ini(ProgramPaths::configIni());
    GuardarAnchosColumnas(ini, sec, a);
}

void SupervisionListas::leerAnchos()
{
    // The sort rules follow the new tag even when the file has no section for it.
    orden_->setTag(tag_);
    const QString sec = seccionAnchos(tag_);
    const IniFile ini(ProgramPaths::configIni());
    if (sec.isEmpty() || !ini.hasSection(sec))
        return;
    const AnchosColumnas a = LeerAnchosColumnas(ini, sec, lista_->columnCount());
    // A column the file has no width for keeps the list's own (80), not the reader's default; a
    // stored width never cuts the title (it may have been set for a shorter one, in another language).
    const QFontMetrics fm = lista_->header()->fontMetrics();
    // Both the positive width and the key's presence are checked, because the reader fills missing
    // columns with its own default.
    for (int c = 0; c < lista_->columnCount() && c < a.anchos.size(); ++c)
        if (a.anchos[c] > 0 && ini.hasKey(sec, QStringLiteral("Width%1").arg(c)))
            lista_->setColumnWidth(c, std::max(a.anchos[c], fm.horizontalAdvance(lista_->headerItem()->text(c)) + 16));
    // The refilled list is sorted again by its stored mark (the movements list keeps the
    // query's order, chosen by its order buttons).
    if (tag_ != TagMovimientos) {
        orden_->setMarcas(a.marcas);
        orden_->OrdenarContenido();
    }
}

QPushButton *SupervisionListas::boton(const QString &nombre) const
{
    // findChild searches the whole panel recursively, so buttons in any bar are found by object
    // name.
    return panel_->findChild<QPushButton *>(nombre);
}

void SupervisionListas::barras(const QList<QPair<QString, QList<Item>>> &b)
{
    // The old bars may hold the button whose click rebuilds them: they go later.
    while (QLayoutItem *li = panelLayout_->takeAt(0)) {
        if (QWidget *w = li->widget()) {
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        }
        delete li;
    }
    // The popup is emptied too, so callers add its items again after the bars are built.
    popup_->clear();
    for (int i = 0; i < b.size(); ++i) {
        auto *barra = new QWidget(panel_);
        barra->setObjectName(QStringLiteral("JvXPBarListas%1").arg(i));
        auto *l = new QVBoxLayout(barra);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(0);
        auto *cab = new QLabel(tr(b[i].first), barra);
        cab->setStyleSheet(QStringLiteral("background: #666666; color: white; padding: 3px; font-weight: bold;"));
        l->addWidget(cab);
        for (const Item &it : b[i].second) {
            auto *bt = new QPushButton(tr(it.clave), barra);
            // Bars 0 and 1 of the stations list share keys: the bar number tells them apart.
            bt->setObjectName(b.size() == 3 ? it.clave + QString::number(i) : it.clave);
            bt->setFlat(true);
            bt->setProperty("orvImagen", it.imagen);
            if (env_.iconos) {
                bt->setIcon(QIcon(IconLists::at(env_.iconos->acciones, it.imagen)));
                bt->setIconSize(QSize(16, 16));
            }
            bt->setStyleSheet(QStringLiteral("text-align: left; padding: 3px 8px;"));
            // The action is copied into the lambda, so it stays valid after the list b is gone.
            connect(bt, &QPushButton::clicked, this, [f = it.accion] { f(); });
            l->addWidget(bt);
        }
        panelLayout_->addWidget(barra);
        barra->show();
    }
    // The trailing stretch keeps the bars packed at the top of the panel.
    panelLayout_->addStretch(1);
}

void SupervisionListas::MostrarMovimientos()
{
    // Seven headers. The row's caption fills the first one, and its six sub-items fill the rest.
    mostrarSupervision(TagMovimientos,
                       {QStringLiteral("LVCuenta"), QStringLiteral("LVFecha"), QStringLiteral("LVHora"),
                        QStringLiteral("LVConcepto"), QStringLiteral("LVsaldoant"), QStringLiteral("LVmovimiento"),
                        QStringLiteral("LVsaldofin")},
                       [](Supervision &s) { return s.Movimientos(); },
                       {[this] { ImprimirMovimiento(); }, [this] { ContabilizarMovimiento(); },
                        [this] { ContabilizarMovimientos(); }, [this] { OrdenAscMovimientos(); },
                        [this] { OrdenDescMovimientos(); }});
}

void SupervisionListas::MostrarTicketsPuestos()
{
    mostrarSupervision(TagTickets,
                       {QStringLiteral("LVEquipo"), QStringLiteral("LVTicket"), QStringLiteral("LVFecha"),
                        QStringLiteral("LVHora"), QStringLiteral("LVModo"), QStringLiteral("LVImporte")},
                       [this](Supervision &s) {
                           // The stored mode (CONTADOR, PREPAGO) in the operator's words.
                           QList<FilaSupervision> filas = s.TicketsPuestos();
                           // columnas[3] is the fifth header (Modo), because the caption fills the
                           // Equipo column. Example: a stored "PREPAGO " looks up "ModoPREPAGO"
                           // and falls back to the stored text.
                           for (FilaSupervision &f : filas)
                               if (f.columnas.size() > 3 && !f.columnas.at(3).trimmed().isEmpty())
                                   f.columnas[3] = env_.lenguaje ? env_.lenguaje->str(QStringLiteral("Modo") + f.columnas.at(3).trimmed(), f.columnas.at(3))
                                                                 : f.columnas.at(3);
                           return filas;
                       },
                       {[this] { ImprimirTicketLista(); }, [this] { ContabilizarTicket(); },
                        [this] { ContabilizarTickets(); }, [this] { OrdenAscTickets(); },
                        [this] { OrdenDescTickets(); }});
}

void SupervisionListas::mostrarSupervision(int tag, const QStringList &claves,
                                           const std::function<QList<FilaSupervision>(Supervision &)> &filas,
                                           const QList<std::function<void()>> &acciones)
{
    // Saving has to come before tag_ changes, so the outgoing list's widths go to its own section.
    guardarAnchos();
    tag_ = tag;
    columnas(claves, QList<int>(claves.size(), 80));
    // Without a database, or after a reported error, the list keeps its headers and no rows. The
    // bars are still built.
    if (Database *d = db()) {
        try {
            Supervision s(*d, env_.clock);
            llenar(filas(s));
        } catch (const DbError &e) {
            avisarError(e);
        }
    }
    leerAnchos();
    // Both lists offer the same actions: print, account the selected row or all, and the order.
    barras({{QStringLiteral("acciones"),
             {{QStringLiteral("imprimirComp"), 30, acciones.value(0)},
              {QStringLiteral("guardarsel"), 31, acciones.value(1)},
              {QStringLiteral("guardartodos"), 32, acciones.value(2)}}},
            {QStringLiteral("ordenar"),
             {{QStringLiteral("ordasc"), 33, acciones.value(3)}, {QStringLiteral("orddes"), 34, acciones.value(4)}}}});
    for (const QString &k : {QStringLiteral("imprimirComp"), QStringLiteral("guardarsel"), QStringLiteral("guardartodos")})
        anadirMenu(k, k);
    popup_->addSeparator();
    for (const QString &k : {QStringLiteral("ordasc"), QStringLiteral("orddes")})
        anadirMenu(k, k);
    grid_.MostrarDetalle(0);
    panel_->show();
    Habilitar();
}

void SupervisionListas::Habilitar()
{
    // Printing and accounting the selected row need a selection; accounting all needs at least one
    // row.
    const bool sel = !lista_->selectedItems().isEmpty();
    const bool hay = lista_->topLevelItemCount() > 0;
    auto en = [this](const QString &n, bool on) {
        if (QPushButton *b = boton(n))
            b->setEnabled(on);
        for (QAction *a : popup_->actions())
            if (a->objectName() == n)
                a->setEnabled(on);
    };
    auto ver = [this](const QString &n, bool on) {
        if (QPushButton *b = boton(n))
            b->setVisible(on);
    };
    if (tag_ == TagMovimientos || tag_ == TagTickets) {
        en(QStringLiteral("imprimirComp"), sel);
        en(QStringLiteral("guardarsel"), sel);
        en(QStringLiteral("guardartodos"), hay);
    } else if (tag_ == TagPorIp || tag_ == TagPorHost) {
        // In the station views, bar buttons are hidden rather than disabled, while their popup
        // twins are disabled.
        const bool grupo = grupoSeleccionado() != 0;
        ver(QStringLiteral("mod0"), sel && hay);
        ver(QStringLiteral("erase0"), sel && hay);
        ver(QStringLiteral("HabWOL0"), sel && hay);
        ver(QStringLiteral("mod1"), grupo);
        ver(QStringLiteral("erase1"), grupo);
        ver(QStringLiteral("HabWOL1"), hay);
        en(QStringLiteral("modpuesto"), sel && hay);
        en(QStringLiteral("erasepuesto"), sel && hay);
        en(QStringLiteral("modgrupo"), grupo);
        en(QStringLiteral("erasegrupo"), grupo);
        en(QStringLiteral("HabWOL"), hay);
        // The identification mode in use cannot be chosen again.
        en(QStringLiteral("ordIP2"), tag_ == TagPorHost);
        en(QStringLiteral("ordHost2"), tag_ == TagPorIp);
        en(QStringLiteral("ordIP"), tag_ == TagPorHost);
        en(QStringLiteral("ordHost"), tag_ == TagPorIp);
    }
}

// --- List actions ------------------------------------------------------------------------------

void SupervisionListas::ImprimirMovimiento()
{
    const QList<QTreeWidgetItem *> sel = lista_->selectedItems();
    if (!sel.isEmpty() && env_.imprimirMovimiento) {
        FilaSupervision f;
        // The row's texts are read back into a FilaSupervision; the picture number is left at 0.
        // Focus goes back to the list whether or not anything was printed.
        f.caption = sel.first()->text(0);
        for (int c = 1; c < lista_->columnCount(); ++c)
            f.columnas << sel.first()->text(c);
        f.dato = sel.first()->data(0, Qt::UserRole).toLongLong();
        env_.imprimirMovimiento(f);
    }
    lista_->setFocus();
}

void SupervisionListas::ImprimirTicketLista()
{
    const QList<QTreeWidgetItem *> sel = lista_->selectedItems();
    if (!sel.isEmpty() && env_.imprimirTicket)
        env_.imprimirTicket(sel.first()->data(0, Qt::UserRole).toLongLong());
    lista_->setFocus();
}

void SupervisionListas::contabilizar(bool todos)
{
    Database *d = db();
    if (!d)
        return;
    const QList<QTreeWidgetItem *> sel = lista_->selectedItems();
    // Accounting one row with nothing selected does nothing.
    if (!todos && sel.isEmpty())
        return;
    try {
        Supervision s(*d, env_.clock);
        // The row is marked first; only then does it leave the list.
        if (todos) {
            if (tag_ == TagMovimientos)
                s.ContabilizarMovimientos();
            else
                s.ContabilizarTickets();
            // Accounting all marks rows of every day, so the whole list is emptied after the
            // database call succeeds.
            lista_->clear();
        } else {
            const qint64 id = sel.first()->data(0, Qt::UserRole).toLongLong();
            if (tag_ == TagMovimientos)
                s.ContabilizarMovimiento(id);
            else
                s.ContabilizarTicket(id);
            // Deleting the item removes it from the tree. This runs only after the mark succeeded,
            // so a refused row stays listed.
            delete sel.first();
            if (lista_->topLevelItemCount() > 0)
                lista_->setCurrentItem(lista_->topLevelItem(0));
        }
    } catch (const DbError &e) {
        avisarError(e);
    }
    // Runs after the error path too, so the buttons match the rows that are left.
    Habilitar();
    lista_->setFocus();
}

void SupervisionListas::ContabilizarMovimiento() { contabilizar(false); }
void SupervisionListas::ContabilizarMovimientos() { contabilizar(true); }
void SupervisionListas::ContabilizarTicket() { contabilizar(false); }
void SupervisionListas::ContabilizarTickets() { contabilizar(true); }

void SupervisionListas::orden(bool asc)
{
    Database *d = db();
    if (!d)
        return;
    try {
        // The choice is stored in the options before the list is refilled. On a refusal the list
        // is left as it is.
        Supervision(*d, env_.clock).setOrdenAscendente(asc);
    } catch (const DbError &e) {
        avisarError(e);
        return;
    }
    // The list is queried again so its rows come in the new order.
    if (tag_ == TagMovimientos)
        MostrarMovimientos();
    else
        MostrarTicketsPuestos();
    // Rebuilt bars offer both orders; the one just chosen is not offered again.
    if (QPushButton *b = boton(asc ? QStringLiteral("ordasc") : QStringLiteral("orddes")))
        b->setEnabled(false);
    for (QAction *a : popup_->actions())
        if (a->objectName() == (asc ? QLatin1String("ordasc") : QLatin1String("orddes")))
            a->setEnabled(false);
    lista_->setFocus();
}

// --- Stations and groups -----------------------------------------------------------------------

SupervisionListas *InstalarListas(QWidget *window, GridConsole &grid, PuestosSubsystems &subs, const Translator &lenguaje,
                                  std::function<QString()> operador, std::function<Database *()> db,
                                  ImpresionRecibos *recibos)
{
    SupervisionListas::Entorno e;
    e.lenguaje = &lenguaje;
    // Captures the translator by reference, so the translator has to outlive the lists.
    e.idioma = [&lenguaje] { return lenguaje.language(); };
    e.database = db;
    e.iconos = grid.iconos();
    // Each check builds its own Derechos with the operator of that moment. Without a database, or
    // on a refusal, the right is denied.
    auto permiso = [window, &lenguaje, operador, db](bool grupos) {
        Database *d = db ? db() : nullptr;
        if (!d)
            return false;
        try {
            Derechos r(*d, operador, &lenguaje);
            r.setParentWindow(window);
            return grupos ? r.comprobar_permiso_grupos() : r.comprobar_permiso_puestos();
        } catch (const DbError &ex) {
            MessageBox::error(window, mensajeBD(ex), QStringLiteral("Atención"));
            return false;
        }
    };
    e.permisoPuestos = [permiso] { return permiso(false); };
    e.permisoGrupos = [permiso] { return permiso(true); };
    if (recibos) {
        // Print and database errors are shown to the operator instead of leaving the action.
        auto imprimir = [window](const std::function<void()> &f) {
            try {
                f();
            } catch (const ErrorImpresion &ex) {
                MessageBox::error(window, ex.text(), QStringLiteral("Atención"));
            } catch (const DbError &ex) {
                MessageBox::error(window, mensajeBD(ex), QStringLiteral("Atención"));
            }
        };
        // The statement takes the caption (the account) and sub-items 0 to 5: date, time, concept,
        // previous balance, movement and final balance. The second argument is empty.
        e.imprimirMovimiento = [recibos, imprimir](const FilaSupervision &f) {
            imprimir([&] {
                recibos->ImprimirEstadoCuenta(f.caption, QString(), f.columnas.value(0), f.columnas.value(1),
                                              f.columnas.value(2), f.columnas.value(3), f.columnas.value(4),
                                              f.columnas.value(5));
            });
        };
        e.imprimirTicket = [recibos, imprimir](qint64 id) { imprimir([&] { recibos->ImprimirTicket(int(id)); }); };
    }
    // Without a receipts printer the print hooks stay unset, and both print actions then do
    // nothing. The window owns the returned object.
    return new SupervisionListas(window, grid, subs, std::move(e));
}

} // namespace orv
