// The shipped language files: keys are matched without regard to letter case, so a key written
// twice in one section with another case could never be read the second time: every file keeps
// one key each, so each text reads as itself.
#include <QtTest>
#include <QDir>
#include "platform/Translator.h"

using namespace orv;

namespace {
QString dir() { return qEnvironmentVariable("ORV_SOURCE_DIR") + QStringLiteral("/resources/language/"); }
} // namespace

class TstLanguageKeys : public QObject {
    Q_OBJECT
private slots:
    void noKeyRepeatedIgnoringCase()
    {
        const QStringList files = QDir(dir()).entryList({QStringLiteral("*.sil")}, QDir::Files);
        QVERIFY(files.size() > 40);
        QStringList repeated;
        for (const QString &name : files) {
            QFile f(dir() + name);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QString section;
            QHash<QString, QString> seen;   // lower-cased key -> key as first written
            for (const QString &raw : QString::fromUtf8(f.readAll()).split(u'\n')) {
                const QString line = raw.trimmed();
                if (line.startsWith(u'[')) {
                    section = line;
                    seen.clear();
                    continue;
                }
                if (line.isEmpty() || line.startsWith(u';') || !line.contains(u'='))
                    continue;
                const QString key = line.section(u'=', 0, 0).trimmed();
                if (seen.contains(key.toLower()))
                    repeated << name + u' ' + section + u' ' + seen.value(key.toLower()) + u'/' + key;
                else
                    seen.insert(key.toLower(), key);
            }
        }
        QVERIFY2(repeated.isEmpty(), qPrintable(repeated.join(u'\n')));
    }

    // The keys the programs ask for, each with its own text in both languages.
    void keptKeysRead_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("spanish");
        QTest::addColumn<QString>("english");
        QTest::newRow("open mode title") << "FrmOpen" << "Modo" << "Seleccione el modo de apertura" << "Choose how to open";
        QTest::newRow("single mode row") << "FrmOpen" << "ModoUnico" << "Modo " << "Mode ";
        QTest::newRow("confirm") << "FrmOpen" << "to_confirm" << "y pulse Intro para confirmar" << "and press Enter to confirm";
        QTest::newRow("article") << "FrmItems" << "Articulo" << "Artículo" << "Article";
        QTest::newRow("article exists") << "FrmItems" << "ArticuloExiste" << "Ya existe un artículo con esa descripción."
                                        << "An article with that description already exists.";
        QTest::newRow("attention") << "FrmItems" << "Atencion" << "Atención" << "Attention";
        QTest::newRow("no printer") << "FrmMain" << "NoImpresora" << "No hay ninguna impresora instalada." << "No printer is installed.";
    }
    void keptKeysRead()
    {
        QFETCH(QString, form);
        QFETCH(QString, key);
        QFETCH(QString, spanish);
        QFETCH(QString, english);
        Translator t;
        QVERIFY(t.loadFile(dir() + form + QStringLiteral(".sil")));
        QCOMPARE(t.str(key, QStringLiteral("?")), spanish);
        t.setLanguage(2);
        QCOMPARE(t.str(key, QStringLiteral("?")), english);
    }
};

QTEST_GUILESS_MAIN(TstLanguageKeys)
#include "tst_language_keys.moc"
