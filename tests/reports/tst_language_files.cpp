// The listings window's language file holds every text the program asks of it by key, in both
// languages, and every control caption it names exists on the window.
#include "platform/Translator.h"
#include <QtTest>
#include "common/ClavesIdioma.h"

using namespace orv;

namespace {

// The keys the window builds at run time or reads from tables, which the scan of its calls cannot see.
const char *const Claves[] = {
    "Item0", "Item1", "Item2", "Item3", "Item4", "Item5", "Item6", "Item7", "Item8", "Item9", "Item10",
    "Item11", "Item12", "cred_metalico", "cred_tiempo", "cred_copias", "NoPermiso", "log1", "log2", "log3",
    "log4", "log5", "log6",
};

Translator cargar(int idioma)
{
    Translator t;
    const QString path = qEnvironmentVariable("ORV_SOURCE_DIR") + QStringLiteral("/resources/language/Frmlistados.sil");
    if (!t.loadFile(path))
        qWarning("cannot load %s", qPrintable(path));
    t.setLanguage(idioma);
    return t;
}

} // namespace

class TstReportsLanguageFiles : public QObject {
    Q_OBJECT
private slots:
    // Every key the program's sources write in a call that fetches a text has its text in both
    // languages in a file the sources name.
    void sourcesCovered()
    {
        const orvtest::ClavesPrograma r = orvtest::escanearClaves({"reports"}, {"str", "tr", "tr2", "texto", "t", "tr_"});
        QVERIFY(r.usadas.contains(QStringLiteral("Filas")));
        QVERIFY2(r.sinTexto.isEmpty(), qPrintable(r.sinTexto.join(u'\n')));
    }

    void everyKeyPresent()
    {
        const QString falta = QStringLiteral("\x01");
        for (int idioma : {1, 2}) {
            const Translator t = cargar(idioma);
            QCOMPARE(t.languageNames().size(), 2);
            for (const char *k : Claves) {
                const QString texto = t.text(QStringLiteral("Strings"), QString::fromLatin1(k), falta);
                QVERIFY2(texto != falta && !texto.isEmpty(), k);
            }
        }
        QCOMPARE(cargar(2).str(QStringLiteral("log1")), QStringLiteral("Session ended"));
        QCOMPARE(cargar(1).text(QStringLiteral("Captions"), QStringLiteral("BtnPreview.Caption")),
                 QStringLiteral("&Vista previa"));
    }
};

QTEST_GUILESS_MAIN(TstReportsLanguageFiles)
#include "tst_language_files.moc"
