// The grid's views in the console window's panels: the navigation trees, the grid and the list
// with their detail panels, and the action panel.
#include "console/grid/ui/GridConsole.h"
#include "console/grid/ui/AccionesPanel.h"
#include "console/grid/ui/RejillaVista.h"
#include "console/layout/ui/CuerpoPanel.h"
#include "shared/icons/IconLibrary.h"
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

namespace orv {

namespace {

// Returns the layout of the named body panel. Each caller tests the result for null and falls back
// when the window has no such body.
QVBoxLayout *cuerpo(QWidget *window, const char *name)
{
    return CuerpoPanel(window, QString::fromLatin1(name));
}

// Both navigation trees are built here, so tree 0 and tree 1 look the same: no header, 16-pixel
// icons and indentation, no frame, and a white background with 3-pixel item padding.
QTreeWidget *nuevoArbol(QWidget *parent, const QString &name)
{
    auto *t = new QTreeWidget(parent);
    t->setObjectName(name);
    t->header()->hide();
    t->setRootIsDecorated(true);
    t->setIconSize(QSize(16, 16));
    t->setFrameShape(QFrame::NoFrame);
    t->setIndentation(16);
    t->setStyleSheet(QStringLiteral("QTreeWidget { background: white; } QTreeWidget::item { padding: 3px; }"));
    return t;
}

} // namespace

// The navigation panel's two trees and the link under the groups.
void GridConsole::construirNavegacion(QWidget *window)
{
    const IconLists *ic = env_.iconos;
    // Tree 0 (groups of computers) and tree 1 (supervision) on two pages.
    if (QVBoxLayout *nav = cuerpo(window, "JvNavegacionBody")) {
        // Page 0 holds the groups tree and the create-group link, and page 1 holds the supervision
        // tree. The indices come from the order of the two addWidget calls below, and tree 0's
        // selection handler tests for index 0.
        paginas_ = new QStackedWidget(nav->parentWidget());
        paginas_->setObjectName(QStringLiteral("JvNavegacionUp"));
        auto *p0 = new QWidget(paginas_);
        p0->setObjectName(QStringLiteral("JvNavegacionPage0Body"));
        auto *l0 = new QVBoxLayout(p0);
        l0->setContentsMargins(0, 0, 0, 0);
        tree0_ = nuevoArbol(p0, QStringLiteral("JvNavegacionTreeView0"));
        l0->addWidget(tree0_);
        // Under the groups, the link that makes a new one.
        enlaceCrearGrupo_ = new QToolButton(p0);
        enlaceCrearGrupo_->setObjectName(QStringLiteral("JvLabelCrearGrupo"));
        enlaceCrearGrupo_->setText(tr(QStringLiteral("CrearGrupoEnlace")));
        enlaceCrearGrupo_->setAutoRaise(true);
        enlaceCrearGrupo_->setCursor(Qt::PointingHandCursor);
        enlaceCrearGrupo_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        enlaceCrearGrupo_->setStyleSheet(QStringLiteral("QToolButton#JvLabelCrearGrupo { color: #1f4fa0; border: none; padding: 4px;"
                                                        " background: transparent; font-weight: normal; }"
                                                        "QToolButton#JvLabelCrearGrupo:hover, QToolButton#JvLabelCrearGrupo:focus"
                                                        " { text-decoration: underline; }"));
        if (ic)
            enlaceCrearGrupo_->setIcon(QIcon(IconLists::at(ic->panelSmall, 20)));
        // The click does something only once setCrearGrupo has installed a handler.
        connect(enlaceCrearGrupo_, &QToolButton::clicked, this, [this] {
            if (crearGrupo_)
                crearGrupo_();
        });
        l0->addWidget(enlaceCrearGrupo_);
        auto *p1 = new QWidget(paginas_);
        p1->setObjectName(QStringLiteral("JvNavegacionPage1Body"));
        auto *l1 = new QVBoxLayout(p1);
        l1->setContentsMargins(0, 0, 0, 0);
        tree1_ = nuevoArbol(p1, QStringLiteral("JvNavegacionTreeView1"));
        l1->addWidget(tree1_);
        paginas_->addWidget(p0);
        paginas_->addWidget(p1);
        // The panel starts on the supervision page. While page 0 is not current, selection changes
        // in tree 0 are not passed to listaPuestos_.
        paginas_->setCurrentIndex(1);
        nav->addWidget(paginas_);
    } else {
        // Without a JvNavegacionBody the trees are still made, parented to the window and hidden.
        // This way tree0_ and tree1_ are never null for the connections below or for arbol().
        tree0_ = nuevoArbol(nullptr, QStringLiteral("JvNavegacionTreeView0"));
        tree1_ = nuevoArbol(nullptr, QStringLiteral("JvNavegacionTreeView1"));
        tree0_->setParent(window);
        tree1_->setParent(window);
        tree0_->hide();
        tree1_->hide();
    }
    // Tree 0 takes stations dropped from the stations list.
    tree0_->setAcceptDrops(true);
    // The filter is installed on the viewport because that is where a QTreeWidget receives its
    // drag and drop events, so eventFilter sees the drops.
    tree0_->viewport()->installEventFilter(this);
    connect(tree1_, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *item) { JvNavegacionTreeView1Change(item); });
    connect(tree0_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        // A top-level item has no parent and passes -1, meaning all stations. A child passes the
        // group ID kept in its UserRole data; for example, a child holding 7 asks for group 7's
        // stations.
        if (item && listaPuestos_ && paginas_ && paginas_->currentIndex() == 0)
            listaPuestos_(item->parent() ? item->data(0, Qt::UserRole).toInt() : -1);
    });
}

// The content panel: the grid with the supervision detail, and the list with its own.
void GridConsole::construirContenido(QWidget *window)
{
    const IconLists *ic = env_.iconos;
    QVBoxLayout *cont = cuerpo(window, "JvContenidoBody");
    // Without a JvContenidoBody both panels are parented to the window itself and are never put in
    // a layout.
    QWidget *contParent = cont ? cont->parentWidget() : window;
    panelRejilla_ = new QWidget(contParent);
    panelRejilla_->setObjectName(QStringLiteral("JvContenidoPanelStringGrid"));
    auto *lr = new QVBoxLayout(panelRejilla_);
    lr->setContentsMargins(0, 0, 0, 0);
    lr->setSpacing(0);
    // The view reads rejilla_, so the model must exist before this runs. When no iconoEstado is
    // set, the callback returns a null pixmap, and the delegate draws no picture for it.
    vista_ = new RejillaVista(*rejilla_, [this](int n) { return env_.iconoEstado ? env_.iconoEstado(n) : QPixmap(); },
                              panelRejilla_);
    lr->addWidget(vista_, 1);
    auto *det = new QFrame(panelRejilla_);
    det->setObjectName(QStringLiteral("JvPanelDetalleSupervision"));
    det->setStyleSheet(QStringLiteral(
        "QFrame#JvPanelDetalleSupervision { background: #f4f6fa; border-top: 1px solid #c3cbd6; }"
        "QLabel#JvNavPanelHeaderSupervision { font-weight: bold; color: #1f3d7a; }"));
    det->setMinimumHeight(72);
    auto *ld = new QHBoxLayout(det);
    ld->setContentsMargins(10, 6, 10, 6);
    detImagen_ = new QLabel(det);
    detImagen_->setObjectName(QStringLiteral("ImageSupervision"));
    detImagen_->setFixedSize(36, 36);
    if (ic)
        detImagen_->setPixmap(IconLists::at(ic->contenido, 5));
    ld->addWidget(detImagen_, 0, Qt::AlignTop);
    auto *ldt = new QVBoxLayout;
    detCab_ = new QLabel(det);
    detCab_->setObjectName(QStringLiteral("JvNavPanelHeaderSupervision"));
    detTexto_ = new QLabel(det);
    detTexto_->setObjectName(QStringLiteral("JvPanelDetalleSupervisionLabel"));
    detTexto_->setWordWrap(true);
    ldt->addWidget(detCab_);
    ldt->addWidget(detTexto_, 1);
    ld->addLayout(ldt, 1);
    lr->addWidget(det);
    panelLista_ = new QWidget(contParent);
    panelLista_->setObjectName(QStringLiteral("JvContenidoPanelListView"));
    auto *ll = new QVBoxLayout(panelLista_);
    ll->setContentsMargins(0, 0, 0, 0);
    // The report list of the supervision lists and the stations list (filled by their owner).
    auto *lista = new QTreeWidget(panelLista_);
    lista->setObjectName(QStringLiteral("JvContenidoListView"));
    lista->setFrameShape(QFrame::NoFrame);
    lista->setRootIsDecorated(false);
    // Only the list widget is made here; its columns and rows are left to whoever fills the lists
    // through listaContenido().
    lista_ = lista;
    ll->addWidget(lista, 1);
    auto *dl = new QFrame(panelLista_);
    dl->setObjectName(QStringLiteral("JvPanelDetalle"));
    dl->setStyleSheet(QStringLiteral("QFrame#JvPanelDetalle { background: #f4f6fa; border-top: 1px solid #c3cbd6; }"));
    dl->setMinimumHeight(72);
    auto *dll = new QHBoxLayout(dl);
    dll->setContentsMargins(10, 6, 10, 6);
    detListaImagen_ = new QLabel(dl);
    detListaImagen_->setObjectName(QStringLiteral("ImageDetalle"));
    detListaImagen_->setFixedSize(36, 36);
    dll->addWidget(detListaImagen_, 0, Qt::AlignTop);
    auto *dlt = new QVBoxLayout;
    detLabel1_ = new QLabel(dl);
    detLabel1_->setObjectName(QStringLiteral("JvPanelDetalleLabel1"));
    detLabel1_->setWordWrap(true);
    detLabel2_ = new QLabel(dl);
    detLabel2_->setObjectName(QStringLiteral("JvPanelDetalleLabel2"));
    auto *cambio = new QLabel(dl);
    cambio->setObjectName(QStringLiteral("JvLabelCambioOperador"));
    // Created hidden, and nothing in this file shows it.
    cambio->hide();
    dlt->addWidget(detLabel1_);
    dlt->addWidget(detLabel2_);
    dlt->addWidget(cambio);
    dll->addLayout(dlt, 1);
    ll->addWidget(dl);
    // The list's detail panel and the whole list panel start hidden, so the grid panel is the
    // content shown first.
    dl->hide();
    detLista_ = dl;
    panelLista_->hide();
    if (cont) {
        cont->addWidget(panelRejilla_, 1);
        cont->addWidget(panelLista_, 1);
    }
    // The header label is looked up by object name rather than created, and stays null when the
    // window has none.
    contenidoHeader_ = window ? window->findChild<QLabel *>(QStringLiteral("JvContenidoHeader")) : nullptr;
}

// The action panel, the grid's context menu and the summary's refresh.
void GridConsole::construirAcciones(QWidget *window)
{
    // An empty list that lives for the whole program, passed when the window gives no picture
    // lists.
    static const QList<QPixmap> sinImagenes;
    const IconLists *ic = env_.iconos;
    // The panel is first a child of the window. It moves into the JvAccionesBody's widget only
    // when that body exists.
    panel_ = new AccionesPanel(ic ? ic->acciones : sinImagenes, window);
    if (QVBoxLayout *acc = cuerpo(window, "JvAccionesBody")) {
        panel_->setParent(acc->parentWidget());
        acc->addWidget(panel_);
    }
    panel_->setTextos([this](const QString &k) { return tr(k); });
    // Every accion signal of the panel runs through ejecutar.
    connect(panel_, &AccionesPanel::accion, this, &GridConsole::ejecutar);
    vista_->setContextMenuPolicy(Qt::CustomContextMenu);
    // The grid's context menu is the action panel's own popup. The signal gives viewport
    // coordinates, so they are mapped from the viewport to place the menu at the click.
    connect(vista_, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        panel_->popup()->popup(vista_->viewport()->mapToGlobal(p));
    });
    // Each time the model reports its actions changed, the enabling of the actions is worked out
    // again.
    connect(rejilla_.get(), &RejillaPuestos::accionesCambiadas, this, &GridConsole::HabilitarAccionesPuestos);

    // The summary counts follow the stations' lines going and coming.
    auto *refresco = new QTimer(this);
    // Once a second the summary is redrawn, but only while the station views are enabled and the
    // grid panel is visible. The timer is a child of this object, so it stops when the object
    // goes.
    refresco->setInterval(1000);
    connect(refresco, &QTimer::timeout, this, [this] {
        if (habilitado_ && panelRejilla_->isVisible())
            MostrarDetalle();
    });
    refresco->start();
}

} // namespace orv
