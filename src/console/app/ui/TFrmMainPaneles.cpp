// The main window's panels: navigation, content, print monitor and the right-hand column of
// actions and messages, how each is shown or hidden, and the room the window makes for them.
#include "console/app/ui/TFrmMain.h"
#include "console/app/PuestosSubsystems.h"
#include "console/accounts/ui/PaginaCuentas.h"
#include "console/layout/ui/LayoutAnclaje.h"
#include <QAction>
#include <QButtonGroup>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QSplitter>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace orv {

namespace {

// A panel of the window: a header bar with its caption over the body its subsystem fills.
QWidget *makePanel(QWidget *parent, const QString &name, const QString &headerName,
                   const QString &caption, const QPixmap &icon, QLabel **headerOut = nullptr)
{
    auto *panel = new QFrame(parent);
    panel->setObjectName(name);
    panel->setFrameShape(QFrame::StyledPanel);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *header = new QLabel(panel);
    header->setObjectName(headerName);
    header->setProperty("orvHeader", true);
    header->setText(caption);
    header->setMinimumHeight(26);
    if (!icon.isNull()) {
        header->setProperty("orvIcon", QVariant::fromValue(icon));
    }
    layout->addWidget(header);
    auto *body = new QWidget(panel);
    body->setObjectName(name + QStringLiteral("Body"));
    body->setProperty("orvBody", true);
    layout->addWidget(body, 1);
    if (headerOut)
        *headerOut = header;
    return panel;
}

} // namespace

void TFrmMain::buildPanels()
{
    spNavegacion_ = new QSplitter(Qt::Horizontal, this);
    spNavegacion_->setObjectName(QStringLiteral("SpNavegacion"));
    spNavegacion_->setChildrenCollapsible(false);
    spNavegacion_->setHandleWidth(4);

    // Navigation: the two pages' header, their room, and the page buttons at the bottom.
    jvNavegacion_ = makePanel(spNavegacion_, QStringLiteral("JvNavegacion"), QStringLiteral("JvNavegacionHeader0"),
                              QStringLiteral("Supervisión"), {}, &navHeader_);
    auto *navLayout = static_cast<QVBoxLayout *>(jvNavegacion_->layout());
    auto *group = new QButtonGroup(jvNavegacion_);
    const char *pageNames[] = {"JvNavegacionPage0", "JvNavegacionPage1"};
    const char *pageCaptions[] = {"Equipos", "Supervisión"};
    for (int i = 0; i < 2; ++i) {
        auto *b = new QToolButton(jvNavegacion_);
        b->setObjectName(QString::fromLatin1(pageNames[i]));
        b->setText(QString::fromUtf8(pageCaptions[i]));
        b->setIcon(QIcon(IconLists::at(icons_.panel, i)));
        b->setIconSize(QSize(24, 24));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setCheckable(true);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        b->setMinimumHeight(34);
        group->addButton(b, i);
        navLayout->addWidget(b);
        navPages_[i] = b;
    }
    navPages_[1]->setChecked(true);
    connect(group, &QButtonGroup::idClicked, this, &TFrmMain::setNavigationPage);

    spContenido_ = new QSplitter(Qt::Vertical, spNavegacion_);
    spContenido_->setObjectName(QStringLiteral("SpMonitor"));
    spContenido_->setChildrenCollapsible(false);
    spContenido_->setHandleWidth(4);
    jvContenido_ = makePanel(spContenido_, QStringLiteral("JvContenido"), QStringLiteral("JvContenidoHeader"),
                             QStringLiteral("Puestos"), {});
    jvMonitor_ = makePanel(spContenido_, QStringLiteral("JvMonitor"), QStringLiteral("JvMonitorHeader"),
                           QStringLiteral("Monitor de impresiones"), {});

    spAccionesMensajes_ = new QSplitter(Qt::Vertical, spNavegacion_);
    spAccionesMensajes_->setObjectName(QStringLiteral("JvAccionesMensajes"));
    spAccionesMensajes_->setChildrenCollapsible(false);
    spAccionesMensajes_->setHandleWidth(4);
    jvAccionesMensajes_ = spAccionesMensajes_;
    jvAcciones_ = makePanel(spAccionesMensajes_, QStringLiteral("JvAcciones"), QStringLiteral("JvAccionesHeader"),
                            QStringLiteral("Acciones"), {});
    jvMensajes_ = makePanel(spAccionesMensajes_, QStringLiteral("JvMensajes"), QStringLiteral("JvMensajesHeader"),
                            QStringLiteral("Conversaciones"), {});

    // The content takes what the window gains or loses; the side panels keep their sizes.
    spNavegacion_->setStretchFactor(0, 0);
    spNavegacion_->setStretchFactor(1, 1);
    spNavegacion_->setStretchFactor(2, 0);
    spContenido_->setStretchFactor(0, 1);
    spContenido_->setStretchFactor(1, 0);
    spAccionesMensajes_->setStretchFactor(0, 1);
    spAccionesMensajes_->setStretchFactor(1, 0);
    connect(spNavegacion_, &QSplitter::splitterMoved, this, [this] { updateStatusWidths(); });
    // The content column also changes width when a panel beside it is shown or hidden: the
    // status panels under it follow once the splitter has laid it out.
    spContenido_->installEventFilter(this);
    setCentralWidget(spNavegacion_);

    connect(actions_["PanelDeNavegacion"], &QAction::triggered, this, &TFrmMain::PanelDeNavegacionClick);
    connect(actions_["Acciones"], &QAction::triggered, this, &TFrmMain::AccionesClick);
    connect(actions_["Mensajes"], &QAction::triggered, this, &TFrmMain::MensajesClick);
    connect(actions_["MonitorDeImpresiones"], &QAction::triggered, this, &TFrmMain::MonitorDeImpresionesClick);
    connect(actions_["BarraDeEstado"], &QAction::triggered, this, &TFrmMain::BarraDeEstadoClick);

    // The print monitor and the message queue float out of their panels and dock back.
    const QString titulo = QStringLiteral("Zona de anclaje");
    anclajeMonitor_ = new LayoutAnclaje(jvMonitor_, jvMonitor_->findChild<QWidget *>(QStringLiteral("JvMonitorHeader")),
                                        QStringLiteral("JvMonitorAnclaje"), titulo,
                                        QStringLiteral("Aquí puede anclar el monitor de impresiones"));
    anclajeMensajes_ = new LayoutAnclaje(jvMensajes_, jvMensajes_->findChild<QWidget *>(QStringLiteral("JvMensajesHeader")),
                                         QStringLiteral("JvMensajesAnclaje"), titulo,
                                         QStringLiteral("Aquí puede anclar el panel de mensajes"));
    connect(anclajeMonitor_, &LayoutAnclaje::cerrada, this, [this] {
        if (!jvMonitor_->isHidden())
            MonitorDeImpresionesClick();
    });
    connect(anclajeMensajes_, &LayoutAnclaje::cerrada, this, [this] {
        if (!jvMensajes_->isHidden())
            MensajesClick();
    });
}

void TFrmMain::PanelDeNavegacionClick()
{
    setPanelNavegacion(jvNavegacion_->isHidden());
}

void TFrmMain::setPanelNavegacion(bool show)
{
    if (show == !jvNavegacion_->isHidden())
        return;
    if (!show)
        anchoNavegacion_ = jvNavegacion_->width();
    if (show)
        hacerSitio(spNavegacion_, jvContenido_, qMax(anchoNavegacion_, jvNavegacion_->minimumSizeHint().width()));
    const QList<int> antes = spNavegacion_->sizes();
    const int n = show ? qMax(anchoNavegacion_, jvNavegacion_->minimumSizeHint().width()) : antes.value(0);
    jvNavegacion_->setVisible(show);
    // With the right-hand column shown, the width freed or taken is shared with it in proportion.
    if (!jvAccionesMensajes_->isHidden()) {
        const int suma = panels_[1]->width() + panels_[2]->width();
        const RepartoNavegacion r = RepartirNavegacion(antes.value(1), antes.value(2), n, !show, suma);
        spNavegacion_->setSizes({show ? n : 0, qMax(0, r.contenido), qMax(0, r.columna)});
    } else if (show) {
        spNavegacion_->setSizes({n, qMax(0, antes.value(1) - n), 0});
    }
    setMenuShown(QStringLiteral("PanelDeNavegacion"), show);
    actions_["Equipos"]->setEnabled(show);
    actions_["Supervision"]->setEnabled(show);
    updateStatusWidths();
}

void TFrmMain::AccionesClick()
{
    setPanelDerecho(jvAcciones_, jvAcciones_->isHidden());
}

void TFrmMain::MensajesClick()
{
    setPanelDerecho(jvMensajes_, jvMensajes_->isHidden());
}

void TFrmMain::setPanelDerecho(QWidget *panel, bool show)
{
    // Hiding the last of the two hides the column; showing one first shows the column.
    if (show && jvAccionesMensajes_->isHidden())
        AccionesMensajesClick();
    panel->setVisible(show);
    if (!show && jvAcciones_->isHidden() && jvMensajes_->isHidden() && !jvAccionesMensajes_->isHidden())
        AccionesMensajesClick();
    if (panel == jvMensajes_) {
        setMenuShown(QStringLiteral("Mensajes"), show);
        anclajeMensajes_->panelVisible(show);
        emit mensajesVisibles(show);
    } else {
        setMenuShown(QStringLiteral("Acciones"), show);
    }
    updateStatusWidths();
}

void TFrmMain::AccionesMensajesClick()
{
    const bool show = jvAccionesMensajes_->isHidden();
    if (show)
        hacerSitio(spNavegacion_, jvContenido_, qMax(jvAccionesMensajes_->width(), jvAccionesMensajes_->minimumSizeHint().width()));
    jvAccionesMensajes_->setVisible(show);
    updateStatusWidths();
}

void TFrmMain::hacerSitio(QSplitter *sp, QWidget *contenido, int deseado)
{
    if (!sp || isMaximized() || isFullScreen() || !isVisible())
        return;
    const int i = sp->indexOf(contenido);
    const bool horizontal = sp->orientation() == Qt::Horizontal;
    const QSize minimo = contenido->minimumSizeHint().expandedTo(contenido->minimumSize());
    const int falta = deseado + sp->handleWidth() - (sp->sizes().value(i) - (horizontal ? minimo.width() : minimo.height()));
    if (falta > 0)
        resize(horizontal ? QSize(width() + falta, height()) : QSize(width(), height() + falta));
}

void TFrmMain::setAlturaNavegacion(int altura)
{
    if (!spNavegacionUp_ || spNavegacionUp_->count() < 2)
        return;
    const int total = qMax(spNavegacionUp_->height(), altura + 100);
    spNavegacionUp_->setSizes({altura, total - altura});
}

void TFrmMain::mitadNavegacion()
{
    if (!spNavegacionUp_ || spNavegacionUp_->count() < 2)
        return;
    // Half of the navigation panel: its pages' buttons and header count.
    const int panel = jvNavegacion_->height();
    const int total = spNavegacionUp_->height();
    setAlturaNavegacion(qBound(40, panel / 2, qMax(40, total - 60)));
}

void TFrmMain::MonitorDeImpresionesClick()
{
    const bool show = jvMonitor_->isHidden();
    if (show && !cuentasBajoPuestos_)
        hacerSitio(spContenido_, jvContenido_, qMax(jvMonitor_->height(), jvMonitor_->minimumSizeHint().height()));
    // Under the tree it shares the navigation panel's height, and shows with that panel.
    if (show && cuentasBajoPuestos_ && jvNavegacion_->isHidden())
        setPanelNavegacion(true);
    jvMonitor_->setVisible(show);
    setMenuShown(QStringLiteral("MonitorDeImpresiones"), show);
    anclajeMonitor_->panelVisible(show);
    emit monitorVisible(show);
}

void TFrmMain::BarraDeEstadoClick()
{
    const bool show = statusBar()->isHidden();
    statusBar()->setVisible(show);
    setMenuShown(QStringLiteral("BarraDeEstado"), show);
}

void TFrmMain::setMaximizedCount(int count)
{
    // The first `count` page buttons are large (caption beside the picture), the others small.
    maximizedCount_ = qBound(0, count, 2);
    for (int i = 0; i < 2; ++i) {
        QToolButton *b = navPages_[i];
        const bool grande = i < maximizedCount_;
        b->setToolButtonStyle(grande ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
        b->setIconSize(grande ? QSize(24, 24) : QSize(16, 16));
        b->setMinimumHeight(grande ? 34 : 24);
        // A small button is a square at the right of the pane's bottom strip.
        b->setSizePolicy(grande ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
        b->setFixedWidth(grande ? QWIDGETSIZE_MAX : 32);
        if (QLayout *l = jvNavegacion_->layout())
            l->setAlignment(b, grande ? Qt::Alignment() : Qt::AlignRight);
        b->setToolTip(grande ? QString() : b->text());
    }
}

void TFrmMain::colocarCuentas(bool bajoPuestos)
{
    if (!cuentas_ || !spNavegacionUp_ || bajoPuestos == cuentasBajoPuestos_)
        return;
    cuentasBajoPuestos_ = bajoPuestos;
    // A splitter takes a widget from another one as it is, shown or hidden by the View menu.
    QSplitter *bajoContenido = spContenido_;
    QSplitter *bajoArbol = spNavegacionUp_;
    if (!bajoPuestos)
        std::swap(bajoContenido, bajoArbol);
    bajoContenido->insertWidget(1, cuentas_);
    bajoArbol->insertWidget(1, jvMonitor_);
    // The grid and the lower pane of the navigation take what the window gains or loses.
    spContenido_->setStretchFactor(0, 1);
    spContenido_->setStretchFactor(1, 0);
    spNavegacionUp_->setStretchFactor(0, 0);
    spNavegacionUp_->setStretchFactor(1, 1);
}

void TFrmMain::setNavigationPage(int page)
{
    if (page < 0 || page > 1)
        return;
    navPages_[page]->setChecked(true);
    navHeader_->setText(navPages_[page]->text());
    subs_.showNavigationPage(page);
}

bool TFrmMain::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == spContenido_ && event->type() == QEvent::Resize)
        updateStatusWidths();
    // The default desktop's half holds while the window takes its size (maximised after the start).
    if (watched == spNavegacionUp_ && event->type() == QEvent::Resize && mitadNavegacion_)
        mitadNavegacion();
    return QMainWindow::eventFilter(watched, event);
}

} // namespace orv
