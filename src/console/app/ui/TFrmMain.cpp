// The main window: how it is made and taken down, and its start and close route (the login, the
// start timer, the console's start and the save at close).
#include "console/app/ui/TFrmMain.h"
#include "console/app/ImagenesBarraEstado.h"
#include "console/app/PuestosSubsystems.h"
#include "console/app/StationProtocolConsole.h"
#include "console/protocol/StationProtocol.h"
#include "console/app/ui/ConsoleEvents.h"
#include "console/app/ui/TFrmprogress.h"
#include "console/app/ui/VentanaAvisos.h"
#include "console/accounts/ui/PaginaCuentas.h"
#include "console/keypad/ui/TFrmOpen.h"
#include "console/layout/ui/LayoutAnclaje.h"
#include "console/receipts/ui/ReciboVentana.h"
#include "shared/db/Database.h"
#include "shared/db/Disponibilidad.h"
#include "shared/login/ui/ProgramLogin.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "platform/MessageBox.h"
#include "platform/ProgramLanguage.h"
#include "platform/ProgramPaths.h"
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QScopeGuard>
#include <QScreen>
#include <QStyle>
#include <QToolButton>

namespace orv {

namespace {

const char *kStyle = R"(
QLabel[orvHeader="true"] {
    color: white; font-weight: bold; padding-left: 8px;
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #808080, stop:1 #666666);
}
QWidget[orvBody="true"] { background: #ffffff; }
QWidget#JvAccionesBody { background: #eef2f8; }
QFrame#JvNavegacion QToolButton, QWidget#JvPaginaCuentas QToolButton {
    text-align: left; padding: 4px 8px; border: none; border-top: 1px solid #c3cbd6;
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f4f6fa, stop:1 #dde3ec);
    font-weight: bold;
}
QFrame#JvNavegacion QToolButton:checked {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #fbe7a8, stop:1 #f6c85a);
}
QLabel[orvHeader="true"][orvFoco="true"] {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #a9b9ee, stop:1 #8fa3e7);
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
    StationProtocol *protocolo = InstalarProtocolo(subs_, new StationProtocol(subs_.puestos(), this));
    InstalarAvisos(this, subs_, lenguaje_);
    InstalarAvisoReinicio(this, lenguaje_, [this] { return iniciadaEn_; });
    instalarVistas(protocolo);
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

} // namespace orv
