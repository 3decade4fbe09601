// The general page of the configuration program, opened by its link as main() builds it: the list
// of the windows' language files with their translated module names (a listed file that is missing
// is created by the language editor and by "Editar fichero"), and the status-icon chooser taking
// one picture of a file holding several.
#include <QtTest>
#include <QApplication>
#include <QCommandLinkButton>
#include <QComboBox>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include "common/TestDb.h"
#include "common/CajaInesperada.h"
#include "common/DisposicionAsentada.h"
#include "common/DialogosModales.h"
#include "ParametrosMontado.h"
#include "config/app/ui/ConfigLogin.h"
#include "config/app/ui/TFrmConsola.h"
#include "config/languages/LanguageFiles.h"
#include "config/languages/ui/TFrmLanguages.h"
#include "config/operators/Operadores.h"
#include "config/options/ui/TFrmIcons.h"
#include "config/options/ui/TFrmOpciones.h"
#include "platform/IniFile.h"
#include "platform/MessageBox.h"
#include "platform/ProgramPaths.h"
#include "platform/Translator.h"
#include "shared/db/Database.h"

using namespace orv;
using orvtest::FakeLogin;
using orvtest::ModalAnswer;
using Program = orvtest::ProgramaParametros;

namespace {

// A 16 x 16 icon file of one 32-bit picture per colour, in the icon file layout.
QByteArray iconFile(const QList<QColor> &colours)
{
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    s.setByteOrder(QDataStream::LittleEndian);
    const quint32 imageBytes = 40 + 16 * 16 * 4 + 16 * 4;
    s << quint16(0) << quint16(1) << quint16(colours.size());
    for (int i = 0; i < colours.size(); ++i)
        s << quint8(16) << quint8(16) << quint8(0) << quint8(0) << quint16(1) << quint16(32) << imageBytes
          << quint32(6 + 16 * colours.size() + i * imageBytes);
    for (const QColor &c : colours) {
        s << quint32(40) << qint32(16) << qint32(32) << quint16(1) << quint16(32) << quint32(0)
          << quint32(16 * 16 * 4) << qint32(0) << qint32(0) << quint32(0) << quint32(0);
        for (int p = 0; p < 16 * 16; ++p)
            s << quint8(c.blue()) << quint8(c.green()) << quint8(c.red()) << quint8(255);
        for (int p = 0; p < 16 * 4; ++p)
            s << quint8(0);   // the mask: every pixel shown
    }
    return out;
}

} // namespace

class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls << url; }
};

class TstParametrosIdiomasIconos : public QObject {
    Q_OBJECT
    orvtest::CajasVistas<MessageBox::Request> cajas_;
    QTemporaryDir home_;
private slots:
    void initTestCase()
    {
        QVERIFY(home_.isValid());
        orvtest::prepararCarpetaParametros(home_.path(), false);
        MessageBox::setHook([this](const MessageBox::Request &r) {
            cajas_ << r;
            return r.buttons == MessageBox::Buttons::YesNo ? MessageBox::Answer::Yes : MessageBox::Answer::Ok;
        });
    }
    void cleanup() { orvtest::sinCajasSinMirar(cajas_); }
    void cleanupTestCase()
    {
        MessageBox::setHook({});
        ProgramPaths::setHome({});
    }

    // Every listed window, in order, with its module in the active language; "Editar fichero" on
    // a window without its file creates it with the language names and opens it.
    void languageFileList()
    {
        orvtest::TestDb t(DbEngine::SQLite, orvtest::TestDb::Seeded);
        Program p(t);
        QVERIFY(p.started);
        ModalAnswer a;
        a.arm();
        p.frm->findChild<QCommandLinkButton *>("JvLabel1")->click();
        QCOMPARE(a.seen, QStringList{"FrmOpciones"});
        TFrmOpciones *opc = p.frm->opciones();
        auto *ptsl = opc->findChild<QTreeWidget *>("PTSL");
        QVERIFY(ptsl);
        QCOMPARE(ptsl->topLevelItemCount(), formulariosIdioma().size());
        QCOMPARE(ptsl->topLevelItemCount(), 66);
        QCOMPARE(ptsl->topLevelItem(0)->text(0), QStringLiteral("FrmAcceso.sil"));
        QCOMPARE(ptsl->topLevelItem(65)->text(0), QStringLiteral("FrmWol.sil"));
        QCOMPARE(ptsl->headerItem()->text(1), QStringLiteral("Módulo"));
        QCOMPARE(ptsl->topLevelItem(0)->text(1), QStringLiteral("Conexión y acceso a la base de datos"));
        for (int i = 0; i < ptsl->topLevelItemCount(); ++i)
            QVERIFY2(!ptsl->topLevelItem(i)->text(1).isEmpty(), qPrintable(ptsl->topLevelItem(i)->text(0)));
        if (qEnvironmentVariableIsSet("ORV_SCREENSHOT_DIR")) {
            auto *tree = opc->findChild<QTreeWidget *>("JvTreeView");
            tree->setCurrentItem(tree->topLevelItem(1));
            opc->show();
            opc->grab().save(qEnvironmentVariable("ORV_SCREENSHOT_DIR") + "/opciones-idiomas-es.png");
        }
        opc->setLanguage(2);
        QCOMPARE(ptsl->headerItem()->text(1), QStringLiteral("Module"));
        QCOMPARE(ptsl->topLevelItem(0)->text(1), QStringLiteral("Database connection and login"));
        if (qEnvironmentVariableIsSet("ORV_SCREENSHOT_DIR")) {
            QVERIFY(orvtest::disposicionAsentada(opc));   // the layouts follow the new texts
            opc->grab().save(qEnvironmentVariable("ORV_SCREENSHOT_DIR") + "/opciones-idiomas-en.png");
        }
        opc->hide();
        opc->setLanguage(1);

        // A listed window whose file the venue's folder lacks.
        const QString barcode = home_.path() + "/language/FrmBarCode.sil";
        QFile::remove(barcode);
        QVERIFY(!QFile::exists(barcode));
        UrlCatcher catcher;
        QDesktopServices::setUrlHandler("file", &catcher, "open");
        ptsl->setCurrentItem(ptsl->findItems("FrmBarCode.sil", Qt::MatchExactly).first());
        opc->findChild<QPushButton *>("BtnEdit")->click();
        QVERIFY(QFile::exists(barcode));
        QCOMPARE(catcher.urls, QList<QUrl>{QUrl::fromLocalFile(barcode)});
        Translator tr;
        QVERIFY(tr.loadFile(barcode));
        QCOMPARE(tr.languageNames(), (QStringList{QStringLiteral("Español"), "English"}));
        // A shipped file named with other capitals is opened as it is, not created again.
        ptsl->setCurrentItem(ptsl->findItems("FrmAcercaDe.sil", Qt::MatchExactly).first());
        opc->findChild<QPushButton *>("BtnEdit")->click();
        QCOMPARE(catcher.urls.last(), QUrl::fromLocalFile(home_.path() + "/language/FrmAcercade.sil"));
        QVERIFY(!QFile::exists(home_.path() + "/language/FrmAcercaDe.sil"));
        QDesktopServices::unsetUrlHandler("file");
        // With no program to open it (none on the path), the operator is told, naming the file.
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", QByteArray());
        QStringList avisos;
        MessageBox::setHook([&](const MessageBox::Request &r) {
            avisos << r.text;
            return MessageBox::Answer::Ok;
        });
        opc->findChild<QPushButton *>("BtnEdit")->click();
        MessageBox::setHook([this](const MessageBox::Request &r) {
            cajas_ << r;
            return r.buttons == MessageBox::Buttons::YesNo ? MessageBox::Answer::Yes : MessageBox::Answer::Ok;
        });
        qputenv("PATH", path);
        QCOMPARE(avisos.size(), 1);
        QVERIFY2(avisos.first().contains(home_.path() + "/language/FrmAcercade.sil"), qPrintable(avisos.first()));
    }

    // The language editor's OK gives every listed window a file for the new list, matching the
    // shipped files without regard to capitals.
    void editorCreatesListedFiles()
    {
        QTemporaryDir home;
        QDir(home.path()).mkpath("database");
        QDir(home.path()).mkpath("language");
        const QString languages = qEnvironmentVariable("ORV_SOURCE_DIR") + "/resources/language/";
        QFile::copy(languages + "FrmAcercade.sil", home.path() + "/language/FrmAcercade.sil");
        ProgramPaths::setHome(home.path());
        TFrmLanguages dlg({{QStringLiteral("Español"), 0}, {"English", 1}}, 1);
        ModalAnswer add;
        add.action = [](QWidget *w) {
            w->findChild<QLineEdit *>("EditNombre")->setText(QStringLiteral("Català"));
            w->findChild<QPushButton *>("BtnOK")->click();
        };
        add.arm();
        dlg.findChild<QPushButton *>("BtnAdd")->click();
        dlg.findChild<QPushButton *>("BtnOK")->click();
        const QStringList files = QDir(home.path() + "/language").entryList({"*.sil"}, QDir::Files);
        QCOMPARE(files.size(), formulariosIdioma().size());
        QVERIFY(files.contains("FrmAcercade.sil") && !files.contains("FrmAcercaDe.sil"));
        for (const QString &f : {QStringLiteral("FrmAcercade.sil"), QStringLiteral("FrmWol.sil")}) {
            Translator tr;
            QVERIFY(tr.loadFile(home.path() + "/language/" + f));
            QCOMPARE(tr.languageNames().size(), 3);
        }
        ProgramPaths::setHome(home_.path());
    }

    // "..." of a state opens the chooser; the third picture of a three-picture file is taken and
    // OK writes "file,2"; the page shows it when opened again and a later OK keeps it.
    void statusIconIndex_data() { orvtest::addEngineRows(); }
    void statusIconIndex()
    {
        ORV_TEST_DB_CONTENT(t, orvtest::TestDb::Seeded);
        IniFile(ProgramPaths::configIni()).writeString("JvContenidoStringGrid", "Icon4", QString());
        const QString ico = home_.path() + "/estados.ico";
        {
            QFile f(ico);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(iconFile({Qt::red, Qt::green, Qt::blue}));
        }
        Program p(t);
        QVERIFY(p.started);
        int shown = -1;
        bool okEnabledEmpty = true;
        ModalAnswer g;
        g.action = [&](QWidget *w) {
            ModalAnswer pick;
            pick.action = [&](QWidget *d) {
                auto *list = d->findChild<QListWidget *>("ListaIconos");
                okEnabledEmpty = d->findChild<QPushButton *>("BtnOK")->isEnabled();   // no file yet
                ModalAnswer fichero;
                fichero.action = [&](QWidget *f) { orvtest::elegirFichero(f, ico); };
                fichero.arm();
                d->findChild<QPushButton *>("BtnExaminar")->click();
                QCOMPARE(fichero.seen.size(), 1);
                shown = list->count();
                if (qEnvironmentVariableIsSet("ORV_SCREENSHOT_DIR")) {
                    d->grab().save(qEnvironmentVariable("ORV_SCREENSHOT_DIR") + "/icons-es.png");
                    TFrmIcons en(ico, 1, 2);
                    en.show();
                    en.grab().save(qEnvironmentVariable("ORV_SCREENSHOT_DIR") + "/icons-en.png");
                }
                list->setCurrentRow(2);
                d->findChild<QPushButton *>("BtnOK")->click();
            };
            pick.arm();
            w->findChild<QPushButton *>("ButtonLibre")->click();
            QCOMPARE(pick.seen, QStringList{"FrmIcons"});
            w->findChild<QPushButton *>("btnOK")->click();
        };
        g.arm();
        p.frm->findChild<QCommandLinkButton *>("JvLabel1")->click();
        QCOMPARE(g.seen, QStringList{"FrmOpciones"});
        QVERIFY(!okEnabledEmpty);
        QCOMPARE(shown, 3);
        QCOMPARE(IniFile(ProgramPaths::configIni()).readString("JvContenidoStringGrid", "Icon4"), ico + ",2");
        const QImage page = p.frm->opciones()->findChild<QLabel *>("ImageLibre")->pixmap().toImage();
        QCOMPARE(page.pixelColor(8, 8), QColor(Qt::blue));

        // Opened again, the chooser starts on that file and picture.
        int current = -1;
        ModalAnswer again;
        again.action = [&](QWidget *w) {
            ModalAnswer look;
            look.action = [&](QWidget *d) {
                current = d->findChild<QListWidget *>("ListaIconos")->currentRow();
                static_cast<QDialog *>(d)->reject();
            };
            look.arm();
            w->findChild<QPushButton *>("ButtonLibre")->click();
            static_cast<QDialog *>(w)->reject();
        };
        again.arm();
        p.frm->findChild<QCommandLinkButton *>("JvLabel1")->click();
        QCOMPARE(current, 2);

        // Another save of the page keeps the chosen icon.
        ModalAnswer save;
        save.action = [](QWidget *w) { w->findChild<QPushButton *>("btnOK")->click(); };
        save.arm();
        p.frm->findChild<QCommandLinkButton *>("JvLabel1")->click();
        QCOMPARE(IniFile(ProgramPaths::configIni()).readString("JvContenidoStringGrid", "Icon4"), ico + ",2");
        IniFile(ProgramPaths::configIni()).writeString("JvContenidoStringGrid", "Icon4", QString());
    }
};

QTEST_MAIN(TstParametrosIdiomasIconos)
#include "tst_parametros_idiomas_iconos.moc"
