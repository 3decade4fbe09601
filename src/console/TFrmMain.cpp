/*
 * Builds and runs the console's main window: a menu bar from a static table, a three-column
 * splitter layout of captioned panels and a four-panel status bar, all retitled from the language
 * file. The constructor wires the application-wide keyboard hook and the station protocol, and
 * adds the station grid when the subsystems are PuestosSubsystems. The first show applies the
 * saved layout and starts a one-shot 500 ms timer. That timer's handler runs the start sequence,
 * and it closes the program on cancel or failure. Closing runs the shutdown with a progress dialog
 * and saves the layout to the config INI only when the shutdown returns true.
 */
#include "console/TFrmMain.h"
#include "console/ConsoleEvents.h"
#include "console/ConsoleLogin.h"
#include "console/GridConsole.h"
#include "console/ProgramLauncher.h"
#include "console/PuestosSubsystems.h"
#include "console/StationProtocol.h"
#include "console/StationProtocolConsole.h"
#include "console/TFrmAcercade.h"
#include "console/TFrmprogress.h"
#include "platform/IniFile.h"
#include "platform/MessageBox.h"
#include "platform/ProgramPaths.h"
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace orv {

namespace {

// One menu entry. A name of "-" makes a separator, and image indexes the menu icon list. For every
// panel toggle in kMenu the hidden picture is image + 1, which togglePanel relies on.
struct MenuItem {
    const char *menu;
    const char *name;
    const char *caption;
    int image;
    int hiddenImage;   // -1: not a panel toggle
};

// Items are added in this order under the top menu named in the first field. That field must be a
// kTopMenus name, because buildMenu looks the menu up by it.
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

// The plain names key menus_. The captions carry the ampersand that gives each menu its Alt
// shortcut.
const struct { const char *name; const char *caption; } kTopMenus[] = {
    {"Archivo", "&Archivo"}, {"Ver", "&Ver"}, {"Ir", "&Ir"}, {"Ayuda", "A&yuda"},
};

// A panel of the window: a header bar with its caption over an empty body that later work fills.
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
    // These dynamic properties are what the kStyle selectors orvHeader and orvBody match.
    header->setProperty("orvHeader", true);
    header->setText(caption);
    header->setMinimumHeight(26);
    if (!icon.isNull()) {
        // The icon is stored as a property on the header. It is not set as the label's pixmap.
        header->setProperty("orvIcon", QVariant::fromValue(icon));
    }
    layout->addWidget(header);
    auto *body = new QWidget(panel);
    // The body's name is the panel name plus Body, which the JvAccionesBody rule in kStyle depends
    // on.
    body->setObjectName(name + QStringLiteral("Body"));
    body->setProperty("orvBody", true);
    // Stretch 1 gives the body all the height the header leaves.
    layout->addWidget(body, 1);
    if (headerOut)
        *headerOut = header;
    return panel;
}

// Set once on the whole window. The property selectors match makePanel's markers, and the
// JvNavegacion rules style the page buttons, highlighting the checked one.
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
QStatusBar QLabel { padding: 0 4px; }
QStatusBar::item { border: 1px solid #b8bec8; }
)";

} // namespace

TFrmMain::TFrmMain(ConsoleSubsystems &subsystems, ConsoleData &data, ConsoleLogin &login, QWidget *parent)
    : QMainWindow(parent), subs_(subsystems), login_(login), startup_(subsystems, data, this)
{
    // FormCreate
    setObjectName(QStringLiteral("FrmMain"));
    {
        // The language number comes from the Language key of the config INI's Language section,
        // default 1. The ini object is scoped so it closes before the window is built.
        IniFile ini(ProgramPaths::configIni());
        lenguaje_.loadFile(ProgramPaths::languageFile(QStringLiteral("FrmMain")));
        lenguaje_.setLanguage(ini.readInt(QStringLiteral("Language"), QStringLiteral("Language"), 1));
    }
    setWindowTitle(QApplication::applicationDisplayName());
    // A fixed title is used when the application has no display name.
    if (windowTitle().isEmpty())
        setWindowTitle(QStringLiteral("Orvenda 2008"));
    // The window icon is the panel list's first picture, set only when the menu list is non-empty.
    if (!icons_.menu.isEmpty())
        setWindowIcon(QIcon(IconLists::at(icons_.panel, 0)));
    setStyleSheet(QString::fromLatin1(kStyle));
    // Order matters. buildPanels connects to actions_ entries that buildMenu creates, and
    // applyTexts retitles the menus, actions, page buttons and status panel made before it.
    buildMenu();
    buildPanels();
    buildStatusBar();
    applyTexts();

    timerLoad_.setObjectName(QStringLiteral("TimerLoad"));
    // Single-shot, and started by FormShow. The start sequence therefore runs after the first
    // show, not inside the constructor.
    timerLoad_.setInterval(500);
    timerLoad_.setSingleShot(true);
    connect(&timerLoad_, &QTimer::timeout, this, &TFrmMain::TimerLoadTimer);

    events_ = new ConsoleEventFilter(this);
    // Every key press and release in the application goes to the subsystems' keyboard hook, and
    // the hook's return value goes back to the filter.
    events_->setKeyHook([this](QKeyEvent *e) {
        return subs_.keyboardHook(e->key(), e->modifiers(), e->type() == QEvent::KeyPress);
    });
    // The filter is installed on qApp, which is why the destructor removes it.
    qApp->installEventFilter(events_);

    progress_ = new TFrmprogress(lenguaje_.language(), this);
    // Exits go through this member function object, which TimerLoadTimer calls on cancel and
    // failure.
    terminate_ = [](int code) { QCoreApplication::exit(code); };
    resize(1024, 700);

    // The station protocol; its database errors are shown after the station line is handled.
    if (StationProtocol *protocolo = InstalarProtocolo(subsystems, this))
        connect(protocolo, &StationProtocol::errorBaseDatos, this, [this](const QString &text) {
            // The text is captured by value because the signal's reference argument does not
            // outlive the emission.
            QTimer::singleShot(0, this, [this, text] { MessageBox::error(this, text); });
        });

    // The station views: grid, navigation trees and action panel in the panels' bodies.
    if (auto *puestos = dynamic_cast<PuestosSubsystems *>(&subsystems)) {
        GridConsole::Entorno env;
        env.lenguaje = &lenguaje_;
        env.iconos = &icons_;
        // The grid gets lambdas, not values. It therefore reads the current icons, row height,
        // operator and connection each time, and rowHeight_ is only read from the INI later, in
        // FormShow.
        env.iconoEstado = [this](int n) { return iconoEstado(n); };
        env.alturaFila = [this] { return rowHeight_; };
        env.operador = [this] { return login_.operatorName(); };
        env.database = [this]() -> Database * { return login_.database().get(); };
        // The grid's status messages go in as the fourth argument, the key that repaintPanel3
        // translates, with the given picture tag.
        env.barraEstado = [this](const QString &key, int tag) { ActualizarBarraEstado({}, {}, {}, key, tag); };
        grid_ = new GridConsole(this, *puestos, std::move(env));
        // Station-time lines on tickets carry the station's word in the console's language.
        puestos->sesionTickets().setTextoPuesto([this] { return lenguaje_.str(QStringLiteral("puesto_m"), QStringLiteral("Puesto ")); });
    }
}

TFrmMain::~TFrmMain()
{
    // Checked because the window can be destroyed after the application object.
    if (qApp)
        qApp->removeEventFilter(events_);
}

QAction *TFrmMain::menuAction(const QString &name) const
{
    // Returns null for a name that is not a kMenu entry.
    return actions_.value(name, nullptr);
}

void TFrmMain::buildMenu()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("JvMainMenu"));
    // Top menus are created first so that each item's lookup by menu name finds its parent.
    for (const auto &m : kTopMenus) {
        QMenu *menu = bar->addMenu(QString::fromUtf8(m.caption));
        menu->setObjectName(QString::fromLatin1(m.name));
        menus_.insert(QString::fromLatin1(m.name), menu);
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
        // The hidden picture index is kept on the action. restaurarEscritorioPredeterminado
        // derives the shown picture from it.
        a->setProperty("orvHiddenImage", item.hiddenImage);
        // Keyed by object name. applyTexts builds the caption key from it as name.Caption.
        actions_.insert(a->objectName(), a);
    }
    // Each name connected here is a kMenu entry, so each lookup finds an existing action.
    connect(actions_["Preferencias"], &QAction::triggered, this, &TFrmMain::PreferenciasClick);
    connect(actions_["CambiodeOperador"], &QAction::triggered, this, &TFrmMain::CambiodeOperadorClick);
    connect(actions_["Salir"], &QAction::triggered, this, &TFrmMain::SalirClick);
    connect(actions_["VentadeTPV"], &QAction::triggered, this, &TFrmMain::VentadeTPVClick);
    connect(actions_["Consoladecontrolremoto"], &QAction::triggered, this, &TFrmMain::ConsoladecontrolremotoClick);
    connect(actions_["Informes"], &QAction::triggered, this, &TFrmMain::InformesClick);
    connect(actions_["AyudaDeControl"], &QAction::triggered, this, &TFrmMain::AyudaDeControlClick);
    connect(actions_["AcercaDe"], &QAction::triggered, this, &TFrmMain::AcercaDeClick);
    // Go menu entries switch the navigation page: 0 is Equipos and 1 is Supervisión.
    connect(actions_["Equipos"], &QAction::triggered, this, [this] { setNavigationPage(0); });
    connect(actions_["Supervision"], &QAction::triggered, this, [this] { setNavigationPage(1); });
    connect(actions_["RestaurarEscritorioPredeterminado"], &QAction::triggered, this,
            &TFrmMain::restaurarEscritorioPredeterminado);
}

void TFrmMain::setMenuImage(QAction *a, int image)
{
    // The menu's picture and, for a disabled item, its grey twin at the same position.
    QIcon icon(IconLists::at(icons_.menu, image));
    // A null grey pixmap leaves the icon's default disabled rendering.
    const QPixmap disabled = IconLists::at(icons_.disabledMenu, image);
    if (!disabled.isNull())
        icon.addPixmap(disabled, QIcon::Disabled);
    a->setIcon(icon);
    // The current image index is recorded on the action.
    a->setProperty("orvImage", image);
}

void TFrmMain::buildPanels()
{
    // The horizontal splitter holds three columns in this order: navigation, the content splitter
    // (station list over print monitor), and the actions/messages splitter. The stretch factors
    // and setSizes depend on this order.
    spNavegacion_ = new QSplitter(Qt::Horizontal, this);
    spNavegacion_->setObjectName(QStringLiteral("SpNavegacion"));
    // Panes cannot be dragged down to zero. Hiding is done only through the View menu.
    spNavegacion_->setChildrenCollapsible(false);
    spNavegacion_->setHandleWidth(4);

    // Navigation: the two pages' header, their room, and the page buttons at the bottom.
    jvNavegacion_ = makePanel(spNavegacion_, QStringLiteral("JvNavegacion"), QStringLiteral("JvNavegacionHeader0"),
                              QStringLiteral("Supervisión"), {}, &navHeader_);
    auto *navLayout = static_cast<QVBoxLayout *>(jvNavegacion_->layout());
    auto *group = new QButtonGroup(jvNavegacion_);
    const char *pageNames[] = {"JvNavegacionPage0", "JvNavegacionPage1"};
    const char *pageCaptions[] = {"Equipos", "Supervisión"};
    // Two page buttons with ids 0 and 1 in an exclusive group, so checking one unchecks the other.
    // A click's id goes straight to setNavigationPage.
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
    // Page 1 starts checked, matching the header's initial Supervisión caption.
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
    // The splitter is also kept as jvAccionesMensajes_ so the pair can be hidden as a whole when
    // both panels are hidden.
    jvAccionesMensajes_ = spAccionesMensajes_;
    jvAcciones_ = makePanel(spAccionesMensajes_, QStringLiteral("JvAcciones"), QStringLiteral("JvAccionesHeader"),
                            QStringLiteral("Acciones"), {});
    jvMensajes_ = makePanel(spAccionesMensajes_, QStringLiteral("JvMensajes"), QStringLiteral("JvMensajesHeader"),
                            QStringLiteral("Conversaciones"), {});

    // When the window resizes only the middle column grows. The side columns keep their width.
    spNavegacion_->setStretchFactor(0, 0);
    spNavegacion_->setStretchFactor(1, 1);
    spNavegacion_->setStretchFactor(2, 0);
    // Dragging a splitter changes the columns, and the first status panels' widths follow them.
    connect(spNavegacion_, &QSplitter::splitterMoved, this, [this] { updateStatusWidths(); });
    setCentralWidget(spNavegacion_);

    // The View menu's toggles.
    connect(actions_["PanelDeNavegacion"], &QAction::triggered, this, [this] {
        // The Go menu's page items are enabled only while the navigation panel is visible.
        togglePanel(QStringLiteral("PanelDeNavegacion"), jvNavegacion_, 2);
        const bool shown = jvNavegacion_->isVisible();
        actions_["Equipos"]->setEnabled(shown);
        actions_["Supervision"]->setEnabled(shown);
    });
    connect(actions_["Acciones"], &QAction::triggered, this, [this] {
        togglePanel(QStringLiteral("Acciones"), jvAcciones_, 4);
        // isVisibleTo reads the panels' own flags even while the container is hidden. The pair
        // therefore reappears as soon as either panel is shown again.
        jvAccionesMensajes_->setVisible(jvAcciones_->isVisibleTo(jvAccionesMensajes_) || jvMensajes_->isVisibleTo(jvAccionesMensajes_));
    });
    connect(actions_["Mensajes"], &QAction::triggered, this, [this] {
        togglePanel(QStringLiteral("Mensajes"), jvMensajes_, 8);
        jvAccionesMensajes_->setVisible(jvAcciones_->isVisibleTo(jvAccionesMensajes_) || jvMensajes_->isVisibleTo(jvAccionesMensajes_));
    });
    connect(actions_["MonitorDeImpresiones"], &QAction::triggered, this, [this] {
        togglePanel(QStringLiteral("MonitorDeImpresiones"), jvMonitor_, 6);
    });
    connect(actions_["BarraDeEstado"], &QAction::triggered, this, [this] {
        // The status bar toggles like a panel, with pictures 10 and 11.
        togglePanel(QStringLiteral("BarraDeEstado"), statusBar(), 10);
    });
}

void TFrmMain::togglePanel(const QString &item, QWidget *panel, int shownImage)
{
    // isHidden reads the widget's own flag, so the choice ignores hidden parents. The picture
    // becomes shownImage when shown and shownImage + 1 when hidden; for example, Acciones gets 4
    // or 5.
    const bool show = panel->isHidden();
    panel->setVisible(show);
    setMenuImage(actions_.value(item), show ? shownImage : shownImage + 1);
    updateStatusWidths();
}

void TFrmMain::setNavigationPage(int page)
{
    // Only pages 0 and 1 exist, and any other id is ignored.
    if (page < 0 || page > 1)
        return;
    navPages_[page]->setChecked(true);
    // The header copies the button's text, which may already be translated.
    navHeader_->setText(navPages_[page]->text());
    subs_.showNavigationPage(page);
}

void TFrmMain::buildStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("JvStatusBar"));
    bar->setSizeGripEnabled(true);
    // Panels 0 to 2 get fixed widths from updateStatusWidths. Panel 3 has stretch 1 and takes the
    // rest.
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
    // A general pass runs first. Then captions are read from the Captions section under
    // name.Caption, each defaulting to the current text, so a missing key keeps it.
    lenguaje_.apply(this);
    const QString captions = QStringLiteral("Captions");
    for (auto it = menus_.cbegin(); it != menus_.cend(); ++it)
        it.value()->setTitle(lenguaje_.text(captions, it.key() + QStringLiteral(".Caption"), it.value()->title()));
    for (auto it = actions_.cbegin(); it != actions_.cend(); ++it)
        it.value()->setText(lenguaje_.text(captions, it.key() + QStringLiteral(".Caption"), it.value()->text()));
    for (QToolButton *b : navPages_)
        if (b)
            b->setText(lenguaje_.text(captions, b->objectName() + QStringLiteral(".Caption"), b->text()));
    // The header follows whichever page button is checked, now with its translated text.
    if (navHeader_)
        navHeader_->setText(navPages_[navPages_[0]->isChecked() ? 0 : 1]->text());
    // Panel 3 is redrawn because its translation may have changed.
    repaintPanel3();
}

void TFrmMain::ActualizarBarraEstado(std::optional<QString> p0, std::optional<QString> p1,
                                     std::optional<QString> p2, std::optional<QString> p3, int tag)
{
    // Panels 0 to 2 are refreshed on every call. Panel 3 is recomposed only when update returns
    // true.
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
    // Returns early while the label does not exist yet.
    if (!l)
        return;
    const QString key = status_.text(3).trimmed();
    // The key is also the default when it has no translation. A blank key, such as the " " that
    // FormShow sets, gives empty text.
    const QString text = key.isEmpty() ? QString() : lenguaje_.str(key, key);
    // A negative tag, or a missing picture, leaves the label showing plain text.
    const QPixmap pic = status_.tag() >= 0 ? IconLists::at(statusImages_, status_.tag()) : QPixmap();
    if (pic.isNull()) {
        l->setText(text);
        return;
    }
    // Text and picture are painted into one pixmap the size of the label, at least 1×1, because a
    // QLabel shows either text or a pixmap, not both.
    QPixmap composed(qMax(1, l->width()), qMax(1, l->height()));
    composed.fill(Qt::transparent);
    QPainter p(&composed);
    // The picture is centred vertically and drawn at x 1 only if it fits, and the text starts 2
    // pixels past the picture's width. For example, a 200×20 label with a 16×16 picture puts the
    // picture at (1,2) and the text in a rect from x 18 that is 182 wide.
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
    // A hidden navigation panel counts as width 0. Without the content splitter, the window width
    // is used instead.
    const int nav = jvNavegacion_ && jvNavegacion_->isVisible() ? jvNavegacion_->width() : 0;
    const int content = spContenido_ ? spContenido_->width() : width();
    const std::array<int, 3> w = statusPanelWidths(nav, content);
    for (int i = 0; i < 3; ++i)
        panels_[i]->setFixedWidth(qMax(0, w[i]));
}

void TFrmMain::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    updateStatusWidths();
}

void TFrmMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // FormShow runs only on the first show. Later shows skip it.
    if (!shownOnce_) {
        shownOnce_ = true;
        FormShow();
    }
}

void TFrmMain::FormShow()
{
    // The layout is applied before the status widths are computed from the panel sizes. The row
    // height is read before the start timer fires, so the grid's alturaFila sees the configured
    // value, default 21.
    aplicarDisposicion();
    cargarIconosEstado();
    {
        IniFile ini(ProgramPaths::configIni());
        rowHeight_ = ini.readInt(QStringLiteral("JvContenidoStringGrid"), QStringLiteral("RowHeight"), 21);
    }
    updateStatusWidths();
    // Panel 3 starts with a blank key and no picture.
    ActualizarBarraEstado({}, {}, {}, QStringLiteral(" "), -1);
    // timerLoadTag_ is 1 when aplicarDisposicion found Maximized or restored the default desktop.
    // Maximising is queued for the next event-loop turn, after the show has finished.
    if (timerLoadTag_ == 1)
        QTimer::singleShot(0, this, [this] {
            // Sized to the screen first, for desktops without a window manager to maximise it.
            if (QScreen *scr = screen())
                resize(scr->availableGeometry().size());
            showMaximized();
        });
    // This flag lets TimerLoadTimer run the start sequence once.
    timerLoadEnabled_ = true;
    timerLoad_.start();
}

void TFrmMain::cargarIconosEstado()
{
    IniFile ini(ProgramPaths::configIni());
    // Eleven state icons are read, Icon0 to Icon10, from the JvContenidoStringGrid section. An
    // entry without a file, or whose icon can't be extracted, falls back to the core-list picture
    // that statusIconFallback picks.
    for (int n = 0; n < 11; ++n) {
        const StatusIconSpec icon = parseStatusIconSpec(
            ini.readString(QStringLiteral("JvContenidoStringGrid"), QStringLiteral("Icon%1").arg(n)));
        QPixmap pic;
        if (icon.hasFile)
            pic = IconLibrary::extractSmallIcon(ProgramPaths::resolveIn(ProgramPaths::home(), icon.file), icon.index);
        iconosEstado_[n] = pic.isNull() ? IconLists::at(icons_.iconosCore, statusIconFallback(n)) : pic;
    }
}

void TFrmMain::aplicarDisposicion()
{
    IniFile ini(ProgramPaths::configIni());
    const QString s = QStringLiteral("FrmMain");
    // With no FrmMain section, the default desktop is used. The subsystems apply their own layout
    // in both branches.
    if (!ini.hasSection(s)) {
        restaurarEscritorioPredeterminado();
        subs_.applyLayout(ini);
        return;
    }
    // Maximized defaults to 1. A maximised window skips the saved geometry and is maximised in
    // FormShow; otherwise Left, Top, Width and Height are applied with defaults 0, 0, 100 and 100.
    const bool maximized = ini.readInt(s, QStringLiteral("Maximized"), 1) != 0;
    if (maximized) {
        timerLoadTag_ = 1;
    } else {
        setGeometry(ini.readInt(s, QStringLiteral("Left"), 0), ini.readInt(s, QStringLiteral("Top"), 0),
                    ini.readInt(s, QStringLiteral("Width"), 100), ini.readInt(s, QStringLiteral("Height"), 100));
    }
    subs_.applyLayout(ini);
}

void TFrmMain::restaurarEscritorioPredeterminado()
{
    // Makes FormShow maximise the window.
    timerLoadTag_ = 1;
    QSize area = size();
    if (QScreen *scr = screen())
        area = scr->availableGeometry().size();
    const int w = area.width();
    const int h = area.height();
    for (QWidget *p : {jvNavegacion_, jvAcciones_, jvMensajes_, jvMonitor_, static_cast<QWidget *>(statusBar())})
        p->setVisible(true);
    jvAccionesMensajes_->setVisible(true);
    // Navigation gets a quarter of the width, actions a fifth, and content the rest; for example,
    // 1280 wide gives 320, 704 and 256. In height, content takes three quarters above the monitor,
    // and actions take two thirds above messages.
    spNavegacion_->setSizes({w / 4, w - w / 4 - w / 5, w / 5});
    spContenido_->setSizes({h - h / 4, h / 4});
    spAccionesMensajes_->setSizes({h - h / 3, h / 3});
    for (const char *name : {"PanelDeNavegacion", "Acciones", "MonitorDeImpresiones", "Mensajes", "BarraDeEstado"}) {
        QAction *a = actions_.value(QString::fromLatin1(name));
        // Every panel is visible now, so each toggle gets its shown picture: the hidden picture
        // minus one.
        setMenuImage(a, a->property("orvHiddenImage").toInt() - 1);
    }
    actions_["Equipos"]->setEnabled(true);
    actions_["Supervision"]->setEnabled(true);
    subs_.restoreDefaultDesktop();
    // Only an already visible window is maximised here. At first show, FormShow does it through
    // timerLoadTag_.
    if (isVisible())
        showMaximized();
    updateStatusWidths();
}

void TFrmMain::guardarDisposicion()
{
    IniFile ini(ProgramPaths::configIni());
    // Auto-save is off, so every key is written together by the single save at the end.
    ini.setAutoSave(false);
    const QString s = QStringLiteral("FrmMain");
    // A maximised window stores its normal geometry, so an unmaximised restore gets the last
    // normal size back.
    const QRect g = isMaximized() ? normalGeometry() : geometry();
    ini.writeInt(s, QStringLiteral("Visible"), isVisible() ? 1 : 0);
    ini.writeInt(s, QStringLiteral("Left"), g.left());
    ini.writeInt(s, QStringLiteral("Top"), g.top());
    ini.writeInt(s, QStringLiteral("Width"), g.width());
    ini.writeInt(s, QStringLiteral("Height"), g.height());
    // UndockWidth and UndockHeight repeat the size, and Floating is always 0.
    ini.writeInt(s, QStringLiteral("UndockWidth"), g.width());
    ini.writeInt(s, QStringLiteral("UndockHeight"), g.height());
    ini.writeInt(s, QStringLiteral("Floating"), 0);
    ini.writeInt(s, QStringLiteral("Maximized"), isMaximized() ? 1 : 0);
    subs_.saveLayout(ini);
    ini.save();
}

void TFrmMain::TimerLoadTimer()
{
    // The flag keeps the start sequence from running twice, even if the timer fires again.
    if (!timerLoadEnabled_)
        return;
    timerLoadEnabled_ = false;
    timerLoad_.stop();
    const ConsoleStartup::Result r = startup_.run(*this);
    startResult_ = r;
    // Cancel closes and exits with 0. Failure shows the error, prefixed with the port text when
    // failedPort is non-zero, and exits with 1; for example, port 5000 with error X shows the port
    // message then " 5000: X". Success leaves the window open.
    if (r == ConsoleStartup::Result::Cancelled) {
        close();
        terminate_(0);
    } else if (r == ConsoleStartup::Result::Failed) {
        QString text = startup_.errorText();
        if (startup_.failedPort() != 0)
            text = tr2(QStringLiteral("PuertoOcupado"), QStringLiteral("No se puede abrir el puerto de los puestos"))
                   + QStringLiteral(" %1: %2").arg(startup_.failedPort()).arg(startup_.errorText());
        MessageBox::error(this, text, tr2(QStringLiteral("Atencion"), QStringLiteral("Atencion")));
        close();
        terminate_(1);
    }
    // Emitted in every case, after the close on the cancel and failure paths.
    emit startFinished(int(r));
}

std::optional<QString> TFrmMain::login()
{
    // Called here with false, while CambiodeOperadorClick uses true. A refused login returns
    // nullopt without emitting loggedIn.
    if (!login_.exec(false))
        return std::nullopt;
    emit loggedIn();
    return login_.operatorName();
}

void TFrmMain::showOperator(const QString &name)
{
    // Panel 0 gets the translated word followed by the name. Panel 3 is reset to a blank key with
    // no picture.
    ActualizarBarraEstado(tr2(QStringLiteral("Operador"), QStringLiteral("Operador")) + QLatin1Char(' ') + name,
                          {}, {}, QStringLiteral(" "), -1);
}

void TFrmMain::lockUpdates(bool locked)
{
    // While locked, the window does not repaint until this is called with false.
    setUpdatesEnabled(!locked);
}

void TFrmMain::processEvents()
{
    QCoreApplication::processEvents();
}

void TFrmMain::setLanguage(int oneBased)
{
    // The login dialog switches language too, then every caption is applied again.
    lenguaje_.setLanguage(oneBased);
    login_.setLanguage(oneBased);
    applyTexts();
}

void TFrmMain::closeEvent(QCloseEvent *event)
{
    // FormClose
    ConsoleStartup::Progress p;
    // begin resets and shows the progress dialog. step shows done/total as a whole percentage; for
    // example, 3 of 8 gives 37. processEvents lets the dialog repaint during the shutdown.
    p.begin = [this](int) { progress_->setPosition(0); progress_->show(); QCoreApplication::processEvents(); };
    p.step = [this](int done, int total) { progress_->setPosition(done * 100 / total); QCoreApplication::processEvents(); };
    const bool saved = startup_.shutdown(p);
    // The layout is saved only when shutdown returns true.
    if (saved)
        guardarDisposicion();
    if (progress_->isVisible())
        progress_->close();
    // Errors collected during shutdown are shown together, one per line.
    if (!startup_.saveErrors().isEmpty())
        MessageBox::error(this, startup_.saveErrors().join(QLatin1Char('\n')),
                          tr2(QStringLiteral("Atencion"), QStringLiteral("Atencion")));
    // The close is always accepted.
    event->accept();
}

// Each of these menu items starts a separate program by name through ProgramLauncher.
void TFrmMain::PreferenciasClick() { ProgramLauncher::start(QStringLiteral("Parametros")); }
void TFrmMain::VentadeTPVClick() { ProgramLauncher::start(QStringLiteral("TPV")); }
void TFrmMain::ConsoladecontrolremotoClick() { ProgramLauncher::start(QStringLiteral("Kestrow")); }
void TFrmMain::InformesClick() { ProgramLauncher::start(QStringLiteral("Reports")); }
void TFrmMain::AyudaDeControlClick() { ProgramLauncher::openHelp(); }
void TFrmMain::SalirClick() { close(); }

void TFrmMain::CambiodeOperadorClick()
{
    // A refused change of operator leaves the status bar showing the previous name.
    if (login_.exec(true))
        showOperator(login_.operatorName());
}

void TFrmMain::AcercaDeClick()
{
    // The About box gets the current language and the window's font, and exec blocks until it
    // closes.
    TFrmAcercade dlg(lenguaje_.language(), font(), this);
    dlg.exec();
}

} // namespace orv
