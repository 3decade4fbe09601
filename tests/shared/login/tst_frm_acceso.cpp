// The connection and login dialog and the server browser, driven through their controls.
#include <QtTest>
#include "common/CajaInesperada.h"
#include "common/DialogosModales.h"
#include <QDesktopServices>
#include <QFileDialog>
#include <optional>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include "shared/login/AccesoFixtures.h"
#include "platform/IniFile.h"
#include "platform/LegacyCipher.h"
#include "platform/MessageBox.h"
#include "shared/login/ui/UAcceso.h"
#include "shared/login/ui/UFrmSQLServers.h"

using namespace orv;

namespace {
template <typename T>
T *child(QWidget *w, const char *name)
{
    // findChild searches all descendants by object name, so every control lookup in these tests
    // depends on the dialog's object names; a renamed widget aborts the whole run through qFatal
    // instead of failing one test.
    T *c = w->findChild<T *>(QString::fromLatin1(name));
    if (!c)
        qFatal("no control %s", name);
    return c;
}

// Every entry is listed in index order, including the "<Browse for more...>" entry the dialog
// appends, so comparisons see exactly what the combo box offers.
QStringList items(QComboBox *c)
{
    QStringList out;
    for (int i = 0; i < c->count(); ++i)
        out << c->itemText(i);
    return out;
}
} // namespace

// Takes the desktop's "open this file" in place of a browser.
class Abridor : public QObject {
    Q_OBJECT
public:
    // Each URL handed to the handler, in the order received; the help test expects exactly one.
    QList<QUrl> abiertos;
public slots:
    // QDesktopServices::setUrlHandler calls this by its slot name with a QUrl, so it must stay a
    // slot with that signature.
    void abrir(const QUrl &url) { abiertos << url; }
};

// The servers the browser finds beyond this machine's sockets: the one PGHOST and PGPORT name, and
// no service file; the environment as it was afterwards.
class ServidoresDelEntorno {
public:
    // PGSERVICEFILE and PGSYSCONFDIR point at paths that do not exist, so no service file can add
    // entries and the host and port set here are the only servers found beyond local sockets.
    ServidoresDelEntorno()
    {
        poner("PGHOST", "db.example");
        poner("PGPORT", "5433");
        poner("PGSERVICEFILE", "/nonexistent/pg_service.conf");
        poner("PGSYSCONFDIR", "/nonexistent");
    }
    // Each variable goes back to its earlier value, and one that was not set before is unset
    // again, so later tests see the environment unchanged.
    ~ServidoresDelEntorno()
    {
        for (const auto &[nombre, valor] : antes_)
            valor ? qputenv(nombre, *valor) : qunsetenv(nombre);
    }

private:
    void poner(const char *nombre, const QByteArray &valor)
    {
        // The earlier state is saved before overwriting: a value if the variable was set, nullopt
        // if it was not, which tells the destructor whether to restore or unset.
        antes_.append({nombre, qEnvironmentVariableIsSet(nombre) ? std::optional(qgetenv(nombre)) : std::nullopt});
        qputenv(nombre, valor);
    }
    // The names are string literals, so storing the raw pointers is enough for the object's
    // lifetime.
    QList<QPair<const char *, std::optional<QByteArray>>> antes_;
};

class TstFrmAcceso : public QObject {
    Q_OBJECT
private:
    // The program's home directory for the whole run; initTestCase puts its path in the
    // environment, and the config file, language files and default database folder all live under
    // it.
    QTemporaryDir home_;
    // Every message box the dialog asks for, recorded by the hook set in initTestCase; tests read
    // it in order and init clears it.
    orvtest::CajasVistas<MessageBox::Request> boxes_;
    std::unique_ptr<orvtest::TestDb> venue_;
    // The SQLite file of the shared test venue, typed into the dialog by connectFile.
    QString dbPath_;

    // init deletes this file before each test, so every test starts as a first start unless it
    // writes the file itself.
    QString ini() const { return home_.path() + "/database/config.ini"; }

    void click(QWidget *dlg, const char *button) { QTest::mouseClick(child<QPushButton>(dlg, button), Qt::LeftButton); }

    // The tests treat page "Tab1" as the connection page and "Tab2" as the operator login page.
    QWidget *page(TFrmAcceso &dlg) { return child<QStackedWidget>(&dlg, "Pages")->currentWidget(); }

    static QTreeWidgetItem *servidorEnLista(QTreeWidget *tree, const QString &server)
    {
        const QList<QTreeWidgetItem *> found = tree->findItems(server, Qt::MatchExactly | Qt::MatchRecursive);
        // Exact, recursive matching finds a server entry under the tree's root item; null when the
        // browser did not list it.
        return found.isEmpty() ? nullptr : found.first();
    }

    // The server browser, once it has looked: the server chosen in its list and OK pressed.
    void elegirServidor(QDialog &d, const QString &server)
    {
        auto *browser = qobject_cast<TFrmSQLServers *>(&d);
        QVERIFY(browser);
        // The browser looks for servers in the background, so this waits until the list is filled
        // before searching it.
        QTRY_VERIFY(browser->loaded());
        auto *tree = child<QTreeWidget>(browser, "JvTreeView");
        QTreeWidgetItem *item = servidorEnLista(tree, server);
        // A failing QVERIFY here returns only from this helper; the caller then sees the browser
        // still open or no server taken.
        QVERIFY2(item, qPrintable(server));
        // The click goes to the centre of the item's rect in the viewport, so selection happens
        // the way a user makes it.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
        click(browser, "BtnOK");
    }

    // File mode: type the database file and connect.
    void connectFile(TFrmAcceso &dlg, const QString &path)
    {
        // Index 0 is the file mode, shown as "Database file".
        child<QComboBox>(&dlg, "cboConnectiontype")->setCurrentIndex(0);
        child<QComboBox>(&dlg, "cboDatabases")->setEditText(path);
        click(&dlg, "BtnOK");
    }

    void loginAs(TFrmAcceso &dlg, const QString &name, const QString &pass, bool remember)
    {
        auto *user = child<QComboBox>(&dlg, "cmb_user");
        const int i = user->findText(name);
        // Choosing an existing name goes through the list, which fills in or clears the remembered
        // password; the password is set afterwards so that fill-in cannot overwrite the one given
        // here.
        if (i >= 0)
            user->setCurrentIndex(i);
        else
            user->setEditText(name);
        child<QLineEdit>(&dlg, "pass")->setText(pass);
        child<QCheckBox>(&dlg, "chk_remember_pass")->setChecked(remember);
        click(&dlg, "BtnOK");
    }

private slots:
    void initTestCase()
    {
        QVERIFY(home_.isValid());
        // The dialog finds its config, language and default database folders under this variable,
        // so it is set before any dialog is built.
        qputenv("ORVENDA_HOME", home_.path().toUtf8());
        QDir().mkpath(home_.path() + "/database");
        QDir().mkpath(home_.path() + "/language");
        // The dialog's language file: language 2 words the refusal differently.
        QFile sil(home_.path() + "/language/FrmAcceso.sil");
        QVERIFY(sil.open(QIODevice::WriteOnly));
        // Each value holds one text per language, separated by %: the default language gets the
        // first text and language 2 the second, as refusalInAnotherLanguage checks.
        sil.write("[Strings]\nNoPermiso=No tiene permiso%You have no permission%\nAtencion=Atención%Attention%\n");
        sil.close();
        // ADMIN holds every right column; CAJA holds only ACCESOTPV, which the Console right
        // refuses; PEPE holds ACCESOQV, which Console accepts and Configuration refuses; O'BRIEN
        // puts a quote in both the name and the password.
        venue_ = orvtest::makeDb(DbEngine::SQLite, {
            {"ADMIN", "adm", orv::rightsColumns()},
            {"CAJA", "1234", {"ACCESOTPV"}},
            {"PEPE", "1234", {"ACCESOQV"}},
            {"O'BRIEN", "it's", {"ACCESOQV"}},
        });
        dbPath_ = venue_->params().file;
        // Every box is answered Ok at once, so no modal box blocks a test; each request is kept
        // for the checks.
        MessageBox::setHook([this](const MessageBox::Request &r) {
            boxes_ << r;
            return MessageBox::Answer::Ok;
        });
    }
    void cleanupTestCase()
    {
        // The hook is removed before the venue goes, so nothing that runs later records into a
        // fixture being torn down.
        MessageBox::setHook({});
        venue_.reset();
    }
    // Runs after every test with the boxes it left, before init clears them for the next one.
    void cleanup() { orvtest::sinCajasSinMirar(boxes_); }
    void init()
    {
        QFile::remove(ini());
        boxes_.clear();
    }

    // Help opens the connection topic's page; with no help installed it says so, and only then.
    void helpOpensTheTopicPage()
    {
        TFrmAcceso dlg(AccessRight::Console);
        dlg.show();
        click(&dlg, "BtnHelp");
        QCOMPARE(boxes_.size(), 1);
        // Without a help folder, pressing Help gives exactly one box and leaves the dialog open.
        QVERIFY2(boxes_.at(0).text.startsWith(QStringLiteral("No hay ayuda instalada")), qPrintable(boxes_.at(0).text));
        QVERIFY(dlg.isVisible());

        QDir().mkpath(home_.path() + "/help");
        // An empty page file is enough; only its name is checked.
        QFile page(home_.path() + QStringLiteral("/help/Conexión_Orvenda_2008_SQL_Server.html"));
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.close();
        Abridor abridor;
        // File URLs go to the local object instead of the desktop, so nothing is really opened.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &abridor, "abrir");
        boxes_.clear();
        click(&dlg, "BtnHelp");
        // The handler is removed straight after the click, before any check can return early,
        // because abridor is destroyed when the function ends.
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        QDir(home_.path() + "/help").removeRecursively();
        // With the page present, the "no help" box must not appear.
        QVERIFY(boxes_.isEmpty());
        QCOMPARE(abridor.abiertos.size(), 1);
        QCOMPARE(QFileInfo(abridor.abiertos.at(0).toLocalFile()).fileName(), QStringLiteral("Conexión_Orvenda_2008_SQL_Server.html"));
    }

    void firstStartOffersFileMode()
    {
        TFrmAcceso dlg(AccessRight::Console);
        dlg.show();
        QCOMPARE(page(dlg)->objectName(), QString("Tab1"));
        QCOMPARE(dlg.windowTitle(), QString("Connect to database server and login prompt"));
        QCOMPARE(child<QComboBox>(&dlg, "cboConnectiontype")->currentText(), QString("Database file"));
        // In file mode the server list holds only localhost and no browse entry.
        QCOMPARE(items(child<QComboBox>(&dlg, "cboServers")), QStringList{"localhost"});
        QCOMPARE(child<QComboBox>(&dlg, "cboServers")->currentText(), QString("localhost"));
        auto *files = child<QComboBox>(&dlg, "cboDatabases");
        // With no config file, the default database file under the home folder comes first,
        // followed by the browse entry.
        QCOMPARE(items(files), (QStringList{home_.path() + "/database/orvenda.db", "<Browse for more...>"}));
        QCOMPARE(files->currentIndex(), 0);
        QCOMPARE(child<QLabel>(&dlg, "lblDatabases")->text(), QString("Database file:"));
        // In file mode the engine login controls are all disabled.
        for (const char *name : {"cmb_authentication", "dbo_user", "dbo_pass", "chk_remember_pass_dbo"})
            QVERIFY2(!child<QWidget>(&dlg, name)->isEnabled(), name);
        QCOMPARE(child<QComboBox>(&dlg, "cmb_authentication")->itemText(0), QString("System authentication"));
        QCOMPARE(child<QComboBox>(&dlg, "dbo_user")->currentText(), QString("qv_2008"));

        // Engine mode: the database names and the servers with the browse entry.
        child<QComboBox>(&dlg, "cboConnectiontype")->setCurrentIndex(1);
        QCOMPARE(items(child<QComboBox>(&dlg, "cboServers")), QStringList{"<Browse for more...>"});
        QCOMPARE(child<QComboBox>(&dlg, "cboServers")->currentText(), QString());
        QCOMPARE(items(child<QComboBox>(&dlg, "cboDatabases")), QStringList{"sql_qv_2008"});
        QCOMPARE(child<QLabel>(&dlg, "lblDatabases")->text(), QString("Database name:"));
        QVERIFY(child<QWidget>(&dlg, "cmb_authentication")->isEnabled());
        QVERIFY(!child<QWidget>(&dlg, "dbo_user")->isEnabled());
        // Index 1 is server authentication, which enables the login name and password; System
        // authentication at index 0 keeps them disabled.
        child<QComboBox>(&dlg, "cmb_authentication")->setCurrentIndex(1);
        QVERIFY(child<QWidget>(&dlg, "dbo_user")->isEnabled());
        QVERIFY(child<QWidget>(&dlg, "dbo_pass")->isEnabled());
        // Engine mode without a server: the warning, and nothing else.
        click(&dlg, "BtnOK");
        QCOMPARE(boxes_.size(), 1);
        QCOMPARE(boxes_[0].text, QString("Select at least a Server and a Database!"));
        QCOMPARE(boxes_[0].icon, MessageBox::Icon::Warning);
        QCOMPARE(page(dlg)->objectName(), QString("Tab1"));
        // A refused connect writes no config file at all.
        QVERIFY(!QFile::exists(ini()));
    }

    void fileModeConnectAndLogin()
    {
        TFrmAcceso dlg(AccessRight::Console);
        dlg.show();
        connectFile(dlg, dbPath_);
        QVERIFY(boxes_.isEmpty());
        // In file mode, connecting moves to the operator page and lists the venue's operators in
        // database order, with the first one selected.
        QCOMPARE(page(dlg)->objectName(), QString("Tab2"));
        QVERIFY(dlg.database());
        QCOMPARE(items(child<QComboBox>(&dlg, "cmb_user")), (QStringList{"ADMIN", "CAJA", "PEPE", "O'BRIEN"}));
        QCOMPARE(child<QComboBox>(&dlg, "cmb_user")->currentText(), QString("ADMIN"));

        // The connection is recorded before any operator logs in: type 0, localhost as the
        // instance, and the file just used ahead of the default file.
        IniFile file(ini());
        QCOMPARE(file.readInt("CONNECTION", "TYPE", -1), 0);
        QCOMPARE(file.keyNames("INSTANCIA"), QStringList{"localhost"});
        QCOMPARE(file.keyNames("DBOFILES"), (QStringList{dbPath_, home_.path() + "/database/orvenda.db"}));

        // Wrong password: the literal message, the dialog stays on the operator page.
        loginAs(dlg, "PEPE", "nope", false);
        QCOMPARE(boxes_.size(), 1);
        QCOMPARE(boxes_[0].text, QString("Invalid user name or pasword"));
        QCOMPARE(boxes_[0].icon, MessageBox::Icon::Error);
        QVERIFY(dlg.isVisible());
        QCOMPARE(page(dlg)->objectName(), QString("Tab2"));
        QVERIFY(dlg.operador().isEmpty());
        file.reload();
        // A failed login writes no operator section.
        QVERIFY(!file.hasSection("OPERATOR"));

        // A password that used to open everything through the spliced statement.
        loginAs(dlg, "PEPE", "' OR '1'='1", false);
        // A password holding quotes is checked as text: it is refused like any other wrong
        // password.
        QCOMPARE(boxes_.last().text, QString("Invalid user name or pasword"));
        QVERIFY(dlg.isVisible());

        // Right password, no access right: remembered all the same, and the refusal names the operator.
        boxes_.clear();
        loginAs(dlg, "CAJA", "1234", true);
        QCOMPARE(boxes_.size(), 1);
        QCOMPARE(boxes_[0].text, QString("CAJA:\n\nNo tiene permiso"));
        QCOMPARE(boxes_[0].caption, QString("Atención"));
        QCOMPARE(boxes_[0].icon, MessageBox::Icon::Error);
        QVERIFY(dlg.isVisible());
        QVERIFY(dlg.operador().isEmpty());
        file.reload();
        QCOMPARE(file.keyNames("OPERATOR"), QStringList{"CAJA"});
        // The stored text deciphers back to the password typed.
        QCOMPARE(DescifrarPassword(file.readString("OPERATOR_PWD", "CAJA")), std::optional<QString>("1234"));

        // Granted.
        boxes_.clear();
        loginAs(dlg, "PEPE", "1234", true);
        QVERIFY(boxes_.isEmpty());
        // A granted login closes the dialog with mrOk and adds the operator after the ones already
        // remembered.
        QCOMPARE(dlg.result(), int(TFrmAcceso::mrOk));
        QVERIFY(!dlg.isVisible());
        QCOMPARE(dlg.operador(), QString("PEPE"));
        file.reload();
        QCOMPARE(file.keyNames("OPERATOR"), (QStringList{"CAJA", "PEPE"}));
        // Same password, same enciphered text.
        QCOMPARE(file.readString("OPERATOR_PWD", "PEPE"), file.readString("OPERATOR_PWD", "CAJA"));
    }

    void rememberedPasswordAndPreselection()
    {
        {
            // The block ends the file object before the dialog reads the same path.
            IniFile file(ini());
            file.writeString("OPERATOR", "PEPE", "");
            file.writeString("OPERATOR_PWD", "PEPE", CifrarPassword("1234"));
            // A stored value that does not decipher, as a test of the fallback.
            file.writeString("OPERATOR_PWD", "CAJA", "%%%%!!!!");
        }
        TFrmAcceso dlg(AccessRight::Console);
        dlg.show();
        connectFile(dlg, dbPath_);
        auto *user = child<QComboBox>(&dlg, "cmb_user");
        auto *pass = child<QLineEdit>(&dlg, "pass");
        auto *remember = child<QCheckBox>(&dlg, "chk_remember_pass");
        // The only remembered operator is preselected, with its password.
        QCOMPARE(user->currentText(), QString("PEPE"));
        QCOMPARE(pass->text(), QString("1234"));
        QVERIFY(remember->isChecked());
        // A stored password that does not decipher counts as not remembered.
        user->setCurrentIndex(user->findText("CAJA"));
        // Selecting CAJA, whose stored value fails to decipher, leaves the password empty and
        // remember unticked.
        QVERIFY(pass->text().isEmpty());
        QVERIFY(!remember->isChecked());
        // Forgetting the password on login deletes it.
        user->setCurrentIndex(user->findText("PEPE"));
        QCOMPARE(pass->text(), QString("1234"));
        remember->setChecked(false);
        // The filled-in password is still correct, so the login succeeds while, with remember
        // unticked, the stored password is removed and the operator name is kept.
        click(&dlg, "BtnOK");
        QCOMPARE(dlg.result(), int(TFrmAcceso::mrOk));
        IniFile file(ini());
        QVERIFY(!file.hasKey("OPERATOR_PWD", "PEPE"));
        QVERIFY(file.hasKey("OPERATOR", "PEPE"));

        // Two remembered operators: the first operator of the database is preselected.
        file.writeString("OPERATOR", "O'BRIEN", "");
        TFrmAcceso again(AccessRight::Console);
        again.show();
        // The file used last comes first now.
        QCOMPARE(child<QComboBox>(&again, "cboDatabases")->currentText(), dbPath_);
        click(&again, "BtnOK");
        QCOMPARE(child<QComboBox>(&again, "cmb_user")->currentText(), QString("ADMIN"));
    }

    void quoteInNameAndPassword()
    {
        TFrmAcceso dlg(AccessRight::Console);
        dlg.show();
        connectFile(dlg, dbPath_);
        // The same password without its quote is refused; the quoted one is granted and saved in
        // full.
        loginAs(dlg, "O'BRIEN", "its", false);
        QCOMPARE(boxes_.last().text, QString("Invalid user name or pasword"));
        boxes_.clear();
        loginAs(dlg, "O'BRIEN", "it's", true);
        QVERIFY(boxes_.isEmpty());
        QCOMPARE(dlg.operador(), QString("O'BRIEN"));
        IniFile file(ini());
        QVERIFY(file.hasKey("OPERATOR", "O'BRIEN"));
        QCOMPARE(DescifrarPassword(file.readString("OPERATOR_PWD", "O'BRIEN")), std::optional<QString>("it's"));
    }

    void notADatabaseStaysOnTab1()
    {
        // The file has a database extension but holds plain text, so only its contents can reject
        // it.
        const QString bogus = home_.path() + "/notes.mdf";
        QFile f(bogus);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("shopping list: milk, coffee\n");
        f.close();
        TFrmAcceso dlg(AccessRight::Console);
        dlg.show();
        connectFile(dlg, bogus);
        QCOMPARE(boxes_.size(), 1);
        // The box names the path as typed, the dialog stays on the connection page, no database is
        // open and no config file is written.
        QVERIFY2(boxes_[0].text.contains("is not a database file"), qPrintable(boxes_[0].text));
        QVERIFY(boxes_[0].text.contains(bogus));
        QCOMPARE(boxes_[0].icon, MessageBox::Icon::Error);
        QCOMPARE(page(dlg)->objectName(), QString("Tab1"));
        QVERIFY(!dlg.database());
        QVERIFY(!QFile::exists(ini()));
    }

    // Why a database did not open is told in the venue's language (the dialog's file); the file's
    // path stays as typed.
    void openErrorsInTheVenueLanguage_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("missing");
        QTest::addColumn<QString>("foreign");
        QTest::newRow("es") << 1 << "El archivo de base de datos \"%1\" no existe."
                            << "El archivo de base de datos \"%1\" no es una base de datos de este sistema.\n\nLe falta: ";
        QTest::newRow("en") << 2 << "The database file \"%1\" does not exist."
                            << "The database file \"%1\" is not a database of this system.\n\nIt lacks: ";
    }
    void openErrorsInTheVenueLanguage()
    {
        QFETCH(int, language);
        QFETCH(QString, missing);
        QFETCH(QString, foreign);
        const QString sil = home_.path() + "/language/FrmAcceso.sil";
        // The test language file is set aside and the real one is copied in, so the texts checked
        // are those the program ships.
        QFile::rename(sil, sil + ".test");
        QVERIFY(QFile::copy(qEnvironmentVariable("ORV_SOURCE_DIR") + "/resources/language/FrmAcceso.sil", sil));
        const QString nowhere = home_.path() + "/nowhere.db";
        const QString other = home_.path() + "/other.db";
        {
            // A database that opens but lacks the system's tables; the block limits the
            // connection's lifetime to the table creation, before the dialog opens the same file.
            ConnectionParams p;
            p.file = other;
            p.createFile = true;
            Database::open(p)->exec("CREATE TABLE something (a INTEGER)");
        }
        // The second argument picks the language: 1 expects the first text of each entry, 2 the
        // second.
        TFrmAcceso dlg(AccessRight::Console, language);
        dlg.show();
        connectFile(dlg, nowhere);
        connectFile(dlg, other);
        // The test language file and the scratch database are restored before any comparison, so a
        // failing check does not leave them changed for later tests.
        QFile::remove(sil);
        QFile::rename(sil + ".test", sil);
        QFile::remove(other);
        QCOMPARE(boxes_.size(), 2);
        QCOMPARE(boxes_[0].text, missing.arg(nowhere));
        // The foreign-database message goes on to list what is missing, so only its start is
        // compared.
        QVERIFY2(boxes_[1].text.startsWith(foreign.arg(other)), qPrintable(boxes_[1].text));
        QCOMPARE(page(dlg)->objectName(), QString("Tab1"));
    }

    void browseForFileAndServer()
    {
        QTemporaryDir elegidos;
        const QString venue = elegidos.filePath("venue.sqlite");
        // An empty file is enough; only its path is checked.
        QVERIFY(QFile(venue).open(QIODevice::WriteOnly));
        ServidoresDelEntorno servidores;
        TFrmAcceso dlg(AccessRight::Console);
        dlg.show();
        // The dialogs the connection dialog opens from here on.
        orvtest::DialogosModales dialogos;
        QString askedFolder;
        QStringList askedFilters;
        dialogos.respuesta = [&](QDialog &d) {
            // The folder and filters are recorded before choosing, so the checks below see what
            // the file dialog was opened with.
            if (auto *f = qobject_cast<QFileDialog *>(&d)) {
                askedFolder = f->directory().absolutePath();
                askedFilters = f->nameFilters();
            }
            orvtest::elegirFichero(&d, venue);
        };
        auto *files = child<QComboBox>(&dlg, "cboDatabases");
        const int browse = files->findText("<Browse for more...>");
        files->setCurrentIndex(browse);
        // setCurrentIndex does not emit activated, which Qt sends only for user choices, so the
        // signal is emitted by hand to start browsing.
        emit files->activated(browse);
        QCOMPARE(dialogos.vistos, 1);
        // The chosen file becomes the current text and is placed first in the list.
        QCOMPARE(files->currentText(), venue);
        QCOMPARE(files->itemText(0), venue);
        QCOMPARE(askedFilters, QStringList{"Database files (*.mdf *.db *.sqlite)"});
        // The file dialog starts in the home's database folder.
        QCOMPARE(askedFolder, home_.path() + "/database");

        // The server browser: the server PGHOST names, picked in its list.
        dialogos.respuesta = [this](QDialog &d) { elegirServidor(d, "db.example:5433"); };
        child<QComboBox>(&dlg, "cboConnectiontype")->setCurrentIndex(1);
        auto *servers = child<QComboBox>(&dlg, "cboServers");
        // In engine mode with no config file, index 0 is the browse entry, the only one in the
        // list.
        servers->setCurrentIndex(0);
        emit servers->activated(0);
        QCOMPARE(dialogos.vistos, 2);
        // The chosen server is put in front of the browse entry.
        QCOMPARE(items(servers), (QStringList{"db.example:5433", "<Browse for more...>"}));
        QCOMPARE(servers->currentText(), QString("db.example:5433"));

        // Cancelled browse: no server is taken, the browse entry is not left as the server.
        dialogos.respuesta = [this](QDialog &d) { click(&d, "BtnCancel"); };
        // Index 1 is now the browse entry; after Cancel the current text goes back to the server
        // taken before.
        servers->setCurrentIndex(1);
        emit servers->activated(1);
        QCOMPARE(dialogos.vistos, 3);
        QCOMPARE(servers->currentText(), QString("db.example:5433"));
    }

    void engineModeWithServerAuthentication()
    {
        // The folder of a local PostgreSQL cluster's socket, used as the server name; empty when
        // none is available, and then the test is skipped.
        const QString pg = orvtest::pgSocketFolder();
        if (pg.isEmpty())
            QSKIP("no PostgreSQL test cluster");
        auto pgDb = orvtest::makeDb(DbEngine::PostgreSQL, {{"ADMIN", "adm", orv::rightsColumns()}, {"LISTADOS", "l", {"ACCESOINF"}}});
        const QString dbName = pgDb->params().database;
        const QString role = orvtest::makePgRole("rolepw");
        // The server's own count of the connections to the venue's database.
        const auto conexiones = [&] {
            auto admin = orv::Database::open(orvtest::pgParams(QStringLiteral("postgres")));
            return admin->scalar(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = ?"), {dbName}).toInt();
        };
        // The baseline, taken before the dialog connects.
        const int antes = conexiones();
        {
            TFrmAcceso dlg(AccessRight::Listings);
            dlg.show();
            child<QComboBox>(&dlg, "cboConnectiontype")->setCurrentIndex(1);
            child<QComboBox>(&dlg, "cboServers")->setEditText(pg);
            child<QComboBox>(&dlg, "cboDatabases")->setEditText(dbName);
            child<QComboBox>(&dlg, "cmb_authentication")->setCurrentIndex(1);
            child<QComboBox>(&dlg, "dbo_user")->setEditText(role);
            child<QLineEdit>(&dlg, "dbo_pass")->setText("rolepw");
            child<QCheckBox>(&dlg, "chk_remember_pass_dbo")->setChecked(true);
            click(&dlg, "BtnOK");
            // The first box's text is printed only when there is one, so reading boxes_[0] is
            // guarded.
            QVERIFY2(boxes_.isEmpty(), boxes_.isEmpty() ? "" : qPrintable(boxes_[0].text));
            QCOMPARE(page(dlg)->objectName(), QString("Tab2"));
            QCOMPARE(dlg.database()->engine(), DbEngine::PostgreSQL);
            // Connecting already holds a connection open on the server, before any operator logs
            // in.
            QVERIFY(conexiones() > antes);
            // A refused login closes the connection it was tried on; the next try opens it again.
            loginAs(dlg, "LISTADOS", "wrong", false);
            QCOMPARE(boxes_.size(), 1);
            QCOMPARE(boxes_[0].text, QString("Invalid user name or pasword"));
            // The server drops the closed connection from its statistics some time later, so this
            // retries until the count is back at the baseline.
            QTRY_COMPARE(conexiones(), antes);
            boxes_.clear();
            loginAs(dlg, "LISTADOS", "l", false);
            QVERIFY(boxes_.isEmpty());
            QCOMPARE(dlg.result(), int(TFrmAcceso::mrOk));
            QCOMPARE(dlg.operador(), QString("LISTADOS"));
        }
        IniFile file(ini());
        QCOMPARE(file.readInt("CONNECTION", "TYPE", -1), 1);
        QCOMPARE(file.readInt("AUTHENTICATION", "TYPE", -1), 1);
        QCOMPARE(file.keyNames("SERVERS"), QStringList{pg});
        // Each list puts the value just used ahead of the default one.
        QCOMPARE(file.keyNames("DATABASES"), (QStringList{dbName, "sql_qv_2008"}));
        QCOMPARE(file.keyNames("USERS"), (QStringList{role, "qv_2008"}));
        QCOMPARE(DescifrarPassword(file.readString("PWD", role)), std::optional<QString>("rolepw"));
        // The file mode was never used after init removed the config file, so no instance section
        // exists.
        QVERIFY(!file.hasSection("INSTANCIA"));

        // The next start remembers it all, password included.
        TFrmAcceso next(AccessRight::Listings);
        next.show();
        QCOMPARE(child<QComboBox>(&next, "cboConnectiontype")->currentIndex(), 1);
        QCOMPARE(items(child<QComboBox>(&next, "cboServers")), (QStringList{pg, "<Browse for more...>"}));
        QCOMPARE(child<QComboBox>(&next, "cboDatabases")->currentText(), dbName);
        QCOMPARE(child<QComboBox>(&next, "cmb_authentication")->currentIndex(), 1);
        QCOMPARE(child<QComboBox>(&next, "dbo_user")->currentText(), role);
        QCOMPARE(child<QLineEdit>(&next, "dbo_pass")->text(), QString("rolepw"));
        QVERIFY(child<QCheckBox>(&next, "chk_remember_pass_dbo")->isChecked());
        // Choosing another login name clears the password.
        child<QComboBox>(&next, "dbo_user")->setCurrentIndex(1);
        QVERIFY(child<QLineEdit>(&next, "dbo_pass")->text().isEmpty());
        QVERIFY(!child<QCheckBox>(&next, "chk_remember_pass_dbo")->isChecked());

        // Connecting without remembering deletes the stored password; a wrong database shows the server's text.
        child<QComboBox>(&next, "dbo_user")->setCurrentIndex(0);
        child<QCheckBox>(&next, "chk_remember_pass_dbo")->setChecked(false);
        child<QComboBox>(&next, "cboDatabases")->setEditText("no_such_db_xyz");
        click(&next, "BtnOK");
        QCOMPARE(boxes_.size(), 1);
        // The box carries the server's own text, which names the missing database, and the dialog
        // stays on the connection page.
        QVERIFY2(boxes_[0].text.contains("no_such_db_xyz"), qPrintable(boxes_[0].text));
        QCOMPARE(page(next)->objectName(), QString("Tab1"));
        child<QComboBox>(&next, "cboDatabases")->setEditText(dbName);
        click(&next, "BtnOK");
        QCOMPARE(page(next)->objectName(), QString("Tab2"));
        file.reload();
        // Connecting with remember unticked removes the stored password for that login name.
        QVERIFY(!file.hasKey("PWD", role));
    }

    void operatorChangeCancelledKeepsOperator()
    {
        TFrmAcceso dlg(AccessRight::Console);
        dlg.show();
        connectFile(dlg, dbPath_);
        loginAs(dlg, "ADMIN", "adm", false);
        QCOMPARE(dlg.operador(), QString("ADMIN"));
        auto db = dlg.database();

        // Set this way, the shown dialog opens on the operator page and keeps the connection
        // already open.
        dlg.setSoloOperador(true);
        dlg.show();
        QCOMPARE(page(dlg)->objectName(), QString("Tab2"));
        // The password typed at the first login is not offered again to whoever presses Connect.
        QCOMPARE(child<QLineEdit>(&dlg, "pass")->text(), QString());
        // A refused operator and a wrong password change nothing, and keep the connection.
        loginAs(dlg, "CAJA", "1234", false);
        loginAs(dlg, "PEPE", "bad", false);
        QCOMPARE(boxes_.size(), 2);
        // The same connection object is still held after both refusals.
        QCOMPARE(dlg.database(), db);
        click(&dlg, "BtnCancel");
        QCOMPARE(dlg.result(), int(TFrmAcceso::mrCancel));
        // Cancel leaves the earlier operator current and selected in the list.
        QCOMPARE(dlg.operador(), QString("ADMIN"));
        QCOMPARE(child<QComboBox>(&dlg, "cmb_user")->currentText(), QString("ADMIN"));

        // A successful change makes the new operator current.
        dlg.show();
        loginAs(dlg, "PEPE", "1234", false);
        QCOMPARE(dlg.result(), int(TFrmAcceso::mrOk));
        QCOMPARE(dlg.operador(), QString("PEPE"));
    }

    void refusalInAnotherLanguage()
    {
        // Configuration is a right PEPE lacks, and language 2 picks the second text of each
        // language entry.
        TFrmAcceso dlg(AccessRight::Configuration, 2);
        dlg.show();
        connectFile(dlg, dbPath_);
        loginAs(dlg, "PEPE", "1234", false);
        QCOMPARE(boxes_.size(), 1);
        QCOMPARE(boxes_[0].text, QString("PEPE:\n\nYou have no permission"));
        QCOMPARE(boxes_[0].caption, QString("Attention"));
    }

    void serverBrowser()
    {
        ServidoresDelEntorno servidores;
        TFrmSQLServers browser;
        QCOMPARE(browser.windowTitle(), QString("Browse for database servers"));
        browser.show();
        auto *ok = child<QPushButton>(&browser, "BtnOK");
        // OK stays disabled until a server is selected; the root item does not count as one.
        QVERIFY(!ok->isEnabled());
        QTRY_VERIFY(browser.loaded());
        auto *tree = child<QTreeWidget>(&browser, "JvTreeView");
        // The only top-level item is the engine root, already expanded, with the servers found
        // listed under it.
        QCOMPARE(tree->topLevelItemCount(), 1);
        QTreeWidgetItem *root = tree->topLevelItem(0);
        QCOMPARE(root->text(0), QString("Database Engine"));
        QVERIFY(root->isExpanded());
        tree->setCurrentItem(root);
        QVERIFY(!ok->isEnabled());
        QTreeWidgetItem *named = servidorEnLista(tree, "db.example:5433");
        QVERIFY(named);
        tree->setCurrentItem(named);
        QVERIFY(ok->isEnabled());
        // The selected server is given as host:port, taken from PGHOST and PGPORT.
        QCOMPARE(browser.selectedServer(), QString("db.example:5433"));
        QTest::mouseClick(ok, Qt::LeftButton);
        QCOMPARE(browser.result(), int(QDialog::Accepted));
    }
};

QTEST_MAIN(TstFrmAcceso)
#include "tst_frm_acceso.moc"
