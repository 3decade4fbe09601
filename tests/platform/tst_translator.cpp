/*
 * Tests Translator on .sil language files: named sections, one text per language split by the
 * DELIMITER from OPTIONS, and Windows-1252 bytes decoded. An empty or missing text falls back to
 * the first language's text, then to the caller's default. apply() sets a window's captions,
 * hints, tab texts and combo items by object name. ProgramLanguage sets Qt's own texts and the
 * locale. initTestCase writes the shared file once for the tests that read file_.
 */
#include "platform/ProgramPaths.h"
#include "platform/ProgramLanguage.h"
#include "platform/Translator.h"

#include <QtTest>
#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>

using namespace orv;

namespace {
// Writes the bytes to path, making parent folders first and replacing any old content.
void writeAll(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Three languages; the file is in Windows-1252, as older editors saved it.
const QByteArray TestFile =
    "[Language names - for internal use only!]\r\n"
    "Language_1=Espa\xF1ol\r\n"
    "Language_2=English\r\n"
    "Language_3=Catal\xE0\r\n"
    "[OPTIONS]\r\n"
    "DELIMITER=%\r\n"
    "[Captions]\r\n"
    "FrmTest.Caption=Prueba%Test%Prova\r\n"
    "BtnOK.Caption=&Aceptar%&OK%\r\n"
    "label1.caption=Nombre:%Name:%Nom:\r\n"
    "GrpDatos.Caption=Datos%Data%Dades\r\n"
    "ActSalir.Caption=Salir%Exit%Sortir\r\n"
    "PageA.Caption=General%General%General\r\n"
    "[Hints]\r\n"
    "BtnOK.Hint=Guardar%Save%Desar\r\n"
    "[Multilines]\r\n"
    "cboTipo.Items=Fichero|Motor%File|Engine%Fitxer|Motor\r\n"
    "cboVacio.Items=Uno|Dos%One|Two%\r\n"
    "[Strings]\r\n"
    "NoPermiso=No tiene permiso.%You are not allowed.%No teniu perm\xEDs.\r\n"
    "SoloPrimero=S\xF3lo espa\xF1ol%\r\n"
    "Vacio=%%\r\n"
    "Estaciones=Puestos: %Stations: %\r\n"
    "Pasara= pasar\xE1 al puesto% will move to station%\r\n";
} // namespace

class TstTranslator : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    QString file_;

private slots:
    void initTestCase()
    {
        // The folder is spelled "Language"; the load by form name later finds it ignoring case.
        file_ = dir_.filePath("Language/FrmTest.sil");
        writeAll(file_, TestFile);
    }

    void picksTheActiveLanguage_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        QTest::newRow("first") << 1 << "NoPermiso" << "No tiene permiso.";
        QTest::newRow("second") << 2 << "NoPermiso" << "You are not allowed.";
        // Key lookup ignores case, and the accented Catalan text proves the Windows-1252 decoding.
        QTest::newRow("third, Windows-1252") << 3 << "NOPERMISO" << QString::fromUtf8("No teniu permís.");
        // A language number past the file's languages gives the first language's text.
        QTest::newRow("missing language") << 7 << "NoPermiso" << "No tiene permiso.";
        // An empty second-language text falls back to the first language.
        QTest::newRow("empty text of language") << 2 << "SoloPrimero" << QString::fromUtf8("Sólo español");
        // When every language is empty, the caller's fallback is returned.
        QTest::newRow("all empty") << 2 << "Vacio" << "fallback";
        QTest::newRow("missing key") << 2 << "NoSuchKey" << "fallback";
        // Texts joined to a figure or a name keep the blanks the file gives them.
        QTest::newRow("trailing blank") << 2 << "Estaciones" << "Stations: ";
        QTest::newRow("leading blank") << 1 << "Pasara" << QString::fromUtf8(" pasará al puesto");
    }
    void picksTheActiveLanguage()
    {
        QFETCH(int, language);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        Translator t;
        QVERIFY(t.loadFile(file_));
        t.setLanguage(language);
        QCOMPARE(t.str(key, "fallback"), expected);
        // Language names are read from the names section in file order, decoded from Windows-1252.
        QCOMPARE(t.languageNames(), QStringList({QString::fromUtf8("Español"), "English", QString::fromUtf8("Català")}));
    }

    void otherDelimiterAndSections()
    {
        const QString p = dir_.filePath("other.sil");
        // With "##" as the delimiter, a lone % is ordinary text inside a caption.
        writeAll(p, "[Language names - for internal use only!]\nLanguage_1=A\nLanguage_2=B\n"
                    "[OPTIONS]\nDELIMITER=##\n[Captions]\nBtnOK.Caption=50%##50 percent\n"
                    "other.Caption=Ventana##Window\n[Multilines]\nLista.Items=a|b##c|d\n");
        Translator t;
        QVERIFY(t.loadFile(p));
        t.setLanguage(2);
        // Both the section name and the key match ignoring case.
        QCOMPARE(t.text("captions", "btnok.caption"), QString("50 percent"));
        // The window's own caption may be asked for as "Caption".
        QCOMPARE(t.text("Captions", "Caption"), QString("Window"));
        // Items are split on '|' within the chosen language's text.
        QCOMPARE(t.items("Lista.Items"), QStringList({"c", "d"}));
        // The file has no Hints section, so the given default is returned.
        QCOMPARE(t.text("Hints", "BtnOK.Hint", "none"), QString("none"));
    }

    void missingOrBrokenFileGivesFallbacks()
    {
        Translator missing;
        // A missing file makes loadFile return false, and the translator then has no language
        // names.
        QVERIFY(!missing.loadFile(dir_.filePath("nosuch.sil")));
        QCOMPARE(missing.str("NoPermiso", "fb"), QString("fb"));
        QVERIFY(missing.languageNames().isEmpty());

        const QString p = dir_.filePath("binary.sil");
        writeAll(p, QByteArray("\x00\xFF\x10[Strings]\nNoPermiso=x\n", 22));
        Translator broken;
        // The return value is not checked here; the test only needs that no text is read from a
        // file that starts with binary bytes.
        broken.loadFile(p);
        QCOMPARE(broken.str("NoPermiso", "fb"), QString("fb"));

        QLabel l("keep");
        // With nothing loaded, apply leaves the widget's text as it was.
        broken.apply(&l);
        QCOMPARE(l.text(), QString("keep"));
    }

    void loadsByFormNameFromTheProgramsFolder()
    {
        // The home override is only needed while the constructor runs, because the constructor
        // loads the file then; restoring it afterwards does not affect t.
        ProgramPaths::setHome(dir_.path());
        Translator t(QStringLiteral("frmtest"));   // folder and file found ignoring case
        ProgramPaths::setHome({});
        t.setLanguage(2);
        QCOMPARE(t.str("NoPermiso"), QString("You are not allowed."));
    }

    void standardButtonsAndLocaleFollowTheLanguage()
    {
        // Yes/No inside a Spanish dialog are Spanish too; English and unknown names leave Qt's own.
        // The locale goes with the language, never with the machine's LANG, and keeps the euro.
        const QString yes = QStringLiteral("&Yes");
        // Starting from the C locale shows that the es_ES locale checked below comes from apply.
        QLocale::setDefault(QLocale::c());
        ProgramLanguage::apply(QStringLiteral("Español"), 1);
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "&Yes"), QStringLiteral("&Sí"));
        QCOMPARE(QLocale().name(), QStringLiteral("es_ES"));
        ProgramLanguage::apply(QStringLiteral("English"), 2);
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "&Yes"), yes);
        // Under English the currency is still the euro.
        QCOMPARE(QLocale().currencySymbol(), QStringLiteral("€"));
        QCOMPARE(QLocale().toString(QDate(2026, 12, 12), QLocale::ShortFormat), QStringLiteral("12/12/2026"));
        ProgramLanguage::apply(QStringLiteral("Klingon"), 3);
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "&Yes"), yes);
        // No language file at all: the shipped order (Spanish first).
        ProgramLanguage::apply(QString(), 1);
        // With no language name, language 1 is taken as Spanish.
        QCOMPARE(ProgramLanguage::current(), QStringLiteral("es"));
        // Long times never carry the zone.
        for (const QLocale &l : {QLocale(QLocale::Spanish, QLocale::Spain), QLocale(QLocale::English, QLocale::Ireland), QLocale::c()})
            QCOMPARE(longTimeWithoutZone(QTime(23, 44, 25), l), QStringLiteral("23:44:25"));
    }

    void applySetsTheWindowsTexts()
    {
        QDialog w;
        w.setObjectName("FrmTest");
        auto *ok = new QPushButton("OK", &w);
        ok->setObjectName("BtnOK");
        auto *label = new QLabel("x", &w);
        // Object names match the file's keys ignoring case ("Label1" against "label1.caption").
        label->setObjectName("Label1");
        auto *untouched = new QLabel("stays", &w);
        untouched->setObjectName("Label9");
        auto *group = new QGroupBox("g", &w);
        group->setObjectName("GrpDatos");
        auto *action = new QAction("a", &w);
        action->setObjectName("ActSalir");
        auto *tipo = new QComboBox(&w);
        tipo->setObjectName("cboTipo");
        tipo->addItem("file", 0);
        tipo->addItem("engine", 1);
        tipo->setCurrentIndex(1);
        auto *vacio = new QComboBox(&w);
        vacio->setObjectName("cboVacio");
        auto *tabs = new QTabWidget(&w);
        // A tab's text comes from its page's object name.
        auto *page = new QWidget;
        page->setObjectName("PageA");
        tabs->addTab(page, "tab");

        Translator t;
        QVERIFY(t.loadFile(file_));
        t.setLanguage(2);
        // Captions go to titles and texts, hints go to tooltips, and combo items are replaced in
        // place.
        t.apply(&w);

        QCOMPARE(w.windowTitle(), QString("Test"));
        QCOMPARE(ok->text(), QString("&OK"));
        QCOMPARE(ok->toolTip(), QString("Save"));
        QCOMPARE(label->text(), QString("Name:"));
        QCOMPARE(untouched->text(), QString("stays"));
        QCOMPARE(group->title(), QString("Data"));
        QCOMPARE(action->text(), QString("Exit"));
        QCOMPARE(tabs->tabText(0), QString("General"));
        QCOMPARE(tipo->itemText(0), QString("File"));
        QCOMPARE(tipo->itemText(1), QString("Engine"));
        // Items are replaced without moving the current index or dropping item data.
        QCOMPARE(tipo->currentIndex(), 1);
        QCOMPARE(tipo->itemData(1).toInt(), 1);
        // An empty combo is filled from the file's items.
        QCOMPARE(vacio->count(), 2);
        QCOMPARE(vacio->itemText(1), QString("Two"));

        // The third language has no OK caption: the first language's text is shown.
        t.setLanguage(3);
        // The third language is empty for BtnOK and cboVacio, so the first language's caption and
        // items are used.
        t.apply(&w);
        QCOMPARE(ok->text(), QString("&Aceptar"));
        QCOMPARE(tipo->itemText(0), QString("Fitxer"));
        QCOMPARE(vacio->itemText(0), QString("Uno"));
    }
};

QTEST_MAIN(TstTranslator)
#include "tst_translator.moc"
