#include "console/app/ui/TFrmMain.h"
#include "console/app/ImagenesBarraEstado.h"
#include "console/accounts/ui/PaginaCuentas.h"
#include "console/layout/ui/CuerpoPanel.h"
#include "console/stations/TareaCliente.h"
#include "shared/tariffs/Tarifas.h"
#include "console/app/ui/ConsoleEvents.h"
#include "shared/login/ui/ProgramLogin.h"
#include "console/grid/ui/GridConsole.h"
#include "console/layout/ui/LayoutAnclaje.h"
#include "console/printmonitor/ui/MonitorConsola.h"
#include "console/app/ProgramLauncher.h"
#include "console/grid/RejillaPuestos.h"
#include "console/grid/ui/RejillaVista.h"
#include "console/app/PuestosSubsystems.h"
#include "console/receipts/ui/ReciboVentana.h"
#include "shared/change/ui/TFrmcambio.h"
#include "console/sessions/SesionTickets.h"
#include "shared/db/Database.h"
#include "shared/db/Disponibilidad.h"
#include "shared/tickets/TicketService.h"
#include "console/supervision/ui/SupervisionListas.h"
#include "console/protocol/StationProtocol.h"
#include "console/app/StationProtocolConsole.h"
#include "console/app/ui/VentanaAvisos.h"
#include "console/keypad/ui/TecladoConsola.h"
#include "console/keypad/ui/TFrmOpen.h"
#include "console/app/ui/TFrmAcercade.h"
#include "console/app/ui/TFrmprogress.h"
#include "console/app/ui/TXPMenuItemPainter.h"
#include "platform/ProgramHelp.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "platform/MessageBox.h"
#include "platform/ProgramLanguage.h"
#include "platform/ProgramPaths.h"
#include <QAction>
#include <QApplication>
#include <QStyle>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QScopeGuard>
#include <QSplitter>
#include <QStatusBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace orv {

namespace {

struct MenuItem {
    const char *menu;
    const char *name;
    const char *caption;
    int image;
    int hiddenImage;   // -1: not a panel toggle
};

const MenuItem kMenu[] = {
    {"Archivo", "Preferencias", "Preferencias...", 0, -1},
    {"Archivo", "CambiodeOperador", "Cambio de Operador...", 21, -1},
    {"Archivo", "-", "", -1, -1},
    {"Archivo", "Salir", "Salir", 1, -1},
    {"Ver", "PanelDeNavegacion", "Panel de navegación", 2, 3},
    {"Ver", "Acciones", "Acciones", 4, 5},
    {"Ver", "MonitorDeImpresiones", "Monitor de impresiones", 6, 7},
    {"Ver", "Mensajes", "Conversaciones", 8, 9},
    {"Ver", "BarraDeEstado", "Barra de estado", 10, 11},
    {"Ver", "-", "", -1, -1},
    {"Ver", "RestaurarEscritorioPredeterminado", "Restaurar escritorio predeterminado", 12, -1},
    {"Ir", "Equipos", "Equipos", 13, -1},
    {"Ir", "Supervision", "Supervisión", 14, -1},
    {"Ir", "-", "", -1, -1},
    {"Ir", "VentadeTPV", "Venta de TPV...", 15, -1},
    {"Ir", "Consoladecontrolremoto", "Consola de control remoto...", 16, -1},
    {"Ir", "Informes", "Informes...", 17, -1},
    {"Ayuda", "AyudaDeControl", "Ayuda de Orvenda 2008", 18, -1},
    {"Ayuda", "-", "", -1, -1},
    {"Ayuda", "AcercaDe", "Acerca de ...", 19, -1},
};

const struct { const char *name; const char *caption; } kTopMenus[] = {
    {"Archivo", "&Archivo"}, {"Ver", "&Ver"}, {"Ir", "&Ir"}, {"Ayuda", "A&yuda"},
};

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

const char *kStyle = R"(
QLabel[orvHeader="true"] {
    color: white; font-weight: bold; padding-left: 8px;
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #5a7fb5, stop:1 #3465a4);
}
QWidget[orvBody="true"] { background: #ffffff; }
QWidget#JvAccionesBody { background: #eef2f8; }
QFrame#JvNavegacion QToolButton {
    text-align: left; padding: 4px 8px; border: none; border-top: 1px solid #c3cbd6;
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f4f6fa, stop:1 #dde3ec);
    font-weight: bold;
}
QFrame#JvNavegacion QToolButton:checked {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #fbe7a8, stop:1 #f6c85a);
}
QLabel[orvHeader="true"][orvFoco="true"] {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f0c2b4, stop:1 #e7a38f);
}
QStatusBar QLabel { padding: 0 4px; }
QStatusBar::item { border: 1px solid #b8bec8; }
)";

} // namespace

TFrmMain::TFrmMain(PuestosSubsystems &subsystems, ConsoleData &data, ProgramLogin &login, QWidget *parent)
    : QMainWindow(parent), subs_(subsystems), login_(login), startup_(subsystems, data, this)
{
    // FormCreate
    setObjectName(QStringLiteral("FrmMain"));
    {
        IniFile ini(ProgramPaths::configIni());
        lenguaje_.loadFile(ProgramPaths::languageFile(QStringLiteral("FrmMain")));
        lenguaje_.setLanguage(ini.readInt(QStringLiteral("Language"), QStringLiteral("Language"), 1));
        ProgramLanguage::apply(lenguaje_);
    }
    setWindowTitle(QApplication::applicationDisplayName());
    if (windowTitle().isEmpty())
        setWindowTitle(QStringLiteral("Orvenda 2008"));
    if (!icons_.menu.isEmpty())
        setWindowIcon(QIcon(IconLists::at(icons_.panel, 0)));
    setStyleSheet(QString::fromLatin1(kStyle));
    statusImages_ = ImagenesBarraEstado(icons_);
    buildMenu();
    buildPanels();
    buildStatusBar();
    applyTexts();

    timerLoad_.setObjectName(QStringLiteral("TimerLoad"));
    timerLoad_.setInterval(500);
    timerLoad_.setSingleShot(true);
    connect(&timerLoad_, &QTimer::timeout, this, &TFrmMain::TimerLoadTimer);

    events_ = new ConsoleEventFilter(this);
    events_->setKeyHook([this](QKeyEvent *e) {
        return subs_.keyboardHook(e->key(), e->modifiers(), e->type() == QEvent::KeyPress);
    });
    qApp->installEventFilter(events_);

    progress_ = new TFrmprogress(lenguaje_.language(), this);
    terminate_ = [](int code) { QCoreApplication::exit(code); };
    resize(1024, 700);

    // Printing of slips, the cash drawer and the change dialog, for the whole run.
    impresion_ = new ImpresionConsola(this, [this]() -> Database * { return login_.database().get(); }, lenguaje_);
    // The header of the panel that holds the focus is highlighted, docked or floating.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *ahora) {
        for (QWidget *panel : {jvNavegacion_, jvContenido_, jvAcciones_, jvMonitor_, jvMensajes_}) {
            if (!panel)
                continue;
            const bool foco = ahora && panel->isAncestorOf(ahora);
            for (QLabel *cab : panel->findChildren<QLabel *>()) {
                if (!cab->property("orvHeader").toBool() || cab->property("orvFoco").toBool() == foco)
                    continue;
                cab->setProperty("orvFoco", foco);
                cab->style()->unpolish(cab);
                cab->style()->polish(cab);
            }
        }
    });
    // Closing the change dialog, however it is closed, ends a keypad dialog it was shown from.
    impresion_->setAlCerrarCambio([this] {
        for (TFrmOpen *k : findChildren<TFrmOpen *>())
            if (k->isVisible())
                k->reject();
    });

    // The station protocol; its database errors, like those of the timers, are non-modal notices.
    StationProtocol *protocolo = InstalarProtocolo(subs_, this);
    InstalarAvisos(this, subs_, lenguaje_);
    InstalarAvisoReinicio(this, lenguaje_, [this] { return iniciadaEn_; });
    instalarVistas(protocolo);
}

void TFrmMain::instalarVistas(StationProtocol *protocolo)
{
    // The station views: grid, navigation trees and action panel in the panels' bodies.
    GridConsole::Entorno env;
    env.lenguaje = &lenguaje_;
    env.iconos = &icons_;
    env.iconoEstado = [this](int n) { return iconoEstado(n); };
    env.alturaFila = [this] { return rowHeight_; };
    env.operador = [this] { return login_.operatorName(); };
    env.database = [this]() -> Database * { return login_.database().get(); };
    env.barraEstado = [this](const QString &key, int tag) { ActualizarBarraEstado({}, {}, {}, key, tag); };
    grid_ = new GridConsole(this, subs_, std::move(env));
    // The content lists (movements, tickets, stations of a group) and the administration they offer.
    listas_ = InstalarListas(this, *grid_, subs_, lenguaje_, [this] { return login_.operatorName(); },
                   [this]() -> Database * { return login_.database().get(); },
                   impresion_ ? &impresion_->recibos() : nullptr);
    // Station-time lines on tickets carry the station's word in the console's language.
    subs_.sesionTickets().setTextoPuesto([this] { return lenguaje_.str(QStringLiteral("puesto_m"), QStringLiteral("Puesto ")); });
    // A counter session completed onto the ticket the change dialog shows (a station sharing
    // it whose client logged out): the dialog and the keypad show the ticket as it now stands.
    // Read once the close is committed: the hook runs inside its transaction.
    subs_.sesionTickets().setAlCompletarTicket([this](const VistaTicket &v) {
        if (v.idTick != 0)
            QTimer::singleShot(0, this, [this, id = v.idTick] { refrescarTicket(id); });
    });
    // The print-job monitor and the message queue in their panels.
    cola_ = InstalarMonitorConsola(this, subs_, protocolo, grid_, lenguaje_.language(),
                           [this] { return login_.operatorName(); },
                           [this]() -> Database * { return login_.database().get(); },
                           {statusImages_, ImagenesMensajes(icons_)}).ventanaCola;
    // The keypad dialog confirms and parameterises the station actions.
    EntornoTeclado teclado;
    teclado.lenguaje = &lenguaje_;
    teclado.operador = [this] { return login_.operatorName(); };
    teclado.database = [this]() -> Database * { return login_.database().get(); };
    // A closed counter sale goes to the cash change dialog, which prints its receipt.
    teclado.cambio = [this](const CobroTeclado &c) {
        if (!impresion_)
            return;
        CobroConsola cobro;
        cobro.total = c.vista.aCobrar();
        for (const ParteCobro &p : c.partes)
            cobro.partes << ImpresionRecibos::ParteCobro{p.idTick, p.ahora, p.pendiente};
        for (const VistaTicket::Fila &f : c.sueltas)
            cobro.sueltas << std::make_pair(f.articulo, f.importe);
        if (cobro.partes.isEmpty() && c.vista.idTick != 0)
            cobro.partes << ImpresionRecibos::ParteCobro{c.vista.idTick, cobro.total, Money()};
        impresion_->MostrarCobro(cobro);
    };
    teclado.cuentasCreadas = [this] {
        if (cuentas_) {
            cuentas_->MostrarTotalesCuentas();
            cuentas_->refrescar();
        }
    };
    InstalarTeclado(*grid_, subs_, std::move(teclado), this);
    instalarCuentas();
}

void TFrmMain::refrescarTicket(int idTick)
{
    if (!impresion_ || !impresion_->cambio().isVisible() || impresion_->cambio().modelo().idTicket() != idTick)
        return;
    Database *db = login_.database().get();
    if (!db)
        return;
    VistaTicket t;
    try {
        TicketService s(*db);
        t = subs_.sesionTickets().VistaDeTicket(s, idTick);
    } catch (const DbError &) {
        return;   // the dialog keeps what it shows: no box from the station timer's work
    }
    if (!t.conTicket)
        return;
    const std::optional<Money> anadido = impresion_->ActualizarTicket(idTick, t.total);
    if (!anadido)
        return;
    for (TFrmOpen *k : findChildren<TFrmOpen *>())
        if (k->isVisible())
            k->logica().ticketCompletado(t, *anadido);
}

void TFrmMain::instalarCuentas()
{
    // The accounts and prepaid codes page, below the station trees of the navigation panel.
    PaginaCuentas::Entorno env;
    env.database = [this]() -> Database * { return login_.database().get(); };
    env.cuentas = &subs_.cuentas();
    env.lenguaje = &lenguaje_;
    env.operador = [this] { return login_.operatorName(); };
    env.idTax = [] { return consoleSettings().IdTaxGeneral; };
    // Read when an editor opens, so a tariff added in Parametros is offered (and the default
    // position resolved) without a restart.
    env.tarifas = [this] {
        Database *db = login_.database().get();
        return db ? NombresTarifas(*db) : QStringList();
    };
    env.impresion = impresion_;
    env.barraEstado = [this](const QString &p1, const QString &p2) { ActualizarBarraEstado({}, p1, p2, {}, 0); };
    env.enSesion = [this](const QString &login) -> std::optional<SaldoEnSesion> {
        for (const auto &t : subs_.puestos().ListaTareas())
            if (t->conCuenta() && t->enSesion() && t->Cuenta.compare(login, Qt::CaseInsensitive) == 0) {
                SaldoEnSesion s;
                s.segundos = std::max<std::int64_t>(0, t->Tiempo / 1000);
                s.dinero = t->Pagado - t->Coste;
                return s;
            }
        return std::nullopt;
    };
    // A receipt's card printed during the account's session shows what the station shows.
    if (impresion_)
        impresion_->recibos().setSaldoEnSesion([enSesion = env.enSesion](const QString &login)
                                                   -> std::optional<ImpresionRecibos::SaldoVivo> {
            if (const auto s = enSesion(login))
                return ImpresionRecibos::SaldoVivo{s->segundos, s->dinero};
            return std::nullopt;
        });
    QVBoxLayout *nav = CuerpoPanel(this, QStringLiteral("JvNavegacionBody"));
    cuentas_ = new PaginaCuentas(std::move(env), nav ? nav->parentWidget() : this);
    if (nav) {
        // The navigation pane over the accounts, the bar between them moved by the operator.
        auto *pane = nav->parentWidget()->findChild<QWidget *>(QStringLiteral("JvNavegacionUp"), Qt::FindDirectChildrenOnly);
        spNavegacionUp_ = new QSplitter(Qt::Vertical, nav->parentWidget());
        spNavegacionUp_->setObjectName(QStringLiteral("SpNavegacionUp"));
        spNavegacionUp_->setChildrenCollapsible(false);
        spNavegacionUp_->setHandleWidth(4);
        if (pane) {
            nav->removeWidget(pane);
            spNavegacionUp_->addWidget(pane);
        }
        spNavegacionUp_->addWidget(cuentas_);
        spNavegacionUp_->setStretchFactor(0, 0);
        spNavegacionUp_->setStretchFactor(spNavegacionUp_->count() - 1, 1);
        nav->addWidget(spNavegacionUp_, 1);
        spNavegacionUp_->installEventFilter(this);
        connect(spNavegacionUp_, &QSplitter::splitterMoved, this, [this] { mitadNavegacion_ = false; });
    }
    // "Incrementar prepago" on a station in session with a login tops up that account or code.
    grid_->setRecargaCuenta([this](const TTareaCliente &t) { cuentas_->RecargarDesdePuesto(t.Cuenta, t.TipoTarifa); });
}

TFrmMain::~TFrmMain()
{
    // The panels go with this window: the header highlight must not follow the focus meanwhile.
    if (qApp) {
        QObject::disconnect(qApp, &QApplication::focusChanged, this, nullptr);
        qApp->removeEventFilter(events_);
    }
    // The notices outlive this window and its language.
    QuitarAvisos(subs_);
    // The panels go now, while the language, pictures and row height they read are still there:
    // a header or a list repainting as it is taken down would otherwise read freed members.
    QList<QPointer<QWidget>> hijos;
    for (QWidget *w : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        hijos << w;
    for (const QPointer<QWidget> &w : std::as_const(hijos))
        delete w.data();
}

QAction *TFrmMain::menuAction(const QString &name) const
{
    return actions_.value(name, nullptr);
}

void TFrmMain::buildMenu()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("JvMainMenu"));
    painter_ = new TXPMenuItemPainter;
    painter_->setParent(this);
    bar->setStyle(painter_);
    for (const auto &m : kTopMenus) {
        QMenu *menu = bar->addMenu(QString::fromUtf8(m.caption));
        menu->setObjectName(QString::fromLatin1(m.name));
        menu->setStyle(painter_);
        menus_.insert(QString::fromLatin1(m.name), menu);
        // A click on a menu title leaves no control active: the panels' headers go back to rest.
        connect(menu, &QMenu::aboutToShow, this, [this] {
            if (QWidget *f = QApplication::focusWidget(); f && isAncestorOf(f))
                f->clearFocus();
        });
    }
    for (const MenuItem &item : kMenu) {
        QMenu *menu = menus_.value(QString::fromLatin1(item.menu));
        if (QLatin1String(item.name) == QLatin1String("-")) {
            menu->addSeparator();
            continue;
        }
        QAction *a = menu->addAction(QString::fromUtf8(item.caption));
        a->setObjectName(QString::fromLatin1(item.name));
        a->setIconVisibleInMenu(true);
        setMenuImage(a, item.image);
        a->setProperty("orvHiddenImage", item.hiddenImage);
        actions_.insert(a->objectName(), a);
    }
    connect(actions_["Preferencias"], &QAction::triggered, this, &TFrmMain::PreferenciasClick);
    connect(actions_["CambiodeOperador"], &QAction::triggered, this, &TFrmMain::CambiodeOperadorClick);
    connect(actions_["Salir"], &QAction::triggered, this, &TFrmMain::SalirClick);
    connect(actions_["VentadeTPV"], &QAction::triggered, this, &TFrmMain::VentadeTPVClick);
    connect(actions_["Consoladecontrolremoto"], &QAction::triggered, this, &TFrmMain::ConsoladecontrolremotoClick);
    connect(actions_["Informes"], &QAction::triggered, this, &TFrmMain::InformesClick);
    connect(actions_["AyudaDeControl"], &QAction::triggered, this, &TFrmMain::AyudaDeControlClick);
    connect(actions_["AcercaDe"], &QAction::triggered, this, &TFrmMain::AcercaDeClick);
    // Ir > Equipos and Ir > Supervisión: the page, with the focus on its tree.
    for (int page : {0, 1})
        connect(actions_[page == 0 ? "Equipos" : "Supervision"], &QAction::triggered, this, [this, page] {
            setNavigationPage(page);
            if (auto *tree = jvNavegacion_->findChild<QWidget *>(QStringLiteral("JvNavegacionTreeView%1").arg(page)); tree && tree->isVisible())
                tree->setFocus(Qt::OtherFocusReason);
        });
    connect(actions_["RestaurarEscritorioPredeterminado"], &QAction::triggered, this,
            &TFrmMain::RestaurarEscritorioPredeterminadoClick);
}

void TFrmMain::setMenuImage(QAction *a, int image)
{
    // The menu's picture and, for a disabled item, its grey twin at the same position.
    QIcon icon(IconLists::at(icons_.menu, image));
    const QPixmap disabled = IconLists::at(icons_.disabledMenu, image);
    if (!disabled.isNull())
        icon.addPixmap(disabled, QIcon::Disabled);
    a->setIcon(icon);
    a->setProperty("orvImage", image);
}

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
                                        spContenido_, QStringLiteral("JvMonitorAnclaje"), titulo,
                                        QStringLiteral("Aquí puede anclar el monitor de impresiones"));
    anclajeMensajes_ = new LayoutAnclaje(jvMensajes_, jvMensajes_->findChild<QWidget *>(QStringLiteral("JvMensajesHeader")),
                                         spAccionesMensajes_, QStringLiteral("JvMensajesAnclaje"), titulo,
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

void TFrmMain::setMenuShown(const QString &item, bool shown)
{
    QAction *a = actions_.value(item);
    const int hidden = a->property("orvHiddenImage").toInt();
    setMenuImage(a, shown ? hidden - 1 : hidden);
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
    if (show)
        hacerSitio(spContenido_, jvContenido_, qMax(jvMonitor_->height(), jvMonitor_->minimumSizeHint().height()));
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

void TFrmMain::setNavigationPage(int page)
{
    if (page < 0 || page > 1)
        return;
    navPages_[page]->setChecked(true);
    navHeader_->setText(navPages_[page]->text());
    subs_.showNavigationPage(page);
}

void TFrmMain::buildStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("JvStatusBar"));
    bar->setSizeGripEnabled(true);
    for (int i = 0; i < 4; ++i) {
        auto *l = new QLabel(bar);
        l->setObjectName(QStringLiteral("JvStatusBarPanel%1").arg(i));
        l->setMinimumHeight(20);
        if (i < 3)
            bar->addWidget(l);
        else
            bar->addWidget(l, 1);
        panels_[i] = l;
    }
}

void TFrmMain::applyTexts()
{
    lenguaje_.apply(this);
    const QString captions = QStringLiteral("Captions");
    for (auto it = menus_.cbegin(); it != menus_.cend(); ++it)
        it.value()->setTitle(lenguaje_.text(captions, it.key() + QStringLiteral(".Caption"), it.value()->title()));
    for (auto it = actions_.cbegin(); it != actions_.cend(); ++it)
        it.value()->setText(lenguaje_.text(captions, it.key() + QStringLiteral(".Caption"), it.value()->text()));
    for (QToolButton *b : navPages_)
        if (b)
            b->setText(lenguaje_.text(captions, b->objectName() + QStringLiteral(".Caption"), b->text()));
    if (navHeader_)
        navHeader_->setText(navPages_[navPages_[0]->isChecked() ? 0 : 1]->text());
    if (cuentas_)
        cuentas_->retraducir();
    const QString zona = tr2(QStringLiteral("ZonaAnclaje"), QStringLiteral("Zona de anclaje"));
    if (anclajeMonitor_)
        anclajeMonitor_->setTextos(zona, tr2(QStringLiteral("AnclarMonitor"), QStringLiteral("Aquí puede anclar el monitor de impresiones")));
    if (anclajeMensajes_)
        anclajeMensajes_->setTextos(zona, tr2(QStringLiteral("AnclarMensajes"), QStringLiteral("Aquí puede anclar el panel de mensajes")));
    if (!operadorMostrado_.isNull())
        ActualizarBarraEstado(textoOperador(operadorMostrado_), {}, {}, {}, -1);
    repaintPanel3();
}

void TFrmMain::ActualizarBarraEstado(std::optional<QString> p0, std::optional<QString> p1,
                                     std::optional<QString> p2, std::optional<QString> p3, int tag)
{
    const bool repaint3 = status_.update(std::move(p0), std::move(p1), std::move(p2), std::move(p3), tag);
    for (int i = 0; i < 3; ++i)
        panels_[i]->setText(status_.text(i));
    if (repaint3)
        repaintPanel3();
}

void TFrmMain::repaintPanel3()
{
    // Panel 3 shows the translated text of its key, after the picture the tag names.
    QLabel *l = panels_[3];
    if (!l)
        return;
    const QString key = status_.text(3).trimmed();
    const QString text = key.isEmpty() ? QString() : lenguaje_.str(key, key);
    const QPixmap pic = status_.tag() >= 0 ? IconLists::at(statusImages_, status_.tag()) : QPixmap();
    // The panel takes the room its text needs from the content's two panels (a notice such as
    // the restart one is longer than the right-hand column is wide).
    anchoPanel3_ = text.isEmpty() ? 0 : l->fontMetrics().horizontalAdvance(text) + (pic.isNull() ? 0 : pic.width() + 2) + 12;
    updateStatusWidths();
    if (pic.isNull()) {
        l->setText(text);
        return;
    }
    // As wide as the text needs, not as the panel was: the picture sets the panel's least width.
    QPixmap composed(qMax(1, anchoPanel3_), qMax(1, l->height()));
    composed.fill(Qt::transparent);
    QPainter p(&composed);
    const int y = (composed.height() - pic.height()) / 2;
    if (pic.height() <= composed.height() && pic.width() <= composed.width())
        p.drawPixmap(1, y, pic);
    p.setPen(l->palette().color(QPalette::WindowText));
    p.drawText(QRect(pic.width() + 2, 0, composed.width() - pic.width() - 2, composed.height()),
               Qt::AlignVCenter | Qt::AlignLeft, text);
    p.end();
    l->setPixmap(composed);
}

void TFrmMain::updateStatusWidths()
{
    // With the navigation panel hidden, panel 0 (the operator) keeps its width and the content's
    // two panels take what is left under the content.
    const bool navShown = jvNavegacion_ && !jvNavegacion_->isHidden();
    const int nav = navShown ? jvNavegacion_->width() : anchoNavegacion_;
    int content = spContenido_ ? spContenido_->width() : width();
    if (!navShown)
        content = qMax(-3, content - nav);
    std::array<int, 3> w = statusPanelWidths(nav, content);
    // Fixed widths wider than the bar would overlap there: the two content panels give up the
    // excess, leaving room for the gaps, the last panel's frame and the size grip.
    if (QStatusBar *bar = statusBar(); bar && bar->width() > 0) {
        const int exceso = w[0] + w[1] + w[2] - (bar->width() - 40 - anchoPanel3_);
        if (exceso > 0) {
            w[1] -= exceso / 2;
            w[2] -= exceso - exceso / 2;
        }
    }
    for (int i = 0; i < 3; ++i)
        panels_[i]->setFixedWidth(qMax(0, w[i]));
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

void TFrmMain::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    updateStatusWidths();
}

void TFrmMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!shownOnce_) {
        shownOnce_ = true;
        FormShow();
    }
}

void TFrmMain::FormShow()
{
    AplicarDisposicion();
    cargarIconosEstado();
    {
        IniFile ini(ProgramPaths::configIni());
        rowHeight_ = ini.readInt(QStringLiteral("JvContenidoStringGrid"), QStringLiteral("RowHeight"), 21);
    }
    updateStatusWidths();
    ActualizarBarraEstado({}, {}, {}, QStringLiteral(" "), -1);
    if (timerLoadTag_ == 1)
        QTimer::singleShot(0, this, [this] {
            // Sized to the screen first, for desktops without a window manager to maximise it.
            if (QScreen *scr = screen())
                resize(scr->availableGeometry().size());
            showMaximized();
        });
    timerLoadEnabled_ = true;
    timerLoad_.start();
}

void TFrmMain::cargarIconosEstado()
{
    IniFile ini(ProgramPaths::configIni());
    for (int n = 0; n < 11; ++n) {
        const StatusIconSpec icon = parseStatusIconSpec(
            ini.readString(QStringLiteral("JvContenidoStringGrid"), QStringLiteral("Icon%1").arg(n)));
        QPixmap pic;
        if (icon.hasFile)
            pic = IconLibrary::extractSmallIcon(ProgramPaths::resolveIn(ProgramPaths::home(), icon.file), icon.index);
        iconosEstado_[n] = pic.isNull() ? IconLists::at(icons_.iconosCore, statusIconFallback(n)) : pic;
    }
}

void TFrmMain::TimerLoadTimer()
{
    if (!timerLoadEnabled_)
        return;
    timerLoadEnabled_ = false;
    timerLoad_.stop();
    // However the start ends (an exception included), the metering's deadline is back after it.
    const auto finInicio = qScopeGuard([this] {
        plazoInicio_.reset();
        dbInicio_.reset();
    });
    const ConsoleStartup::Result r = startup_.run(*this);
    startResult_ = r;
    if (r == ConsoleStartup::Result::Cancelled) {
        close();
        terminate_(0);
    } else if (r == ConsoleStartup::Result::Failed) {
        QString text = startup_.errorText();
        if (startup_.failedPort() != 0)
            text = tr2(QStringLiteral("PuertoOcupado"), QStringLiteral("No se puede abrir el puerto de los puestos"))
                   + QStringLiteral(" %1: %2").arg(startup_.failedPort()).arg(startup_.errorText());
        MessageBox::error(this, text, tr2(QStringLiteral("Atencion"), QStringLiteral("Atención")));
        close();
        terminate_(1);
    } else if (impresion_) {
        impresion_->recibos().ElegirImpresora();
    }
    if (r == ConsoleStartup::Result::Started)
        iniciadaEn_ = Clock::instance().now();
    if (r == ConsoleStartup::Result::Started && cuentas_) {
        // The account and code totals, and the accounts tab with its actions.
        cuentas_->JvTabCuentasTabSelected(0);
        cuentas_->MostrarTotalesCuentas();
    }
    emit startFinished(int(r));
}

std::optional<QString> TFrmMain::login()
{
    if (!login_.exec(false))
        return std::nullopt;
    // The connection's short answer deadline protects the metering, which has not begun yet. On
    // a loaded machine a start statement may pass it, and the server may then take longer than
    // the check allows to open a second connection: the start would drop its own healthy
    // connection and end in a failure box. Until the start ends, the server gets the time a
    // connection is opened with (longer than the start's own longest lock wait, a second).
    dbInicio_ = login_.database();
    if (dbInicio_)
        plazoInicio_ = std::make_unique<PlazoRespuesta>(*dbInicio_, 2000, 1000);
    emit loggedIn();
    return login_.operatorName();
}

QString TFrmMain::textoOperador(const QString &name) const
{
    return tr2(QStringLiteral("Operador"), QStringLiteral("Operador")) + QLatin1Char(' ') + name;
}

void TFrmMain::showOperator(const QString &name)
{
    // Kept so that a change of language writes it again in the new one.
    operadorMostrado_ = name.isNull() ? QStringLiteral("") : name;
    ActualizarBarraEstado(textoOperador(name), {}, {}, QStringLiteral(" "), -1);
}

void TFrmMain::lockUpdates(bool locked)
{
    setUpdatesEnabled(!locked);
}

void TFrmMain::processEvents()
{
    QCoreApplication::processEvents();
}

void TFrmMain::setLanguage(int oneBased)
{
    lenguaje_.setLanguage(oneBased);
    ProgramLanguage::apply(lenguaje_);
    login_.setLanguage(oneBased);
    if (progress_)
        progress_->setLanguage(oneBased);
    applyTexts();
}

void TFrmMain::closeEvent(QCloseEvent *event)
{
    // FormClose
    ConsoleStartup::Progress p;
    p.begin = [this](int) { progress_->setPosition(0); progress_->show(); QCoreApplication::processEvents(); };
    p.step = [this](int done, int total) { progress_->setPosition(done * 100 / total); QCoreApplication::processEvents(); };
    const bool saved = startup_.shutdown(p);
    if (saved)
        GuardarDisposicion();
    if (progress_->isVisible())
        progress_->close();
    if (!startup_.saveErrors().isEmpty())
        MessageBox::error(this, startup_.saveErrors().join(QLatin1Char('\n')),
                          tr2(QStringLiteral("Atencion"), QStringLiteral("Atención")));
    event->accept();
    // Every other window of the console (chat windows float on their own) goes with this one, so
    // that the process ends.
    // (Windows of this one, such as a floating panel, go when it is hidden.)
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w != this && !w->parentWidget() && w->isVisible())
            w->close();
}

void TFrmMain::PreferenciasClick() { iniciarPrograma(QStringLiteral("Parametros")); }
void TFrmMain::VentadeTPVClick() { iniciarPrograma(QStringLiteral("TPV")); }
void TFrmMain::ConsoladecontrolremotoClick()
{
    if (!ProgramLauncher::start(QStringLiteral("Kestrow")))
        MessageBox::info(this, tr2(QStringLiteral("NoControlRemoto"),
                                   QStringLiteral("El programa de control remoto (Kestrow) no está instalado en la carpeta de los programas.")),
                         tr2(QStringLiteral("Atencion"), QStringLiteral("Atención")));
}
void TFrmMain::InformesClick() { iniciarPrograma(QStringLiteral("Reports")); }
void TFrmMain::AyudaDeControlClick()
{
    const QString why = ProgramHelp::open({}, lenguaje_);
    if (!why.isEmpty())
        MessageBox::info(this, why, tr2(QStringLiteral("Atencion"), QStringLiteral("Atención")));
}

void TFrmMain::iniciarPrograma(const QString &name)
{
    if (!ProgramLauncher::start(name))
        MessageBox::warning(this, tr2(QStringLiteral("NoPrograma"), QStringLiteral("No se ha podido iniciar el programa")) + QLatin1Char(' ')
                                      + name + QLatin1Char('.'),
                            tr2(QStringLiteral("Atencion"), QStringLiteral("Atención")));
}
void TFrmMain::SalirClick() { close(); }

void TFrmMain::CambiodeOperadorClick()
{
    if (login_.exec(true))
        showOperator(login_.operatorName());
}

void TFrmMain::AcercaDeClick()
{
    TFrmAcercade dlg(lenguaje_.language(), font(), this);
    dlg.exec();
}

} // namespace orv
