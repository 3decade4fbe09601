// The configuration program's language files hold, in Spanish and English, every run-time text
// each window asks of its own file, and every key written in the program's sources exists in
// some file of the program (so no language falls back to the code's Spanish texts).
#include <QtTest>
#include "common/ClavesIdioma.h"
#include "config/app/ConfigLinks.h"
#include "config/languages/LanguageFiles.h"
#include "config/operators/Operadores.h"
#include "platform/Translator.h"

using namespace orv;

namespace {

const QStringList Forms{"FrmConsola", "FrmOperadores", "FrmEsquemas", "FrmOpciones", "FrmNTarFija", "Frmntarvar",
                        "Frmnintervalo", "FrmnFranjas", "FrmNBonos", "FrmNCopias", "FrmNRecargas", "Frmnimpuestos",
                        "FrmNImp", "FrmLanguages", "FrmnLanguages", "FrmIcons",
                        // the console's, whose texts the templates designed here print with
                        "FrmMain", "FrmMonitor"};

QHash<QString, QStringList> asked()
{
    // The keys the sources build or take from tables, which the scan of their calls cannot see.
    QHash<QString, QStringList> k;
    k["FrmConsola"] = {"NoPermiso", "NoAyuda"};
    for (const ListaDerechos &l : listasDerechos())
        for (int i = 0; i < l.count; ++i)
            k["FrmOperadores"] << l.prefix + QString::number(i);
    k["FrmOpciones"] = {"ElegirPing", "ElegirIdioma", "ElegirOpcion", "CodigoAscii", "Desde", "Hasta"};
    for (const ConsolaLink &l : consolaLinks())
        k["FrmOpciones"] << l.treeKeys << l.childKeys;
    k["FrmOpciones"] << formulariosIdioma();   // the "Módulo" column of the language files
    k["FrmNTarFija"] = {"ValorNoValido"};
    k["Frmntarvar"] = {"ValorNoValido"};
    k["Frmnintervalo"] = {"ValorNoValido"};
    k["FrmNBonos"] = {"ValorNoValido"};
    k["FrmNCopias"] = {"ValorNoValido"};
    k["FrmNRecargas"] = {"ValorNoValido"};
    k["FrmNImp"] = {"NombreImpresora", "noarticulo", "ImpresoraExiste"};
    return k;
}

QString dir() { return qEnvironmentVariable("ORV_SOURCE_DIR") + QStringLiteral("/resources/language/"); }

Translator cargar(const QString &form, int idioma)
{
    Translator t;
    if (!t.loadFile(dir() + form + QStringLiteral(".sil")))
        qWarning("cannot load %s", qPrintable(form));
    t.setLanguage(idioma);
    return t;
}

} // namespace

class TstConfigLanguageFiles : public QObject {
    Q_OBJECT
private slots:
    void everyKeyPresent_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("clave");
        const auto k = asked();
        for (const QString &form : Forms)
            for (const QString &key : k.value(form))
                QTest::addRow("%s %s", qPrintable(form), qPrintable(key)) << form << key;
    }
    void everyKeyPresent()
    {
        QFETCH(QString, form);
        QFETCH(QString, clave);
        const QString falta = QStringLiteral("\x01");
        QStringList texts;
        for (int idioma : {1, 2}) {
            const QString texto = cargar(form, idioma).text(QStringLiteral("Strings"), clave, falta);
            QVERIFY2(texto != falta && !texto.isEmpty(), qPrintable(clave));
            texts << texto;
        }
    }

    // Every key literal of the program's sources has its text in both languages in a file the
    // sources name, and those are the files this test reads.
    void sourcesCovered()
    {
        const orvtest::ClavesPrograma r = orvtest::escanearClaves({"config"}, {"str", "tr2", "rechazo"});
        QVERIFY(r.usadas.contains(QStringLiteral("NombreExistente")));
        QVERIFY2(r.sinTexto.isEmpty(), qPrintable(r.sinTexto.join(u'\n')));
        QStringList forms = Forms;
        for (QString &f : forms)
            f += QStringLiteral(".sil");
        forms.sort();
        QCOMPARE(r.ficheros, forms);
    }

    // The second language is really English: a caption and a message differ from the Spanish.
    void englishDiffers()
    {
        QCOMPARE(cargar("FrmConsola", 2).text("Captions", "JvLabel4.Caption"), QStringLiteral("Tariffs"));
        QCOMPARE(cargar("FrmOpciones", 2).str("ColValor"), QStringLiteral("Value (%)"));
        QCOMPARE(cargar("FrmOpciones", 1).str("ColValor"), QStringLiteral("Valor (%)"));
    }
};

QTEST_GUILESS_MAIN(TstConfigLanguageFiles)
#include "tst_language_files.moc"
