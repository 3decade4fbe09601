/*
 * Runs the console's start as a fixed chain of named steps, undoes it on the first failure, and
 * closes it by saving every station. The constructor sets up the three timers, the station tick
 * and the time bands each second and the autosave each minute. It routes each timeout and each new
 * server connection to the subsystems inside a VigiaHilo::Paso. run executes at most once and
 * keeps its outcome in started_ and errorText_. shutdown stops the timers and the socket before it
 * saves, and saves at most once.
 */
#include "console/app/ConsoleStartup.h"
#include "console/core/VigiaHilo.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "platform/ProgramPaths.h"
#include "platform/StartupTrace.h"
#include <QSqlRecord>   // before Database.h, which uses it
#include "shared/db/Database.h"
#include "console/protocol/ServidorPuestos.h"
#include <stdexcept>
#include "shared/db/MensajesBD.h"

namespace orv {

namespace {
// A failure of a step that is not the database's: its text is shown as it is.
struct StepError : std::runtime_error {
    // The text is kept as a QString so it is shown unchanged; port is nonzero only when the socket
    // step throws.
    StepError(const QString &t, quint16 p) : std::runtime_error(t.toStdString()), text(t), port(p) {}
    QString text;
    quint16 port;
};
// Thrown only by the login step; it is caught apart from the others, so a cancel sets no error
// text and runs no undo.
struct Cancelled {};
}

ConsoleStartup::ConsoleStartup(ConsoleSubsystems &subsystems, ConsoleData &data, QObject *parent)
    : QObject(parent), subs_(subsystems), data_(data), server_(new ServidorPuestos(this))
{
    timerPuestos_.setObjectName(QStringLiteral("TimerPuestos"));
    timerPuestos_.setInterval(1000);
    timerAutoGuardar_.setObjectName(QStringLiteral("TimerAutoGuardar"));
    timerAutoGuardar_.setInterval(60000);
    timerFranjas_.setObjectName(QStringLiteral("TimerFranjas"));
    timerFranjas_.setInterval(1000);
    server_->setObjectName(QStringLiteral("SS"));
    connect(&timerPuestos_, &QTimer::timeout, this, [this] {
        const VigiaHilo::Paso paso("station timer");
        subs_.timerPuestos();
    });
    connect(&timerAutoGuardar_, &QTimer::timeout, this, [this] {
        const VigiaHilo::Paso paso("autosave");
        subs_.timerAutoGuardar();
    });
    connect(&timerFranjas_, &QTimer::timeout, this, [this] {
        const VigiaHilo::Paso paso("time bands");
        subs_.timerFranjas();
    });
    connect(server_, &ServidorPuestos::conexionNueva, this, [this](ConexionPuesto *c) {
        const VigiaHilo::Paso paso("station connections");
        subs_.clientConnected(c);
    });
}

ConsoleStartup::~ConsoleStartup() = default;

QTcpServer *ConsoleStartup::server() const
{
    return server_;
}

void ConsoleStartup::step(const char *name, const std::function<void()> &fn)
{
    // The name is added before fn runs, so after a failure steps() ends with the failing step.
    steps_ << QString::fromLatin1(name);
    // Traced, so that a start that stalls names the step it stalls in.
    startupTrace(QByteArray("step-").append(name).constData());
    const VigiaHilo::Paso paso("start step", name);
    fn();
}

ConsoleStartup::Result ConsoleStartup::run(StartupUi &ui)
{
    // A second call repeats nothing. A run that was cancelled or failed reports Failed from then
    // on, because started_ stayed false.
    if (ran_)
        return started_ ? Result::Started : Result::Failed;
    ran_ = true;
    bool locked = false;
    // locked follows the UI lock: it is set in "lock", cleared in "navigation", set again in
    // "timers" and cleared in "unlock". A failure therefore unlocks the UI only when it was left
    // locked.
    auto lock = [&](bool on) { locked = on; ui.lockUpdates(on); };
    try {
        step("login", [&] {
            const std::optional<QString> name = ui.login();
            if (!name)
                throw Cancelled{};
            operator_ = *name;
        });
        step("operator", [&] { ui.showOperator(operator_); });
        step("grid", [&] { subs_.prepareGrid(); });
        step("lock", [&] { ui.processEvents(); lock(true); });
        step("tables", [&] {
            data_.openTables();
            options_ = data_.readOptions();
            // A database that takes no writes would lose the first charge: say so now.
            if (const QString problem = data_.writeProblem(); !problem.isEmpty())
                throw StepError(problem, 0);
        });
        step("language", [&] {
            // idioma is 0-based and the UI language is 1-based, so idioma 2 asks for language 3.
            // The ini file is rewritten only when the language changes.
            const int wanted = options_.idioma + 1;
            if (wanted != ui.activeLanguage()) {
                ui.setLanguage(wanted);
                IniFile ini(ProgramPaths::configIni());
                ini.writeInt(QStringLiteral("Language"), QStringLiteral("Language"), wanted);
            }
        });
        step("timebands", [&] {
            // dayOfWeek counts Monday as 1, so Monday gives 0 and Sunday gives 6.
            consoleSettings().DiaFranjas = Clock::instance().now().date().dayOfWeek() - 1;
            subs_.loadTimeBands(consoleSettings().DiaFranjas);
            timerFranjas_.start();
        });
        step("tariffs", [&] { subs_.loadTariffs(); });
        step("tax", [&] { consoleSettings().IdTaxGeneral = data_.generalTaxId(options_.ivaGen); });
        step("lists", [&] { subs_.createStationLists(); });
        step("navigation", [&] { subs_.buildNavigation(); lock(false); });
        step("monitor", [&] { subs_.buildPrintMonitor(); });
        // ping is in seconds and IntervaloPing in milliseconds: ping 5 gives 5000.
        step("ping", [&] { consoleSettings().IntervaloPing = options_.ping * 1000; });
        step("timers", [&] {
            lock(true);
            timerPuestos_.start();
            timerAutoGuardar_.start();
            subs_.enableStationViews();
        });
        step("socket", [&] {
            if (!server_->listen(QHostAddress::Any, port_))
                throw StepError(server_->errorString(), port_);
        });
        step("stations", [&] { subs_.createStations(); });
        step("views", [&] { subs_.selectFirstViews(); });
        step("settings", [&] {
            // The current settings, which by now hold DiaFranjas, IdTaxGeneral and IntervaloPing,
            // are passed in as the base for the derived ones.
            consoleSettings() = deriveStartSettings(options_.ping, options_.alarmacredito,
                                                    options_.cambiotarifa, options_.redondeo,
                                                    consoleSettings());
            subs_.startSettings(consoleSettings());
        });
        step("resume", [&] { subs_.resumeStations(); });
        step("unlock", [&] { lock(false); });
    } catch (const Cancelled &) {
        return Result::Cancelled;
    } catch (const DbError &e) {
        errorText_ = mensajeBD(e);
    } catch (const StepError &e) {
        errorText_ = e.text;
        failedPort_ = e.port;
    } catch (const std::exception &e) {
        errorText_ = mensajeError(e);
    }
    if (!errorText_.isEmpty()) {
        // undo covers the whole sequence whichever step failed; stopping a timer that never
        // started or closing a server that never listened does nothing in Qt.
        undo();
        if (locked)
            ui.lockUpdates(false);
        return Result::Failed;
    }
    started_ = true;
    return Result::Started;
}

void ConsoleStartup::undo()
{
    timerPuestos_.stop();
    timerAutoGuardar_.stop();
    timerFranjas_.stop();
    server_->close();
    subs_.abandonStations();
}

bool ConsoleStartup::shutdown(const Progress &progress)
{
    timerAutoGuardar_.stop();
    timerPuestos_.stop();
    timerFranjas_.stop();
    // The station views go off and the socket closes even on a repeated close or a start without
    // stations; only the save below is skipped.
    subs_.disableStationViews();
    // No station line may change a station while it is being saved.
    server_->close();
    // Closing happens once: a second close must not save the stations again.
    if (closed_ || !subs_.hasStationList())
        return false;
    closed_ = true;
    const int total = subs_.stationCount();
    // Progress is shown only above the threshold: 11 stations show it, 10 do not.
    const bool show = total > ProgressThreshold;
    if (show && progress.begin)
        progress.begin(total);
    try {
        // step is handed on only when progress is shown, so with ten or fewer stations no
        // per-station callback runs.
        saveErrors_ << subs_.saveStations(show ? progress.step : std::function<void(int, int)>());
    } catch (const DbError &e) {
        saveErrors_ << mensajeBD(e);
    } catch (const std::exception &e) {
        saveErrors_ << mensajeError(e);
    }
    if (show && progress.end)
        progress.end();
    return true;
}

} // namespace orv
