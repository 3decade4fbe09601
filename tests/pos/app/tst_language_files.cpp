// The point of sale's language files hold every text the program asks of them, in Spanish and in
// English, so the second language never falls back to the code's Spanish texts.
#include <QtTest>
#include "common/ClavesIdioma.h"
#include "platform/IniFile.h"
#include "platform/Translator.h"

using namespace orv;

namespace {

// What the scan of the sources' calls cannot see: keys built at run time or read from tables, and
// the captions each window's file gives its controls.
struct Claves {
    const char *form;
    const char *section;
    QList<const char *> keys;
};

const QList<Claves> &todas()
{
    static const QList<Claves> c = {
        {"FrmTPV", "Strings",
         {"NoPermiso", "todas", "op_1", "op_2", "op_3", "op_4", "op_5", "op_6"}},
        {"FrmItems", "Strings",
         {"Buscar", "IntroducirCodigo", "IntroducirArticulo", "IntroducirDes", "barcode"}},
        {"FrmItems", "Captions",
         {"FrmItems.Caption", "BtnAdd.Caption", "BtnMod.Caption", "BtnDel.Caption", "BtnSearch.Caption",
          "BtnFamilias.Caption", "BtnLabels.Caption", "BtnEditarTasas.Caption", "BtnEditarFamilias.Caption",
          "BtnEditarStocks.Caption", "BtnOK.Caption"}},
        {"Frmconftpv", "Captions",
         {"Frmconftpv.Caption", "JvHeaderPanel.Caption", "RadioCash1.Caption", "RadioCash2.Caption", "chkVisor.Caption", "btnVista.Caption",
          "btnLimpiar.Caption", "btnOK.Caption", "btnCancelar.Caption", "LblDesglose.Caption", "LblUltimo.Caption",
          "LblProximo.Caption", "LblImpresora.Caption", "LblCorte.Caption", "LblCajon.Caption", "LblCabecera.Caption",
          "LblPie.Caption", "LblCaracteres.Caption", "LblModo.Caption", "LblPuerto.Caption"}},
        {"Frmconftpv", "Strings", {"ColDescripcion", "ColValor", "ColTurno", "ColInicio", "ColFin"}},
        {"FrmTPV", "Captions",
         {"FrmTPV.Caption", "BtnF1.Caption", "BtnF2.Caption", "BtnF3.Caption", "BtnF4.Caption", "BtnF6.Caption",
          "Btn_linea.Caption", "Btn_buttons.Caption", "Btn_Imagenes.Caption", "Btn_Codebar.Caption",
          "Btn_Ver.Caption", "Btn_modificar.Caption", "Btn_Imprimir.Caption", "Btn_Items.Caption",
          "Btn_opciones.Caption", "Btn_operator.Caption", "Btn_minimize.Caption", "Btn_salir.Caption",
          "Label1.Caption", "Label2.Caption", "Label3.Caption", "Label4.Caption", "BtnFUp.Caption",
          "BtnFDown.Caption", "BtnAup.Caption", "BtnADown.Caption", "IF_UP.Caption", "IF_DOWN.Caption",
          "IA_UP.Caption", "IA_DOWN.Caption", "T_supr.Caption", "T_Intro.Caption"}},
        {"FrmTPV", "Multilines", {"cmbView_Tickets.Items"}},
    };
    return c;
}

} // namespace

class TstLanguageFiles : public QObject {
    Q_OBJECT
private slots:
    // Every key the program's sources write in a call that fetches a text has its text in both
    // languages in a file the sources name.
    void sourcesCovered()
    {
        const orvtest::ClavesPrograma r = orvtest::escanearClaves({"pos"}, {"str", "tr", "tr2", "texto", "t", "tr_"});
        QVERIFY(r.usadas.contains(QStringLiteral("TurnoDuplicado")));
        QVERIFY2(r.sinTexto.isEmpty(), qPrintable(r.sinTexto.join(u'\n')));
    }

    void everyKeyPresent_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("clave");
        for (const Claves &c : todas())
            for (const char *k : c.keys)
                QTest::addRow("%s %s", c.form, k) << QString::fromLatin1(c.form) << QString::fromLatin1(c.section)
                                                  << QString::fromLatin1(k);
    }
    void everyKeyPresent()
    {
        QFETCH(QString, form);
        QFETCH(QString, section);
        QFETCH(QString, clave);
        const QString dir = qEnvironmentVariable("ORV_SOURCE_DIR") + QStringLiteral("/resources/language/");
        // Both languages' own texts, read raw: the translator would fill a missing second
        // language with the first.
        const IniFile file(dir + form + QStringLiteral(".sil"), IniFile::Values::AsWritten);
        const QString raw = file.readString(section, clave);
        // A file whose texts hold "%" joins its languages with another delimiter.
        const QStringList textos = raw.split(file.readString(QStringLiteral("OPTIONS"), QStringLiteral("DELIMITER"), QStringLiteral("%")));
        QVERIFY2(textos.size() == 2, qPrintable(clave + QStringLiteral(": ") + raw));
        for (const QString &t : textos)
            QVERIFY2(!t.isEmpty(), qPrintable(clave));
        Translator t;
        QVERIFY(t.loadFile(dir + form + QStringLiteral(".sil")));
        t.setLanguage(2);
        QCOMPARE(t.text(section, clave), textos.at(1));
    }
};

QTEST_GUILESS_MAIN(TstLanguageFiles)
#include "tst_language_files.moc"
