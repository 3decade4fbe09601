/*
 * The monitor window shows a tool bar and a context menu of the same seven actions over a tree.
 * The tree has one node per watched printer, holding its waiting jobs and then its cancelled ones,
 * followed by a branch of printed jobs. The tree is rebuilt from MonitorImpresion on every
 * cambiado signal, and the selection is restored by job id, by printer name or as the printed
 * branch. The kind of the selected node decides which actions are enabled and which buttons are
 * shown. Each action checks that kind, asks for confirmation and calls the monitor; the monitor's
 * own signal then redraws the tree.
 */
#include "console/printmonitor/ui/TFrmMonitor.h"
#include "console/printmonitor/MonitorImpresion.h"
#include "console/app/ImagenesBarraEstado.h"
#include "platform/MessageBox.h"
#include "platform/Translator.h"
#include <QAction>
#include <QColor>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace orv {

namespace {
// Data stored on each tree item: its node kind (a Tipo value), its job id and its printer name.
constexpr int RolTipo = Qt::UserRole;        // node kind
constexpr int RolId = Qt::UserRole + 1;      // job id
constexpr int RolImpresora = Qt::UserRole + 2;

struct Item {
    const char *name;
    const char *caption;
    int picture;
};
// Index i ties together an entry here, the handler at the same index in the constructor, the
// action and the button, and the enable flag in JvMonitorTreeViewChange; all four must keep the
// same order.
const Item kItems[7] = {
    {"ImprimirTrabajo", "Imprimir trabajo", ImagenBarra::Impresora},
    {"ImprimirConResumen", "Imprimir con resumen", ImagenBarra::ImprimirResumen},
    {"CancelarTrabajo", "Cancelar trabajo", ImagenBarra::Cancelar},
    {"CancelarTodosLosTrabajos", "Cancelar todos los trabajos", ImagenBarra::CancelarTodos},
    {"IntentarReimprimir", "Intentar reimprimir", ImagenBarra::Impreso},
    {"EliminarTrabajo", "Eliminar trabajo", ImagenBarra::Eliminar},
    {"EliminarTodosLosTrabajos", "Eliminar todos los trabajos", ImagenBarra::EliminarTodos},
};
// Rows as high as their wrapped text needs in the column's width (a tree view asks its delegate
// for a row's height without saying how wide the row is).
class DelegadoAjustado : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The width given to the base sizeHint is the column width minus one indentation per level.
    // The level count is one for the decorated root plus one per ancestor. Example: a 300-pixel
    // column, indentation 20, a job under a printer: nivel = 1 + 1 = 2, so the rect width is 260.
    // qMax keeps the width at least 1 in a very narrow column.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem o(option);
        if (const auto *v = qobject_cast<const QTreeView *>(option.widget)) {
            int nivel = v->rootIsDecorated() ? 1 : 0;
            for (QModelIndex p = index.parent(); p.isValid(); p = p.parent())
                ++nivel;
            o.rect = QRect(0, 0, qMax(1, v->columnWidth(index.column()) - v->indentation() * nivel), 1);
        }
        return QStyledItemDelegate::sizeHint(o, index);
    }
};

// A new width wraps the rows anew.
class AlCambiarAncho : public QObject {
public:
    // Parented to the view, so it is deleted with it; it watches the viewport, whose size is what
    // limits the rows.
    explicit AlCambiarAncho(QTreeView *v) : QObject(v), v_(v) { v->viewport()->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *e) override
    {
        // A burst of resizes queues a single relayout: pendiente_ blocks further queueing until
        // the queued call runs. doItemsLayout then asks the delegate for every row's size at the
        // new width. Returning false lets the resize be handled as usual.
        if (e->type() == QEvent::Resize && !pendiente_) {
            pendiente_ = true;
            QMetaObject::invokeMethod(this, [this] {
                pendiente_ = false;
                v_->doItemsLayout();
            }, Qt::QueuedConnection);
        }
        return false;
    }
private:
    QTreeView *v_;
    bool pendiente_ = false;
};

} // namespace

TFrmMonitor::TFrmMonitor(MonitorImpresion &monitor, int lenguaje, QList<QPixmap> imagenes, QWidget *parent)
    : QWidget(parent), monitor_(monitor), lenguaje_(new Translator(QStringLiteral("FrmMonitor"))),
      imagenes_(std::move(imagenes))
{
    setObjectName(QStringLiteral("FrmMonitor"));
    lenguaje_->setLanguage(lenguaje);
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("ToolBarMonitor"));
    auto *bl = new QHBoxLayout(bar);
    bl->setContentsMargins(2, 2, 2, 2);
    bl->setSpacing(2);
    menu_ = new QMenu(this);
    menu_->setObjectName(QStringLiteral("JvMonitorPopupMenu"));
    using Handler = void (TFrmMonitor::*)();
    // Same order as kItems.
    const Handler handlers[7] = {&TFrmMonitor::ImprimirTrabajoClick, &TFrmMonitor::ImprimirConResumenClick,
                                 &TFrmMonitor::CancelarTrabajoClick, &TFrmMonitor::CancelarTodosLosTrabajosClick,
                                 &TFrmMonitor::IntentarReimprimirClick, &TFrmMonitor::EliminarTrabajoClick,
                                 &TFrmMonitor::EliminarTodosLosTrabajosClick};
    for (int i = 0; i < 7; ++i) {
        const QString name = QString::fromLatin1(kItems[i].name);
        QAction *a = menu_->addAction(QString());
        a->setObjectName(name);
        // A picture index past the list leaves the action without an icon.
        if (kItems[i].picture < imagenes_.size())
            a->setIcon(QIcon(imagenes_.at(kItems[i].picture)));
        connect(a, &QAction::triggered, this, handlers[i]);
        acciones_[i] = a;
        auto *b = new QToolButton(bar);
        // The buttons are named TM_1 to TM_7 in kItems order.
        b->setObjectName(QStringLiteral("TM_%1").arg(i + 1));
        b->setAutoRaise(true);
        b->setIconSize(QSize(16, 16));
        if (kItems[i].picture < imagenes_.size())
            b->setIcon(QIcon(imagenes_.at(kItems[i].picture)));
        connect(b, &QToolButton::clicked, this, handlers[i]);
        bl->addWidget(b);
        botones_[i] = b;
    }
    bl->addStretch(1);
    l->addWidget(bar);
    // Runs before the tree exists; it touches only the actions and buttons made above.
    aplicarTextos();

    arbol_ = new QTreeWidget(this);
    arbol_->setObjectName(QStringLiteral("JvMonitorTreeView"));
    arbol_->setHeaderHidden(true);
    arbol_->setFrameShape(QFrame::NoFrame);
    arbol_->setIndentation(20);
    arbol_->setIconSize(QSize(16, 16));
    arbol_->setFocusPolicy(Qt::ClickFocus);
    arbol_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    arbol_->setContextMenuPolicy(Qt::CustomContextMenu);
    // A job's line is long (station, document, pages, copies, user, time): in a narrow pane it
    // wraps onto more lines instead of losing its end.
    arbol_->setWordWrap(true);
    arbol_->setItemDelegate(new DelegadoAjustado(arbol_));
    new AlCambiarAncho(arbol_);
    arbol_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    arbol_->setStyleSheet(QStringLiteral("QTreeWidget::item { min-height: 20px; }"));
    l->addWidget(arbol_, 1);
    connect(arbol_, &QTreeWidget::currentItemChanged, this, [this] { JvMonitorTreeViewChange(); });
    connect(arbol_, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        if (QTreeWidgetItem *it = arbol_->itemAt(p))
            arbol_->setCurrentItem(it);
        menu_->popup(arbol_->viewport()->mapToGlobal(p));
    });
    // Every change in the monitor rebuilds the whole tree.
    connect(&monitor_, &MonitorImpresion::cambiado, this, &TFrmMonitor::Reconstruir);
    // A newly announced job becomes the current node.
    connect(&monitor_, &MonitorImpresion::trabajoAnadido, this, &TFrmMonitor::seleccionarTrabajo);
    Reconstruir();
}

TFrmMonitor::~TFrmMonitor()
{
    delete lenguaje_;
}

void TFrmMonitor::aplicarTextos()
{
    for (int i = 0; i < 7; ++i) {
        const QString caption = t(QString::fromLatin1(kItems[i].name) + QStringLiteral(".Caption"),
                                  QString::fromUtf8(kItems[i].caption));
        acciones_[i]->setText(caption);
        botones_[i]->setToolTip(caption);
        // A button without a picture shows its caption as text, since it would otherwise be blank.
        if (botones_[i]->icon().isNull())
            botones_[i]->setText(caption);
    }
}

void TFrmMonitor::setLenguaje(int lenguaje)
{
    lenguaje_->setLanguage(lenguaje);
    aplicarTextos();
    Reconstruir();
}

QString TFrmMonitor::t(const QString &key, const QString &fallback) const
{
    // Keys ending in ".Caption" are read from the "Captions" section; all other keys are read as
    // plain strings.
    if (key.endsWith(QStringLiteral(".Caption")))
        return lenguaje_->text(QStringLiteral("Captions"), key, fallback);
    return lenguaje_->str(key, fallback);
}

void TFrmMonitor::Reconstruir()
{
    int idSel = 0;
    QString impSel;
    // The selection is read before clear, which destroys the items holding it.
    const Tipo antes = tipoSeleccion(&idSel, &impSel);
    arbol_->clear();
    auto nodo = [this](QTreeWidgetItem *padre, const QString &texto, int picture, int tipo) {
        auto *it = padre ? new QTreeWidgetItem(padre) : new QTreeWidgetItem(arbol_);
        it->setText(0, texto);
        it->setData(0, RolTipo, tipo);
        if (picture < imagenes_.size())
            it->setIcon(0, QIcon(imagenes_.at(picture)));
        return it;
    };
    QTreeWidgetItem *seleccion = nullptr;
    if (!monitor_.iniciado())
        nodo(nullptr, monitor_.textoNoIniciado(), ImagenBarra::Impresora, Nada);
    for (const TImpresora &imp : monitor_.impresoras()) {
        QTreeWidgetItem *p = nodo(nullptr, monitor_.textoImpresora(imp.Nombre), ImagenBarra::Impresora, Impresora);
        p->setData(0, RolImpresora, imp.Nombre);
        if (antes == Impresora && impSel == imp.Nombre)
            seleccion = p;
        for (const TTrabajo &j : monitor_.enCola(imp.Nombre)) {
            QTreeWidgetItem *c = nodo(p, monitor_.textoTrabajo(j), ImagenBarra::EnCola, EnCola);
            c->setData(0, RolId, j.Id);
            c->setData(0, RolImpresora, j.Impresora);
            // The selection is matched by id across branches, so a job that moved from waiting to
            // printed stays selected.
            if (antes >= EnCola && idSel == j.Id)
                seleccion = c;
        }
        // Jobs refused for want of credit follow the waiting ones, in red, until removed.
        for (const TTrabajo &j : monitor_.cancelados(imp.Nombre)) {
            QTreeWidgetItem *c = nodo(p, monitor_.textoTrabajo(j), ImagenBarra::Cancelado, Cancelado);
            c->setData(0, RolId, j.Id);
            c->setData(0, RolImpresora, j.Impresora);
            c->setForeground(0, QColor(0xa4, 0x00, 0x00));
            if (antes >= EnCola && idSel == j.Id)
                seleccion = c;
        }
    }
    QTreeWidgetItem *rama = nodo(nullptr, monitor_.textoImpresos(), ImagenBarra::Impreso, Rama);
    if (antes == Rama)
        seleccion = rama;
    for (const TTrabajo &j : monitor_.impresos()) {
        QTreeWidgetItem *c = nodo(rama, monitor_.textoTrabajo(j), ImagenBarra::Impreso, Impreso);
        c->setData(0, RolId, j.Id);
        c->setData(0, RolImpresora, j.Impresora);
        if (antes >= EnCola && idSel == j.Id)
            seleccion = c;
    }
    arbol_->expandAll();
    // When the old selection is gone, this falls back to the first top-level node: the first
    // printer, or the "not started" node.
    arbol_->setCurrentItem(seleccion ? seleccion : arbol_->topLevelItem(0));
    // Refreshes the actions and buttons for the node now selected.
    JvMonitorTreeViewChange();
}

void TFrmMonitor::seleccionarTrabajo(int id)
{
    // Only waiting-job nodes match; the other branches are not searched.
    for (QTreeWidgetItemIterator it(arbol_); *it; ++it)
        if ((*it)->data(0, RolTipo).toInt() == EnCola && (*it)->data(0, RolId).toInt() == id)
            arbol_->setCurrentItem(*it);
}

TFrmMonitor::Tipo TFrmMonitor::tipoSeleccion(int *id, QString *impresora) const
{
    QTreeWidgetItem *it = arbol_ ? arbol_->currentItem() : nullptr;
    if (!it)
        return Nada;
    if (id)
        *id = it->data(0, RolId).toInt();
    if (impresora)
        *impresora = it->data(0, RolImpresora).toString();
    return Tipo(it->data(0, RolTipo).toInt());
}

void TFrmMonitor::JvMonitorTreeViewChange()
{
    const Tipo tipo = tipoSeleccion();
    QTreeWidgetItem *it = arbol_->currentItem();
    const int hijos = it ? it->childCount() : 0;
    // Example: a printer node with two jobs enables only "cancel all"; a cancelled job enables
    // only "delete job"; the printed branch enables "delete all" only while it has children.
    // Buttons that are off are hidden, not greyed.
    const bool on[7] = {tipo == EnCola, tipo == EnCola, tipo == EnCola,
                        (tipo == Impresora && hijos > 0) || tipo == EnCola,
                        tipo == Impreso, tipo == Impreso || tipo == Cancelado,
                        (tipo == Rama && hijos > 0) || tipo == Impreso};
    for (int i = 0; i < 7; ++i) {
        acciones_[i]->setEnabled(on[i]);
        botones_[i]->setVisible(on[i]);
    }
}

void TFrmMonitor::imprimir(bool conResumen)
{
    int id = 0;
    if (tipoSeleccion(&id) != EnCola)
        return;
    // The job must still belong to its station's session before the operator is asked.
    if (monitor_.ComprobarUsuario(id) == MonitorImpresion::Resultado::NoUsuario) {
        MessageBox::error(this, t(QStringLiteral("NoUsuario"), QStringLiteral("El usuario del trabajo ya no está en el puesto")));
        return;
    }
    if (!MessageBox::confirm(this, t(QStringLiteral("ImprimirTrabajo"), QStringLiteral("¿Imprimir el trabajo?"))))
        return;
    switch (monitor_.ImprimirTrabajo(id, conResumen)) {
    case MonitorImpresion::Resultado::NoUsuario:
        MessageBox::error(this, t(QStringLiteral("NoUsuario"), QStringLiteral("El usuario del trabajo ya no está en el puesto")));
        break;
    case MonitorImpresion::Resultado::NoCreditoImpresion:
        MessageBox::error(this, t(QStringLiteral("NoCreditoImpresion"), QStringLiteral("No hay crédito de impresión suficiente")));
        break;
    default:
        break;
    }
}

void TFrmMonitor::ImprimirTrabajoClick() { imprimir(false); }
void TFrmMonitor::ImprimirConResumenClick() { imprimir(true); }

void TFrmMonitor::CancelarTrabajoClick()
{
    int id = 0;
    if (tipoSeleccion(&id) != EnCola)
        return;
    if (MessageBox::confirm(this, t(QStringLiteral("CancelarTrabajo"), QStringLiteral("¿Cancelar el trabajo?"))))
        monitor_.CancelarTrabajo(id, false);
}

void TFrmMonitor::CancelarTodosLosTrabajosClick()
{
    QString imp;
    const Tipo tipo = tipoSeleccion(nullptr, &imp);
    // On a waiting job, "cancel all" applies to that job's printer, taken from the item's printer
    // role.
    if (tipo != Impresora && tipo != EnCola)
        return;
    if (MessageBox::confirm(this, t(QStringLiteral("CancelarTrabajos"), QStringLiteral("¿Cancelar todos los trabajos?"))))
        monitor_.CancelarTodosLosTrabajos(imp);
}

void TFrmMonitor::IntentarReimprimirClick()
{
    int id = 0;
    if (tipoSeleccion(&id) != Impreso)
        return;
    if (MessageBox::confirm(this, t(QStringLiteral("IntentarReimprimir"), QStringLiteral("¿Intentar reimprimir el trabajo?"))))
        monitor_.IntentarReimprimir(id);
}

void TFrmMonitor::EliminarTrabajoClick()
{
    int id = 0;
    const Tipo tipo = tipoSeleccion(&id);
    // Cancelled entries can be deleted but not reprinted, since reprinting requires a printed job.
    if (tipo != Impreso && tipo != Cancelado)
        return;
    if (MessageBox::confirm(this, t(QStringLiteral("EliminarTrabajo"), QStringLiteral("¿Eliminar el trabajo?"))))
        monitor_.EliminarTrabajo(id);
}

void TFrmMonitor::EliminarTodosLosTrabajosClick()
{
    const Tipo tipo = tipoSeleccion();
    if (tipo != Rama && tipo != Impreso)
        return;
    if (MessageBox::confirm(this, t(QStringLiteral("EliminarTrabajos"), QStringLiteral("¿Eliminar todos los trabajos?"))))
        monitor_.EliminarTodosLosTrabajos();
}

} // namespace orv
