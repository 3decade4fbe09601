// Shows the connection and login dialog as a program would at its start.
//   login-demo [--right console|config|pos|listings] [--language N] [--demo] [--screenshot FOLDER]
// --demo creates <programs' folder>/database/demo.db (operators ADMIN/admin with every right and
// CLERK/clerk with none) when it is missing and offers it first. --screenshot grabs both pages and
// the server browser to PNG files in FOLDER and ends.
#include <QApplication>
#include <QCommandLineParser>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QTextStream>
#include "platform/IniFile.h"
#include "platform/MessageBox.h"
#include "platform/ProgramPaths.h"
#include "shared/login/AccesoLogic.h"
#include "shared/db/Database.h"
#include "shared/db/Schema.h"
#include "shared/login/ui/UAcceso.h"
#include "shared/login/ui/UFrmSQLServers.h"

using namespace orv;

namespace {

// One shared stdout stream, created on first call, so messages from every function here go through
// the same buffer; grab flushes it after each file so progress shows at once.
QTextStream &out()
{
    static QTextStream s(stdout);
    return s;
}

// The demo database, created once, and put first in the remembered database files.
bool prepareDemo(QString *error)
{
    const QString path = ProgramPaths::databaseDir() + QStringLiteral("/demo.db");
    // The database folder is made first so the SQLite file can be created inside it.
    QDir().mkpath(ProgramPaths::databaseDir());
    // An existing demo.db is left untouched; only a missing file is created and filled.
    if (!QFileInfo::exists(path)) {
        try {
            ConnectionParams p;
            p.engine = DbEngine::SQLite;
            p.file = path;
            p.createFile = true;
            auto db = Database::open(p);
            createSchema(*db);
            const QStringList &rights = rightsColumns();
            QString cols = QStringLiteral("NOMBRE, PASS"), marks = QStringLiteral("?, ?");
            for (const QString &r : rights) {
                cols += QStringLiteral(", ") + r;
                marks += QStringLiteral(", ?");
            }
            // Every rights column of a row gets the same value: with four rights columns ADMIN is
            // inserted as ("ADMIN", "admin", 1, 1, 1, 1) and CLERK as ("CLERK", "clerk", 0, 0, 0,
            // 0).
            for (const auto &[name, pass, all] : {std::tuple{"ADMIN", "admin", 1}, std::tuple{"CLERK", "clerk", 0}}) {
                QVariantList values{QString::fromLatin1(name), QString::fromLatin1(pass)};
                for (qsizetype i = 0; i < rights.size(); ++i)
                    values << all;
                db->exec(QStringLiteral("INSERT INTO operadores (%1) VALUES (%2)").arg(cols, marks), values);
            }
        } catch (const DbError &e) {
            // The partly built file is removed, so the next run sees it missing and tries the
            // creation again instead of keeping it.
            QFile::remove(path);
            *error = e.text();
            return false;
        }
        out() << "Created " << path << " (operators ADMIN/admin and CLERK/clerk)\n";
    }
    // This runs on every call, even when the file already existed, so the demo path is put at the
    // front of DBOFILES each time and the dialog offers it first.
    IniFile ini(ProgramPaths::configIni());
    QStringList files = ini.keyNames(QStringLiteral("DBOFILES"));
    files.prepend(path);
    ini.rewriteList(QStringLiteral("DBOFILES"), files);
    return true;
}

bool grab(QWidget *w, const QString &file)
{
    // Pending events are handled first so the widget's latest state is painted before it is
    // grabbed.
    QApplication::processEvents();
    const bool ok = w->grab().save(file);
    out() << (ok ? "Saved " : "Could not save ") << file << "\n";
    out().flush();
    return ok;
}

int screenshots(TFrmAcceso &dlg, const QString &folder)
{
    QDir().mkpath(folder);
    // Every message box is answered Ok and echoed to stdout, so no modal box stops an unattended
    // screenshot run.
    MessageBox::setHook([](const MessageBox::Request &r) {
        out() << "[box] " << r.caption << ": " << r.text << "\n";
        return MessageBox::Answer::Ok;
    });
    dlg.show();
    bool ok = grab(&dlg, folder + QStringLiteral("/acceso-tab1.png"));

    auto *type = dlg.findChild<QComboBox *>(QStringLiteral("cboConnectiontype"));
    const int oldType = type->currentIndex();
    // Index 1 of both combos shows the fields of a server engine; the old type is restored
    // afterwards so OK connects with the original choice, the demo file offered first.
    type->setCurrentIndex(1);
    dlg.findChild<QComboBox *>(QStringLiteral("cmb_authentication"))->setCurrentIndex(1);
    // grab is evaluated before "&& ok", so every picture is still attempted after an earlier
    // failure.
    ok = grab(&dlg, folder + QStringLiteral("/acceso-tab1-engine.png")) && ok;
    type->setCurrentIndex(oldType);

    dlg.findChild<QPushButton *>(QStringLiteral("BtnOK"))->click();
    // Page 1 of Pages is the operator page; it is reached only when the connection succeeded.
    if (dlg.findChild<QStackedWidget *>(QStringLiteral("Pages"))->currentIndex() == 1) {
        dlg.findChild<QLineEdit *>(QStringLiteral("pass"))->setText(QStringLiteral("admin"));
        ok = grab(&dlg, folder + QStringLiteral("/acceso-tab2.png")) && ok;
    } else {
        ok = false;
        out() << "The connection did not reach the operator page\n";
    }
    dlg.hide();

    TFrmSQLServers browser;
    browser.show();
    QEventLoop loop;
    // A local loop of 900 ms lets the browser handle its events before its picture is taken.
    QTimer::singleShot(900, &loop, &QEventLoop::quit);
    loop.exec();
    ok = grab(&browser, folder + QStringLiteral("/sqlservers.png")) && ok;
    // Exit code 0 only when all four pictures were saved.
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("login-demo"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Shows the connection and login dialog."));
    parser.addHelpOption();
    QCommandLineOption rightOpt(QStringLiteral("right"), QStringLiteral("Access right tested: console, config, pos or listings."),
                                QStringLiteral("program"), QStringLiteral("console"));
    QCommandLineOption langOpt(QStringLiteral("language"), QStringLiteral("Active language, 1-based."), QStringLiteral("n"), QStringLiteral("1"));
    QCommandLineOption demoOpt(QStringLiteral("demo"), QStringLiteral("Create and offer a demo database file."));
    QCommandLineOption shotOpt(QStringLiteral("screenshot"), QStringLiteral("Save pictures of the dialog to a folder and end."),
                               QStringLiteral("folder"));
    parser.addOptions({rightOpt, langOpt, demoOpt, shotOpt});
    parser.process(app);

    const QString r = parser.value(rightOpt).toLower();
    // Any value other than config, pos or listings, including an unknown one, falls back to
    // Console.
    const AccessRight right = r == QLatin1String("config")     ? AccessRight::Configuration
                            : r == QLatin1String("pos")        ? AccessRight::PointOfSale
                            : r == QLatin1String("listings")   ? AccessRight::Listings
                                                               : AccessRight::Console;
    // Screenshot mode also prepares the demo, so OK has a database file to connect to.
    if (parser.isSet(demoOpt) || parser.isSet(shotOpt)) {
        QString error;
        if (!prepareDemo(&error)) {
            QTextStream(stderr) << "Demo database: " << error << "\n";
            return 1;
        }
    }

    // A --language value that is not a number converts to 0.
    TFrmAcceso dlg(right, parser.value(langOpt).toInt());
    if (parser.isSet(shotOpt))
        return screenshots(dlg, parser.value(shotOpt));

    const int result = dlg.exec();
    if (result == TFrmAcceso::mrOk)
        out() << "Logged in: " << dlg.operador() << " (" << accessRightColumn(right) << ")\n";
    else
        out() << "Cancelled\n";
    // Exit codes: 0 logged in, 2 cancelled, 1 when the demo database could not be made.
    return result == TFrmAcceso::mrOk ? 0 : 2;
}
