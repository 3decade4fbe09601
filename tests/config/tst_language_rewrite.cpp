// The language list and the rewrite of the language files on a folder of files: a language added
// gives every value one more text, a language removed cuts every value, the last language is never
// removed, other content is kept, and config.ini and setup.ini list what was edited.
#include <QtTest>
#include <QTemporaryDir>
#include "config/languages/LanguageFiles.h"
#include "platform/IniFile.h"
#include "platform/Translator.h"

using namespace orv;

namespace {
// QVERIFY inside this void helper returns from the helper only, so a failed open ends the write
// but not the calling test.
void write(const QString &path, const QByteArray &text)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
}
QString read(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}
// The fixture uses three languages with '%' as DELIMITER. Short has a single text, NoEnd lacks its
// closing delimiter, and the comment line and the [Other] section must come through every rewrite
// unchanged.
const QByteArray ThreeLanguages =
    "[Language names - for internal use only!]\nLanguage_1=Español\nLanguage_2=English\nLanguage_3=Français\n\n"
    "[OPTIONS]\nDELIMITER=%\n\n"
    "[Captions]\nBtnOK.Caption=&Aceptar%&OK%&Valider%\n\n"
    "[Strings]\n; a comment kept\nAtencion=Atención%Attention%Attention%\nShort=Sólo uno%\nNoEnd=uno%two%trois\n"
    "[Other]\nKeep=this\n";
} // namespace

class TstLanguageRewrite : public QObject {
    Q_OBJECT
private slots:
    void rewrite_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("atencion");
        QTest::addColumn<QString>("shortValue");
        // Adding a language appends one empty text to each value. For example,
        // "Atención%Attention%Attention%" gains a "%", and Short's single text is padded with
        // three empty texts to "Sólo uno%%%%".
        QTest::newRow("add a fourth") << QStringList{"Español", "English", "Français", "Català"}
                                      << "Atención%Attention%Attention%%" << "Sólo uno%%%%";
        // Removing the third language cuts each value to two texts, so Atencion loses
        // "Attention%".
        QTest::newRow("remove the third") << QStringList{"Español", "English"} << "Atención%Attention%" << "Sólo uno%";
        // With the same number of names, only the language names change, so every value keeps its
        // three texts.
        QTest::newRow("same number renames") << QStringList{"Castellano", "English", "Français"}
                                             << "Atención%Attention%Attention%" << "Sólo uno%";
    }
    void rewrite()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, atencion);
        QFETCH(QString, shortValue);
        QTemporaryDir dir;
        const QString file = dir.filePath("FrmMain.sil");
        write(file, ThreeLanguages);
        QVERIFY(reescribirFicheroIdioma(file, names));
        IniFile ini(file);
        // The language names section holds exactly one key per name given.
        QCOMPARE(ini.keyNames("Language names - for internal use only!").size(), names.size());
        QCOMPARE(ini.readString("Language names - for internal use only!", "Language_1"), names.first());
        QCOMPARE(ini.readString("Strings", "Atencion"), atencion);
        // Short is compared only when the count of languages changes; the row that only renames
        // leaves it unchecked.
        if (names.size() != 3)
            QCOMPARE(ini.readString("Strings", "Short"), shortValue);
        QCOMPARE(ini.readString("Other", "Keep"), QStringLiteral("this"));
        QVERIFY(read(file).contains("; a comment kept"));
        // The translator still reads every language it lists.
        Translator t;
        // The rewritten file must still load. Language 2 gives the second text of Atencion, and
        // the translator reports the new names in order.
        QVERIFY(t.loadFile(file));
        t.setLanguage(2);
        QCOMPARE(t.str("Atencion"), QStringLiteral("Attention"));
        QCOMPARE(t.languageNames(), names);
    }

    // The shipped files through a language added and removed again: every text of every key reads
    // as it did, in each language, outer blanks included (texts are joined to figures and names).
    void shippedFilesRoundTrip()
    {
        // ORV_SOURCE_DIR points at the source tree. The shipped files are copied into a temporary
        // folder, so only the copies are rewritten.
        const QString shipped = qEnvironmentVariable("ORV_SOURCE_DIR") + QStringLiteral("/resources/language/");
        QTemporaryDir dir;
        const QStringList files = QDir(shipped).entryList({QStringLiteral("*.sil")}, QDir::Files);
        // More than 40 files proves the folder was found and is not empty.
        QVERIFY(files.size() > 40);
        for (const QString &f : files)
            QVERIFY(QFile::copy(shipped + f, dir.filePath(f)));
        const char *const sections[] = {"Captions", "Hints", "Multilines", "Strings"};
        // file / section / key / language -> text as the translator reads it
        auto texts = [&](int languages) {
            QMap<QString, QString> out;
            for (const QString &f : files) {
                Translator t;
                // A file the translator cannot load adds nothing to the map.
                if (!t.loadFile(dir.filePath(f)))
                    continue;
                // The IniFile is read only to list the keys of each section. The texts themselves
                // come from the translator.
                const IniFile ini(dir.filePath(f), IniFile::Values::AsWritten);
                for (const char *s : sections)
                    for (const QString &key : ini.keyNames(QLatin1String(s)))
                        for (int n = 1; n <= languages; ++n) {
                            t.setLanguage(n);
                            out.insert(QStringLiteral("%1 [%2] %3 #%4").arg(f, QLatin1String(s), key).arg(n),
                                       t.text(QLatin1String(s), key));
                        }
            }
            return out;
        };
        const QMap<QString, QString> before = texts(2);
        int blanks = 0;
        for (const QString &v : before)
            blanks += !v.isEmpty() && (v.front().isSpace() || v.back().isSpace());
        QVERIFY(blanks > 0);   // the case that matters is there
        // Each Idioma holds a name, a flag number and an icon file. Catalan is added with flag 12
        // and no icon.
        const QList<Idioma> two{{QStringLiteral("Español"), 0, {}}, {QStringLiteral("English"), 1, {}}};
        QList<Idioma> three = two;
        three << Idioma{QStringLiteral("Català"), 12, {}};
        QVERIFY(aplicarIdiomas(dir.path(), three, dir.filePath("config.ini"), dir.filePath("setup.ini")).ok());
        const QMap<QString, QString> added = texts(3);
        // Only the keys from before are compared, so the new third texts may be anything. The
        // first two must read as they did.
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            QCOMPARE(added.value(it.key()), it.value());
        QVERIFY(aplicarIdiomas(dir.path(), two, dir.filePath("config.ini"), dir.filePath("setup.ini")).ok());
        // After removing Catalan again, the whole map equals the original, keys and texts alike.
        QCOMPARE(texts(2), before);
    }

    void missingFileCreated()
    {
        QTemporaryDir dir;
        // A missing file is created holding only the language names section.
        QVERIFY(reescribirFicheroIdioma(dir.filePath("FrmNew.sil"), {"Español", "English"}));
        IniFile ini(dir.filePath("FrmNew.sil"));
        QCOMPARE(ini.sectionNames(), QStringList{"Language names - for internal use only!"});
        // An empty list is refused and reported as false.
        QVERIFY(!reescribirFicheroIdioma(dir.filePath("FrmNew.sil"), {}));   // never down to none
    }

    void list()
    {
        ListaIdiomas l({{"Español", 0, {}}, {"English", 1, {}}, {"Extra", 240, "icon/x.ico"}});
        QVERIFY(!l.changed());
        // With 240 as the highest extra flag in the list, the next extra flag offered is 241.
        QCOMPARE(l.siguienteFlagExtra(), 241);
        // Modifying the entry with flag 231 and no picture keeps both flag 240 and the old icon
        // file. Only the name changes.
        l.modificar(2, {"Extra2", 231, {}});   // "other" without a new picture keeps its flag
        QCOMPARE(l.idiomas().at(2).flag, 240);
        QCOMPARE(l.idiomas().at(2).fichero, QStringLiteral("icon/x.ico"));
        QVERIFY(l.changed());
        // Starting from three languages, two removals succeed and the third is refused.
        QVERIFY(l.borrarUltimo());
        QVERIFY(l.borrarUltimo());
        QVERIFY(!l.borrarUltimo());   // the last language stays
        QCOMPARE(l.idiomas().size(), 1);
    }

    // Applying the list: every file of the folder, config.ini and setup.ini.
    void apply()
    {
        QTemporaryDir dir;
        QDir(dir.path()).mkpath("language");
        for (const char *f : {"FrmA.sil", "FrmB.sil"})
            write(dir.filePath(QStringLiteral("language/") + f), ThreeLanguages);
        // config.ini starts with Language=3, three languages and an ExtraIcons entry 300 that no
        // language uses.
        write(dir.filePath("config.ini"), "[Language]\nLanguage=3\n[Languages]\nEspañol=0\nEnglish=1\nFrançais=2\n[ExtraIcons]\n300=old.ico\n");
        QList<Idioma> idiomas = leerIdiomas(dir.filePath("config.ini"));
        QCOMPARE(idiomas.size(), 3);
        // Français is replaced by Euskara with flag 231 and its own icon, so the third language of
        // each .sil file must be renamed.
        idiomas.removeLast();
        idiomas << Idioma{"Euskara", 231, "flags/eu.ico"};
        const ResultadoIdiomas r = aplicarIdiomas(dir.filePath("language"), idiomas, dir.filePath("config.ini"), dir.filePath("setup.ini"));
        QVERIFY(r.ok());
        for (const char *f : {"FrmA.sil", "FrmB.sil"})
            QCOMPARE(IniFile(dir.filePath(QStringLiteral("language/") + f)).readString("Language names - for internal use only!", "Language_3"),
                     QStringLiteral("Euskara"));
        // setup.ini did not exist before; it must end up with the same Languages and ExtraIcons
        // content as config.ini.
        for (const char *f : {"config.ini", "setup.ini"}) {
            IniFile ini(dir.filePath(f));
            QCOMPARE(ini.keyNames("Languages"), (QStringList{"Español", "English", "Euskara"}));
            QCOMPARE(ini.keyNames("ExtraIcons"), QStringList{"231"});   // stale entries gone
            QCOMPARE(ini.readString("ExtraIcons", "231"), QStringLiteral("flags/eu.ico"));
        }
        // The selected Language setting is left at 3 by the apply.
        QCOMPARE(IniFile(dir.filePath("config.ini")).readInt("Language", "Language"), 3);
        // An empty language list is refused, and config.ini keeps its three languages untouched.
        QVERIFY(!aplicarIdiomas(dir.filePath("language"), {}, dir.filePath("config.ini"), dir.filePath("setup.ini")).ok());
        QCOMPARE(IniFile(dir.filePath("config.ini")).keyNames("Languages").size(), 3);
    }
};

QTEST_GUILESS_MAIN(TstLanguageRewrite)
#include "tst_language_rewrite.moc"
