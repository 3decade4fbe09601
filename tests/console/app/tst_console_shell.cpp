// The console's main window shell offscreen: start after a login, close with the layout, the
// operator change, the menu's programs, the status icons, the icon library, the mouse wheel and
// the application's default handler.
#include "console/app/ui/ConsoleApplication.h"
#include "console/app/ui/ConsoleEvents.h"
#include "shared/login/ui/ProgramLogin.h"
#include "console/app/ConsoleStartup.h"
#include "console/app/PuestosSubsystems.h"
#include "console/app/ProgramLauncher.h"
#include "console/app/ui/TFrmAcercade.h"
#include "console/app/ui/TFrmMain.h"
#include "console/app/ui/TFrmSplash.h"
#include "console/app/ui/TFrmprogress.h"
#include "shared/icons/IconLibrary.h"
#include "common/QtTexts.h"
#include "common/CajaInesperada.h"
#include "platform/IniFile.h"
#include "platform/Clock.h"
#include "platform/ProgramLanguage.h"
#include "shared/options/AvisoReinicio.h"
#include "platform/MessageBox.h"
#include "platform/ProgramPaths.h"
#include <QSqlRecord>
#include "shared/db/Database.h"
#include "common/TestDb.h"
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <QtTest>

using namespace orv;

namespace {

// A venue database with nothing but its options: what the station views, the lists and the
// accounts page read while the window starts.
orvtest::TestDb &venue()
{
    // A function-local static, so one seeded SQLite database is built on first use and shared by
    // every test in this file.
    static orvtest::TestDb db(DbEngine::SQLite, orvtest::TestDb::Seeded);
    return db;
}

// Stands in for the login dialog. Each exec() takes the next entry of answers, and an empty entry
// or an exhausted list means Cancel.
class FakeLogin : public ProgramLogin {
public:
    QStringList answers;     // operator names; "" = Cancel
    // Records the solo argument of each exec() call in order. The start passes false and each
    // operator change passes true, cancelled ones included.
    QList<bool> soloFlags;
    // The last accepted name. A cancelled exec() leaves it unchanged, which is why the status bar
    // keeps the old operator.
    QString current;
    bool exec(bool solo) override
    {
        soloFlags << solo;
        const QString a = answers.isEmpty() ? QString() : answers.takeFirst();
        if (a.isEmpty())
            return false;
        current = a;
        return true;
    }
    QString operatorName() const override { return current; }
    // The venue the views read; the test's own, not the login's to close.
    std::shared_ptr<Database> database() const override
    {
        // The deleter does nothing, so whoever holds the pointer can never destroy the static
        // venue database.
        return std::shared_ptr<Database>(&venue().db(), [](Database *) {});
    }
};

// openTables throws when fail is set. readOptions gives ping 2, which the window turns into an
// IntervaloPing of 2000, and passes on the chosen idioma. generalTaxId answers -1 for every id.
class FakeData : public ConsoleData {
public:
    bool fail = false;
    int idioma = 0;
    void openTables() override
    {
        if (fail)
            throw DbError(QStringLiteral("no such column: opciones.ping"));
    }
    StartOptions readOptions() override { StartOptions o; o.ping = 2; o.idioma = idioma; return o; }
    int generalTaxId(int) override { return -1; }
};

// The console's subsystems over the venue, with fourteen stations that are only counted and saved
// one at a time: what the shell's start and close show does not depend on what a station holds.
class Subs : public PuestosSubsystems {
public:
    // The database is handed over as a lambda returning the static venue, so it is looked up on
    // each use.
    Subs() : PuestosSubsystems([] { return &venue().db(); }) {}
    int stations = 0;
    bool listed = false;
    int saved = 0;
    void loadTimeBands(int) override {}
    void loadTariffs() override {}
    void createStationLists() override { listed = true; }
    // Fourteen stations is more than ten, which is enough for the close to show the progress
    // window.
    void createStations() override { stations = 14; }
    void resumeStations() override {}
    bool hasStationList() const override { return listed; }
    int stationCount() const override { return stations; }
    void saveStation(int) override { ++saved; }
    // Defers to the base implementation. The close test expects it to call saveStation once per
    // station, giving saved == 14.
    QStringList saveStations(const std::function<void(int, int)> &step) override
    {
        return ConsoleSubsystems::saveStations(step);
    }
    void timerAutoGuardar() override {}
};

// Throws a DbError out of a QEvent::User handler, so that the exception escapes into the
// application's event dispatch.
class Thrower : public QObject {
protected:
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::User)
            throw DbError(QStringLiteral("deadlock detected"));
        return QObject::event(e);
    }
};

// Records the key codes it receives instead of editing text, so a test can see exactly which keys
// arrived.
class KeySink : public QLineEdit {
public:
    QList<int> keys;
protected:
    void keyPressEvent(QKeyEvent *e) override { keys << e->key(); }
};

// Both images are converted to ARGB32 so that a difference in pixel format alone cannot make equal
// pictures differ. A null first pixmap never matches.
bool samePicture(const QPixmap &a, const QPixmap &b)
{
    return !a.isNull() && a.toImage().convertToFormat(QImage::Format_ARGB32)
                              == b.toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

class TstConsoleShell : public QObject {
    Q_OBJECT
    QTemporaryDir home_;
    // Whole requests are kept, not only texts, for the tests that inspect what the boxes said.
    orvtest::CajasVistas<MessageBox::Request> boxes_;
    QString ini() const { return ProgramPaths::configIni(); }
private slots:
    void initTestCase()
    {
        QVERIFY(home_.isValid());
        ProgramPaths::setHome(home_.path());
        QDir(home_.path()).mkpath("database");
        QDir(home_.path()).mkpath("language");
        const QString src = qEnvironmentVariable("ORV_SOURCE_DIR") + "/resources/language/";
        for (const char *f : {"FrmMain.sil", "FrmAcercade.sil", "FrmSplash.sil", "FrmProgress.sil"})
            QFile::copy(src + f, home_.path() + "/language/" + f);
        MessageBox::setHook([this](const MessageBox::Request &r) { boxes_ << r; return MessageBox::Answer::Ok; });
    }
    void cleanupTestCase()
    {
        MessageBox::setHook({});
        ProgramPaths::setHome({});
    }
    void cleanup() { orvtest::sinCajasSinMirar(boxes_); }
    // Removing config.ini makes each test start without a saved layout, language or icons. Checks
    // such as !QFile::exists(ini()) depend on this.
    void init()
    {
        boxes_.clear();
        QFile::remove(ini());
    }

    void iconLibraryKeepsItsPositions()
    {
        // For each icon list: its name, the pixel size every picture must have, and the minimum
        // number of pictures it must hold.
        const struct { const char *name; int size; int atLeast; } lists[] = {
            {IconLibrary::Menu, 16, 22}, {IconLibrary::DisabledMenu, 16, 22}, {IconLibrary::Acciones, 16, 50},
            {IconLibrary::AccionesMenu, 16, 50}, {IconLibrary::AccionesMenuDes, 16, 50},
            {IconLibrary::Contenido, 32, 16}, {IconLibrary::Panel, 24, 2}, {IconLibrary::PanelSmall, 16, 22},
            {IconLibrary::StringGrid, 16, 15}};
        QCOMPARE(IconLibrary::listNames().size(), 9);
        for (const auto &l : lists) {
            const QList<QPixmap> pics = IconLibrary::load(QLatin1String(l.name));
            QVERIFY2(pics.size() >= l.atLeast, l.name);
            QCOMPARE(IconLibrary::pictureSize(QLatin1String(l.name)), l.size);
            for (const QPixmap &p : pics)
                QCOMPARE(p.size(), QSize(l.size, l.size));
        }
        // Menu and DisabledMenu must be the same length, so every menu picture has a disabled
        // counterpart at the same position.
        QCOMPARE(IconLibrary::load(QLatin1String(IconLibrary::Menu)).size(),
                 IconLibrary::load(QLatin1String(IconLibrary::DisabledMenu)).size());
        // An unknown list name yields an empty list rather than an error.
        QVERIFY(IconLibrary::load("LOAD_ICONS_NADA").isEmpty());
    }

    // Each Icon entry reads "file,index". A broken entry falls back to the StringGrid picture at
    // position n + 4. For example, Icon3 falls back to core 7, Icon5 to core 9, and Icon10, which
    // is not set at all, to core 14.
    void statusIconsFromConfigWithFallback()
    {
        const QString good = home_.path() + "/ok.png";
        QImage img(16, 16, QImage::Format_ARGB32);
        img.fill(QColor(10, 200, 30));
        QVERIFY(img.save(good));
        IniFile f(ini());
        f.writeString("JvContenidoStringGrid", "Icon0", good + ",0");
        // The file holds a single picture, so index 5 does not exist and icon 3 takes the
        // fallback.
        f.writeString("JvContenidoStringGrid", "Icon3", good + ",5");          // no picture 5 there
        f.writeString("JvContenidoStringGrid", "Icon4", home_.path() + "/missing.ico,0");
        // With no comma there is no file part, so icon 5 takes the fallback as well.
        f.writeString("JvContenidoStringGrid", "Icon5", "sin coma");
        f.writeString("JvContenidoStringGrid", "RowHeight", "25");
        f.writeString("FrmMain", "Maximized", "0");
        FakeLogin login;
        FakeData data;
        Subs subs;
        TFrmMain w(subs, data, login);
        // The terminate callback does nothing, so a close or a cancelled start cannot end the test
        // process.
        w.setTerminate([](int) {});
        w.show();
        const QList<QPixmap> core = IconLibrary::load(QLatin1String(IconLibrary::StringGrid));
        QVERIFY(samePicture(w.iconoEstado(0), QPixmap::fromImage(img)));
        QVERIFY(samePicture(w.iconoEstado(3), core.at(7)));
        QVERIFY(samePicture(w.iconoEstado(4), core.at(8)));
        QVERIFY(samePicture(w.iconoEstado(5), core.at(9)));
        QVERIFY(samePicture(w.iconoEstado(10), core.at(14)));
        QCOMPARE(w.rowHeight(), 25);
        w.startup().setPort(0);
        w.close();   // login cancelled by the fake (no answers) before or after: nothing saved
    }

    void startsAfterLoginAndClosesWithLayout()
    {
        FakeLogin login;
        login.answers = {"ANA"};
        FakeData data;
        Subs subs;
        TFrmMain w(subs, data, login);
        int ended = -1;
        w.setTerminate([&](int c) { ended = c; });
        w.startup().setPort(0);
        // The start timer is idle until the window is shown. Showing it starts a 500 ms timer that
        // drives the start, so the result is awaited with QTRY.
        QVERIFY(!w.timerLoad()->isActive());
        w.show();
        QVERIFY(w.timerLoad()->isActive());
        QCOMPARE(w.timerLoad()->interval(), 500);
        QTRY_VERIFY_WITH_TIMEOUT(w.startResult().has_value(), 5000);
        QCOMPARE(*w.startResult(), ConsoleStartup::Result::Started);
        QCOMPARE(ended, -1);
        // Exactly one login ran at start, and it did not pass solo.
        QCOMPARE(login.soloFlags, QList<bool>{false});
        QCOMPARE(w.statusPanel(0)->text(), QStringLiteral("Operador: ANA"));
        QVERIFY(w.startup().server()->isListening());
        // The fake's ping of 2 becomes 2000.
        QCOMPARE(consoleSettings().IntervaloPing, 2000);

        // The menu: every item with its picture.
        for (const char *name : {"Preferencias", "CambiodeOperador", "Salir", "PanelDeNavegacion", "Acciones",
                                 "MonitorDeImpresiones", "Mensajes", "BarraDeEstado",
                                 "RestaurarEscritorioPredeterminado", "Equipos", "Supervision", "VentadeTPV",
                                 "Consoladecontrolremoto", "Informes", "AyudaDeControl", "AcercaDe"}) {
            QAction *a = w.menuAction(QLatin1String(name));
            QVERIFY2(a, name);
            QVERIFY2(!a->icon().isNull(), name);
        }
        QCOMPARE(w.menuAction("Mensajes")->text(), QStringLiteral("Conversaciones"));
        // Hiding the navigation panel switches its picture and disables the two pages.
        w.menuAction("PanelDeNavegacion")->trigger();
        // The picture number is kept in the orvImage property: 3 while the panel is hidden and 2
        // once it is shown again.
        QCOMPARE(w.menuAction("PanelDeNavegacion")->property("orvImage").toInt(), 3);
        QVERIFY(!w.menuAction("Equipos")->isEnabled());
        w.menuAction("PanelDeNavegacion")->trigger();
        QCOMPARE(w.menuAction("PanelDeNavegacion")->property("orvImage").toInt(), 2);

        // Operator change: Cancel keeps the operator; OK shows the new one.
        login.answers = {""};
        w.menuAction("CambiodeOperador")->trigger();
        QCOMPARE(w.statusPanel(0)->text(), QStringLiteral("Operador: ANA"));
        login.answers = {"LUIS"};
        w.menuAction("CambiodeOperador")->trigger();
        QCOMPARE(w.statusPanel(0)->text(), QStringLiteral("Operador: LUIS"));
        // false from the start, then true for both operator changes, the cancelled one included.
        QCOMPARE(login.soloFlags, (QList<bool>{false, true, true}));

        // Closing from File > Exit with another window of the console open (a chat window floats
        // on its own): stations saved with the progress window (14 > 10), layout written, socket
        // closed, and no window left to keep the process alive.
        QWidget chat;
        // A separate top-level window with no parent. Exit must hide it too, which the loop over
        // top-level widgets below checks.
        chat.show();
        w.menuAction("Salir")->trigger();
        QVERIFY(!w.isVisible());
        QVERIFY(!chat.isVisible());
        for (QWidget *tl : QApplication::topLevelWidgets())
            QVERIFY2(!tl->isVisible(), qPrintable(tl->objectName()));
        QCOMPARE(subs.saved, 14);
        // The bar ends at 100, and the progress window is hidden again once saving is done.
        QCOMPARE(w.progressWindow()->progressBar()->value(), 100);
        QVERIFY(!w.progressWindow()->isVisible());
        QVERIFY(!w.startup().server()->isListening());
        IniFile f(ini());
        QVERIFY(f.hasSection("FrmMain"));
        for (const char *k : {"Visible", "Left", "Top", "Width", "Height", "UndockWidth", "UndockHeight", "Floating", "Maximized"})
            QVERIFY2(f.hasKey("FrmMain", k), k);
        QVERIFY(boxes_.isEmpty());
    }

    // The options' language wins over config.ini's at start: the status bar, Qt's own buttons, the
    // dates and the money follow it, whatever LANG says.
    void languageOfTheOptionsAtStart()
    {
        // The locale is forced to C so that the texts depend on the options' language and not on
        // the environment.
        QLocale::setDefault(QLocale::c());
        IniFile(ini()).writeInt("Language", "Language", 1);
        FakeLogin login;
        login.answers = {"ANA"};
        FakeData data;
        data.idioma = 1;
        Subs subs;
        TFrmMain w(subs, data, login);
        w.setTerminate([](int) {});
        w.startup().setPort(0);
        // Before the start, Qt's own texts are the Spanish ones.
        QCOMPARE(orvtest::QtTexts::now(), orvtest::QtTexts::spanish());
        w.show();
        QTRY_VERIFY_WITH_TIMEOUT(w.startResult().has_value(), 5000);
        QCOMPARE(*w.startResult(), ConsoleStartup::Result::Started);
        QCOMPARE(w.statusPanel(0)->text(), QStringLiteral("Operator: ANA"));
        QCOMPARE(w.menuAction("Mensajes")->text(), QStringLiteral("Conversations"));
        QCOMPARE(orvtest::QtTexts::now(), orvtest::QtTexts::english());
        // The options' idioma of 1 is 0-based, so the start switches to language 2 and writes that
        // over config.ini's 1.
        QCOMPARE(IniFile(ini()).readInt("Language", "Language"), 2);
        // A start-time setting saved in Parametros after this start: the status bar says a
        // restart is due.
        auto *aviso = w.findChild<QLabel *>("AvisoReinicio");
        QVERIFY(aviso && aviso->isHidden());
        // The mark is one second ahead of now, so it counts as a change made after this start. The
        // label must appear within 5 s without any further call from the test.
        AvisoReinicio(ini()).marcar(Clock::instance().now().addSecs(1));
        QTRY_VERIFY_WITH_TIMEOUT(!aviso->isHidden(), 5000);
        QCOMPARE(aviso->text(), QStringLiteral("Settings changed in Parametros apply when Orvenda 2008 restarts"));
        if (qEnvironmentVariableIsSet("ORV_SCREENSHOT_DIR"))
            w.grab().save(qEnvironmentVariable("ORV_SCREENSHOT_DIR") + QStringLiteral("/console-en.png"));
        w.menuAction("Salir")->trigger();
        // Spanish (language 1) is restored so that later tests, which expect Spanish texts, are
        // not affected.
        ProgramLanguage::apply(QStringLiteral("Español"), 1);
    }

    void cancelledLoginEndsWithoutWriting()
    {
        FakeLogin login;
        FakeData data;
        Subs subs;
        TFrmMain w(subs, data, login);
        int ended = -1;
        w.setTerminate([&](int c) { ended = c; });
        w.startup().setPort(0);
        w.show();
        // FakeLogin has no answers, so the login is cancelled. The window ends with code 0, saves
        // no station and never creates config.ini.
        QTRY_COMPARE_WITH_TIMEOUT(ended, 0, 5000);
        QCOMPARE(*w.startResult(), ConsoleStartup::Result::Cancelled);
        QVERIFY(!w.isVisible());
        QCOMPARE(subs.saved, 0);
        QVERIFY(!QFile::exists(ini()));
    }

    void databaseErrorAtStartIsShownAndEnds()
    {
        FakeLogin login;
        login.answers = {"ANA"};
        FakeData data;
        data.fail = true;
        Subs subs;
        TFrmMain w(subs, data, login);
        int ended = -1;
        w.setTerminate([&](int c) { ended = c; });
        w.startup().setPort(0);
        w.show();
        // openTables throws, so the window ends with code 1 after exactly one box.
        QTRY_COMPARE_WITH_TIMEOUT(ended, 1, 5000);
        QCOMPARE(boxes_.size(), 1);
        // The box speaks in the operator's words and must not repeat the database's own text,
        // which mentions ping.
        QVERIFY2(boxes_[0].text.startsWith(QStringLiteral("La base de datos ha devuelto un error.")) && !boxes_[0].text.contains(QStringLiteral("ping")), qPrintable(boxes_[0].text));
        QVERIFY(!w.startup().server()->isListening());
        // A failed start writes no FrmMain layout section.
        QVERIFY(!IniFile(ini()).hasSection("FrmMain"));
    }

    void portInUseIsNamed()
    {
        // Another server takes a free port first. The console, asked for that same port, must fail
        // and name the port in its box.
        QTcpServer other;
        QVERIFY(other.listen(QHostAddress::Any, 0));
        FakeLogin login;
        login.answers = {"ANA"};
        FakeData data;
        Subs subs;
        TFrmMain w(subs, data, login);
        int ended = -1;
        w.setTerminate([&](int c) { ended = c; });
        w.startup().setPort(other.serverPort());
        w.show();
        QTRY_COMPARE_WITH_TIMEOUT(ended, 1, 5000);
        QCOMPARE(boxes_.size(), 1);
        QVERIFY2(boxes_[0].text.contains(QString::number(other.serverPort())), qPrintable(boxes_[0].text));
        // No stations were created, so the failure came before that step.
        QCOMPARE(subs.stations, 0);
    }

    void menuStartsProgramsByName()
    {
        // A shell script named TPV is written in the home. When run, it creates the marker file,
        // so the marker's existence proves the menu item launched it.
        const QString marker = home_.path() + "/tpv-started";
        QFile exe(home_.path() + "/TPV");
        QVERIFY(exe.open(QIODevice::WriteOnly));
        exe.write(QString("#!/bin/sh\ntouch '%1'\n").arg(marker).toUtf8());
        exe.close();
        // Without the execute bits the script could not be started.
        exe.setPermissions(exe.permissions() | QFile::ExeOwner | QFile::ExeUser);
        FakeLogin login;
        FakeData data;
        Subs subs;
        TFrmMain w(subs, data, login);
        w.setTerminate([](int) {});
        w.menuAction("VentadeTPV")->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), 5000);
        QVERIFY(boxes_.isEmpty());
        // The remote-control program, the help file and a program of the system that are not
        // there: each says what is missing instead of doing nothing.
        QVERIFY(!ProgramLauncher::start("Kestrow"));
        w.menuAction("Consoladecontrolremoto")->trigger();
        w.menuAction("AyudaDeControl")->trigger();
        w.menuAction("Informes")->trigger();
        QCOMPARE(boxes_.size(), 3);
        QVERIFY(boxes_.at(0).text.contains("Kestrow"));
        QVERIFY(boxes_.at(0).text.contains(QStringLiteral("no está instalado")));
        QVERIFY(boxes_.at(1).text.startsWith(QStringLiteral("No hay ayuda instalada")));
        QCOMPARE(boxes_.at(2).text, QStringLiteral("No se ha podido iniciar el programa Reports."));
    }

    void aboutBoxAndSplash()
    {
        // Language 1 gives the Spanish title and language 2 the English one. The font argument is
        // only passed through here.
        TFrmAcercade about(1, QFont("DejaVu Sans", 9), nullptr);
        QCOMPARE(about.windowTitle(), QStringLiteral("Acerca de Orvenda 2008"));
        // The about picture is either absent or as wide as the 353-pixel splash.
        QVERIFY(about.picture()->pixmap().isNull() || about.picture()->width() == 353);
        about.show();
        // A click on the picture closes the dialog as accepted.
        QTest::mouseClick(about.picture(), Qt::LeftButton);
        QCOMPARE(about.result(), int(QDialog::Accepted));
        TFrmAcercade english(2, QFont(), nullptr);
        QCOMPARE(english.windowTitle(), QStringLiteral("About Orvenda 2008"));

        TFrmSplash splash;
        QCOMPARE(splash.size(), QSize(353, 255));
        QVERIFY(splash.windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(splash.windowFlags() & Qt::WindowStaysOnTopHint);
    }

    void wheelBecomesArrowKeys()
    {
        // The filter is installed application-wide. It is removed before the comparison so that it
        // never outlives this stack object.
        ConsoleEventFilter filter;
        qApp->installEventFilter(&filter);
        KeySink sink;
        sink.show();
        sink.activateWindow();
        sink.setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(&sink));
        auto wheel = [&](int dy) {
            QWheelEvent e(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, dy), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
            QApplication::sendEvent(&sink, &e);
        };
        // Traced: -120 arrives as Down, 120 as Up, and a zero delta also as Down.
        wheel(-120);
        wheel(120);
        wheel(0);
        qApp->removeEventFilter(&filter);
        QCOMPARE(sink.keys, (QList<int>{Qt::Key_Down, Qt::Key_Up, Qt::Key_Down}));
    }

    void keysReachTheKeyboardHookFirst()
    {
        // keyboardHook sees every key first. Returning true keeps the key from the focused widget.
        struct Hooked : Subs {
            QList<int> keys;
            bool keyboardHook(int key, Qt::KeyboardModifiers, bool) override
            {
                keys << key;
                return key == Qt::Key_F5;   // the hook takes F5, lets the rest through
            }
        } subs;
        FakeLogin login;
        FakeData data;
        TFrmMain w(subs, data, login);
        w.setTerminate([](int) {});
        // The editor is parented to the central widget so that its key events pass through the
        // main window and its hook.
        KeySink *edit = new KeySink;
        edit->setParent(w.centralWidget());
        w.show();
        w.activateWindow();
        edit->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(edit));
        QTest::keyClick(edit, Qt::Key_F5);
        QTest::keyClick(edit, Qt::Key_A);
        QCOMPARE(subs.keys, (QList<int>{Qt::Key_F5, Qt::Key_A}));
        // F5 was taken by the hook, so only A reached the editor.
        QCOMPARE(edit->keys, QList<int>{Qt::Key_A});
    }

    // An exception no handler caught is logged and handed to the notices, never a box: the
    // handler may be a timer's or a station socket's.
    void exceptionInAnEventIsNoticedAndTheProgramGoesOn()
    {
        auto *app = qobject_cast<ConsoleApplication *>(QCoreApplication::instance());
        QVERIFY(app);
        QStringList avisos;
        app->setAvisoError([&avisos](const QString &texto) { avisos << texto; });
        // The guard clears the notice handler on any exit, including a failed comparison, so later
        // tests see no stale reference to avisos.
        const auto sinAviso = qScopeGuard([app] { app->setAvisoError({}); });
        Thrower t;
        // QEvent::User is 1000. The warning must name that event and the operator-facing database
        // text.
        const QRegularExpression log(QStringLiteral("unhandled error in the handler of event 1000 .*: La base de datos ha devuelto un error\\."));
        QTest::ignoreMessage(QtWarningMsg, log);
        QEvent e(QEvent::User);
        // The throw escapes Thrower::event, and the application is expected to catch it, log it
        // and pass it to setAvisoError without a box.
        QApplication::sendEvent(&t, &e);
        QCOMPARE(boxes_.size(), 0);
        QCOMPARE(avisos.size(), 1);
        QVERIFY2(avisos[0].startsWith(QStringLiteral("La base de datos ha devuelto un error.")), qPrintable(avisos[0]));
        // A second identical event gives a second notice, which shows that the program kept
        // running after the first.
        QTest::ignoreMessage(QtWarningMsg, log);
        QEvent again(QEvent::User);
        QApplication::sendEvent(&t, &again);
        QCOMPARE(avisos.size(), 2);
        QCOMPARE(boxes_.size(), 0);
    }
};

int main(int argc, char **argv)
{
    // The tests need the console's application class, which the exception test looks up by cast.
    ConsoleApplication app(argc, argv);
    app.setApplicationDisplayName("Orvenda 2008");
    TstConsoleShell t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_console_shell.moc"
