// The configuration program's language files hold, in Spanish and English, every run-time text
// each window asks of its own file, and every key written in the program's sources exists in
// some file of the program (so no language falls back to the code's Spanish texts).
#include <QtTest>
#include <QDirIterator>
#include <QRegularExpression>
#include "config/app/ConfigLinks.h"
#include "config/languages/LanguageFiles.h"
#include "config/operators/Operadores.h"
#include "platform/Translator.h"

using namespace orv;

namespace {

const QStringList Forms{"FrmConsola", "FrmOperadores", "FrmEsquemas", "FrmOpciones", "FrmNTarFija", "Frmntarvar",
                        "Frmnintervalo", "FrmnFranjas", "FrmNBonos", "FrmNCopias", "FrmNRecargas", "Frmnimpuestos",
                        "FrmNImp", "FrmLanguages", "FrmnLanguages", "FrmIcons"};

QHash<QString, QStringList> asked()
{
    QHash<QString, QStringList> k;
    k["FrmConsola"] = {"Atencion", "NoPermiso", "NoAyuda"};
    k["FrmOperadores"] = {"Atencion", "NombreUsuario", "NombreLargo", "NombreExistente", "PassLarga", "PassIncorrecta",
                          "BorrarAdmin", "BorrarUsuario", "str_1", "str_2", "str_3"};
    for (const ListaDerechos &l : listasDerechos())
        for (int i = 0; i < l.count; ++i)
            k["FrmOperadores"] << l.prefix + QString::number(i);
    k["FrmEsquemas"] = {"Atencion", "str_1"};
    k["FrmOpciones"] = {"Atencion", "ninguna", "ninguno", "tar_franjas", "franjas", "tarifa", "level_pre", "level_des",
                        "level_bajo", "level_medio", "level_alto", "Titimp", "BorrarImpresora", "ElegirPing", "ElegirIdioma",
                        "ElegirOpcion", "ValorNegativo", "PassLarga", "CodigoAscii", "FicheroNoEscrito", "ColNombre", "ColModulo", "NoFichero",
                        "Si", "No", "NoBorrarTarifa", "FranjaUsa", "BorrarTarifa", "NoBorrarIntervalo", "BorrarIntervalo",
                        "MensajeEliminar", "elim_reg", "copy", "Desde", "Hasta", "Importe"};
    for (const ConsolaLink &l : consolaLinks())
        k["FrmOpciones"] << l.treeKeys << l.childKeys;
    k["FrmOpciones"] << formulariosIdioma();   // the "Módulo" column of the language files
    k["FrmIcons"] = {"Filtro", "SinIconos"};
    k["FrmNTarFija"] = {"Atencion", "Tarifa", "TarifaExiste", "PrecioNegativo", "ValorNoValido", "NombreLargo"};
    k["Frmntarvar"] = {"Atencion", "Nom", "Dato1", "Dupli", "PrecioNegativo", "ValorNoValido", "NombreLargo"};
    k["Frmnintervalo"] = {"Atencion", "DatosIntervalo", "IntervaloYaExiste", "PrecioNegativo", "ValorNoValido"};
    k["FrmnFranjas"] = {"Atencion", "HoraFinal", "SeleccionarTarifa", "HoraNoValida"};
    k["FrmNBonos"] = {"Atencion", "IntroducirCodigo", "IntroducirDes", "TiempoMayor", "CodigoExiste", "DescripcionExist",
                      "CodigoDup", "PrecioNegativo", "ValorNoValido"};
    k["FrmNCopias"] = {"Atencion", "IntroducirCodigo", "IntroducirDes", "CodigoExiste", "DescripcionExist", "CodigoDup",
                       "PrecioNegativo", "ValorNoValido", "ValorNegativo"};
    k["FrmNRecargas"] = {"Atencion", "Codigo", "Descripcion", "cod_introducido", "des_introducido", "CodigoDup",
                         "PrecioNegativo", "ValorNoValido"};
    k["Frmnimpuestos"] = {"Atencion", "Nombre", "existe", "valor", "TextoLargo"};
    k["FrmNImp"] = {"Atencion", "NombreImpresora", "noarticulo", "ImpresoraExiste"};
    k["FrmLanguages"] = {"Atencion", "nuevo_lenguaje", "str_1", "str_2", "UltimoIdioma", "NoEscrito"};
    k["FrmnLanguages"] = {"Atencion", "otros", "nonombre"};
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

    // Every key literal of the program's sources is defined by one of its files.
    void sourcesCovered()
    {
        QSet<QString> defined;
        for (const QString &form : Forms) {
            QFile f(dir() + form + ".sil");
            QVERIFY(f.open(QIODevice::ReadOnly));
            for (const QString &line : QString::fromUtf8(f.readAll()).split('\n'))
                if (line.contains('='))
                    defined << line.section('=', 0, 0).trimmed();
        }
        const QRegularExpression re(QStringLiteral(
            R"RE((?:\bstr|tr2|rechazo)\((?:QStringLiteral\()?"([A-Za-z0-9_]+)")RE"));
        QDirIterator it(qEnvironmentVariable("ORV_SOURCE_DIR") + "/src/config", {"*.cpp"}, QDir::Files, QDirIterator::Subdirectories);
        QStringList missing;
        while (it.hasNext()) {
            QFile f(it.next());
            QVERIFY(f.open(QIODevice::ReadOnly));
            auto m = re.globalMatch(QString::fromUtf8(f.readAll()));
            while (m.hasNext()) {
                const QString key = m.next().captured(1);
                if (!defined.contains(key))
                    missing << key;
            }
        }
        missing.removeDuplicates();
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(' ')));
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
