#pragma once
// Header-only (the support library does not link the console): the console's main window as
// main.cpp assembles it (TFrmMain over the station subsystems and the SQL console data), on a
// test database, with the login already answered, started offscreen. Tests drive it through its
// grid, action panel, keypad and change dialog.
#include "common/TestDb.h"
#include "console/app/ConsoleData.h"
#include "shared/login/ui/ProgramLogin.h"
#include "console/app/ui/TFrmMain.h"
#include "console/grid/ui/GridConsole.h"
#include "console/grid/ui/RejillaVista.h"
#include "console/app/PuestosSubsystems.h"
#include "common/FakeClock.h"
#include "platform/ProgramPaths.h"
#include "shared/db/Database.h"
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include <memory>

namespace orvtest {

class LoginRespondido : public orv::ProgramLogin {
public:
    explicit LoginRespondido(std::function<orv::Database *()> db) : db_(std::move(db)) {}
    // Runs while the login would be up (the main window shown behind it).
    std::function<void()> alPreguntar;
    bool exec(bool) override
    {
        if (alPreguntar)
            alPreguntar();
        return true;
    }
    QString operatorName() const override { return QStringLiteral("ADMIN"); }
    std::shared_ptr<orv::Database> database() const override
    {
        // The test database outlives the window: not owned here.
        return std::shared_ptr<orv::Database>(db_(), [](orv::Database *) {});
    }
private:
    std::function<orv::Database *()> db_;
};

struct ConsolaMontada {
    QTemporaryDir home;
    TestDb &base;
    orv::FakeClock clock{QDateTime(QDate(2026, 1, 5), QTime(10, 0))};
    LoginRespondido login{[this] { return &base.db(); }};
    orv::SqlConsoleData data{[this] { return &base.db(); }};
    orv::PuestosSubsystems subs;
    std::unique_ptr<orv::TFrmMain> w;

    // The database must already hold what the start reads (stations, tariffs, the options row).
    explicit ConsolaMontada(TestDb &b)
        : base(b), subs([this] { return &base.db(); }, &clock, home.path() + QStringLiteral("/logs"))
    {
        QDir(home.path()).mkpath(QStringLiteral("language"));
        QDir(home.path()).mkpath(QStringLiteral("database"));
        QDir(home.path()).mkpath(QStringLiteral("logs"));
        const QString src = qEnvironmentVariable("ORV_SOURCE_DIR") + QStringLiteral("/resources/language/");
        for (const QString &f : QDir(src).entryList({QStringLiteral("*.sil")}))
            QFile::copy(src + f, home.path() + QStringLiteral("/language/") + f);
        orv::ProgramPaths::setHome(home.path());
    }
    ~ConsolaMontada()
    {
        // Closed as File > Exit closes it (the layout saved, the timers stopped), then freed.
        if (w)
            w->close();
        w.reset();
        orv::ProgramPaths::setHome({});
    }
    // Builds the window and runs its start; false when it did not start.
    bool arrancar()
    {
        w = std::make_unique<orv::TFrmMain>(subs, data, login);
        w->setTerminate([](int) {});
        w->startup().setPort(0);
        w->show();
        if (!QTest::qWaitFor([this] { return w->startResult().has_value(); }, 15000))
            return false;
        return *w->startResult() == orv::ConsoleStartup::Result::Started;
    }
    orv::GridConsole &grid() { return *w->gridConsole(); }
    orv::TTareaCliente *puesto(int n) { return subs.puestos().BuscarPuesto(n); }
    // Clicks grid rows (1-based), the first plain and the others with shift.
    void seleccionar(std::initializer_list<int> filas)
    {
        orv::RejillaVista *v = grid().vista();
        bool shift = false;
        for (int f : filas) {
            QTest::mouseClick(v->viewport(), Qt::LeftButton, shift ? Qt::ShiftModifier : Qt::NoModifier,
                              v->visualRect(v->model()->index(f - 1, 0)).center());
            shift = true;
        }
    }
};

// What the console's main window keeps out of its Tab cycle (navigation tree, content, action
// panel, message list, print jobs, accounts list) and reaches by other keys: the action panel's
// bars and items by the arrows once Tab entered the panel, the navigation pages by the Go menu,
// the accounts tabs by Left and Right on the list; the buttons of the accounts list, of the
// supervision lists, of the message list and of the print jobs by those lists' menus.
inline QList<const QWidget *> fueraDelCicloTab(const QWidget *principal)
{
    QList<const QWidget *> fuera;
    for (const char *n : {"JvAccionesPanelXPBar", "JvNavegacionPage0", "JvNavegacionPage1", "JvTabCuentas",
                          "ToolBar_Cuentas_Up", "ToolBar_Cuentas_Down", "JvAccionesListas", "ToolBarConversaciones",
                          "ToolBarMonitor"})
        if (const auto *w = principal->findChild<const QWidget *>(QLatin1String(n)))
            fuera << w;
    return fuera;
}

} // namespace orvtest
