// The language files hold every run-time text the console asks of them, so a language other than
// the first never falls back to the code's Spanish texts; the receipts' keys print their own
// texts, not those of a window key that matches them without regard to case. The notices' texts
// are there in both languages.
#include <QtTest>
#include "common/ClavesIdioma.h"
#include "console/core/AvisosConsola.h"
#include "shared/receipts/Recibo.h"
#include "platform/IniFile.h"
#include "platform/ProgramPaths.h"
#include "platform/Translator.h"
#include <QRegularExpression>

using namespace orv;

namespace {

// Keys asked of the main window's file that the code takes from tables (the station grid and action
// bars, the content lists, the accounts page, the receipts), which the scan of its calls cannot see.
const char *const ClavesMain[] = {
    "Equipo", "DetIP", "DetHost", "EnLinea", "Estado", "AccionesSesion", "AccionesEquipo", "AccionesGrupo",
    "LVCuenta", "LVFecha", "LVHora", "LVConcepto", "LVsaldoant", "LVmovimiento", "LVsaldofin", "LVEquipo",
    "LVTicket", "LVModo", "LVImporte", "IP", "Host", "Tipo", "Tipo_puesto1", "Tipo_puesto2", "acciones",
    "ordenar", "imprimirComp", "guardarsel", "guardartodos", "ordasc", "orddes", "accionespuestos",
    "accionesgrupos", "puestosconf", "add", "mod", "erase", "HabWOL", "ordIP", "ordHost", "addpuesto",
    "modpuesto", "erasepuesto", "addgrupo", "modgrupo", "erasegrupo", "tarifa1", "NoPermiso", "AbrirPuesto",
    "CerrarPuesto", "IncrementarPrepago", "IntercambiarPuestos", "DetenerContador", "ReanudarContador",
    "IniciarConversacion", "Anotarticket", "Quitarticket", "AbrirAdministrador", "CerrarAdministrador",
    "VolumenAudio", "EncenderEquipo", "ApagarEquipo", "DesactivarPuesto", "ActivarPuesto", "EncenderEquipos",
    "ApagarEquipos", "ReciboTicket", "date", "codigo", "Articulo", "CANT", "ReciboImporte", "preciototal",
    "ENTREGADO", "CAMBIO", "subtotal", "Password", "Tiempodisponible", "Copiasdisponible",
    "Creditodisponible", "creditodisponible", "ReciboEstado", "CONCEPTO", "SALDO_ANT", "MOVIMIENTO",
    "SALDOACTUAL", "fichacliente", "implogin", "etiquetas", "email", "modCreditoTiempo", "modCredito",
    "modCopias", "buscar", "DelcuentaCaducada", "DelCodigosCaducados",
};

// Keys asked of the account windows' files.
const struct { const char *form; const char *keys; } ClavesCuentas[] = {
    {"FrmModusr", "franjas cuenta MensajeCuenta cuentaexiste RepetirPass NoTarifa Atencion"},
#define ORV_MOVCUE_KEYS "caption_0 caption_1 caption_2 pendiente_0 pendiente_1 pendiente_2 aceptar cancelar " \
                        "NoDescripcion NoDes Bono CantidadInvalida Atencion"
    {"Frmmovcue", ORV_MOVCUE_KEYS},
    {"FrmMovCueTiempo", ORV_MOVCUE_KEYS},
    {"FrmMovCodTiempo", ORV_MOVCUE_KEYS},
    {"FrmMovCueImpresiones", ORV_MOVCUE_KEYS},
    {"FrmMovCodImpresiones", ORV_MOVCUE_KEYS},
    {"FrmMovCueTiempo_a", ORV_MOVCUE_KEYS},
    {"Frmmovcue_a", ORV_MOVCUE_KEYS},
    {"FrmMovCueImpresiones_a", ORV_MOVCUE_KEYS},
    {"FrmMovCodImpresiones_a", ORV_MOVCUE_KEYS},
#undef ORV_MOVCUE_KEYS
    {"Frmcodigostiempo", "NoLogin NoDescripcion Bono CuentaRepetida CantidadInvalida Atencion"},
    {"FrmCodigoscaducidad", "captioncue captioncod checkcue_a checkcue_u checkcod_a checkcod_u message_0 message_1 "
                            "message_2 message_3 message_4 message_5 cuantos todos CodigoEliminar MensajeError "
                            "Atencion eliminar dia"},
};

// Keys asked of the wake-on-LAN file: the switch-on dialog and the MAC learning dialog.
const char *const ClavesWol[] = {
    "Habilitando", "wolsuccess", "wolfail", "fin", "cancel2", "HabilitandoMac", "puesto", "success",
    "fail", "cancel1",
};

const char *const ClavesRecibo[] = {
    "ReciboTicket", "date", "codigo", "Articulo", "CANT", "PRECIO", "ReciboImporte", "preciototal",
    "ENTREGADO", "CAMBIO", "subtotal", "Cuenta", "Password", "Tiempodisponible", "Copiasdisponible",
    "Creditodisponible", "creditodisponible", "ReciboEstado", "DE", "CONCEPTO", "SALDO_ANT", "MOVIMIENTO",
    "SALDOACTUAL", "conf_imp", "noimpresora",
};

Translator cargar(const char *form, int idioma)
{
    Translator t;
    const QString dir = qEnvironmentVariable("ORV_SOURCE_DIR") + QStringLiteral("/resources/language/");
    // Found without regard to letter case, as the programs find it.
    if (!t.loadFile(ProgramPaths::resolveIn(dir, QString::fromLatin1(form) + QStringLiteral(".sil"))))
        qWarning("cannot load %s", form);
    t.setLanguage(idioma);
    return t;
}

} // namespace

class TstLanguageFiles : public QObject {
    Q_OBJECT
private slots:
    void everyKeyPresent_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("clave");
        for (const char *k : ClavesMain)
            QTest::addRow("FrmMain %s", k) << QStringLiteral("FrmMain") << QString::fromLatin1(k);
        for (const char *k : ClavesWol)
            QTest::addRow("FrmWol %s", k) << QStringLiteral("FrmWol") << QString::fromLatin1(k);
        for (const auto &f : ClavesCuentas)
            for (const QString &k : QString::fromLatin1(f.keys).split(u' '))
                QTest::addRow("%s %s", f.form, qPrintable(k)) << QString::fromLatin1(f.form) << k;
    }
    // Every key the program's sources write in a call that fetches a text has its text in both
    // languages in a file the sources name.
    void sourcesCovered()
    {
        const orvtest::ClavesPrograma r = orvtest::escanearClaves({"console"}, {"str", "tr", "tr2", "texto", "trMain", "t", "tr_"});
        QVERIFY(r.usadas.contains(QStringLiteral("PuertoOcupado")));
        QVERIFY2(r.sinTexto.isEmpty(), qPrintable(r.sinTexto.join(u'\n')));
    }

    // The windows that read a file of their own: it is shipped, names the two languages and gives
    // each window's title in both.
    void ownFileOfEachWindow_data()
    {
        QTest::addColumn<QString>("form");
        for (const char *f : {"FrmBarCode", "FrmBusqart", "FrmFamArt", "FrmFamilias", "FrmIvaTPV", "FrmNameObject",
                              "Frmnart", "Frmnfamilia", "FrmNRate", "Frmnturno", "FrmStockArt"})
            QTest::newRow(f) << QString::fromLatin1(f);
    }
    void ownFileOfEachWindow()
    {
        QFETCH(QString, form);
        const QString falta = QStringLiteral("\x01");
        for (int idioma : {1, 2}) {
            const Translator t = cargar(form.toLatin1().constData(), idioma);
            QCOMPARE(t.languageNames().size(), 2);
            const QString titulo = t.text(QStringLiteral("Captions"), form + QStringLiteral(".Caption"), falta);
            QVERIFY2(titulo != falta && !titulo.isEmpty(), qPrintable(form));
        }
        QVERIFY(cargar(form.toLatin1().constData(), 1).text(QStringLiteral("Captions"), form + QStringLiteral(".Caption"))
                != cargar(form.toLatin1().constData(), 2).text(QStringLiteral("Captions"), form + QStringLiteral(".Caption")));
    }

    // The nine credit windows show the same controls and messages: each file holds every key of
    // the money top-up's.
    void creditWindowsHaveEveryText()
    {
        const QString dir = qEnvironmentVariable("ORV_SOURCE_DIR") + QStringLiteral("/resources/language/");
        const IniFile base(ProgramPaths::resolveIn(dir, QStringLiteral("Frmmovcue.sil")));
        for (const char *f : {"FrmMovCueTiempo", "FrmMovCodTiempo", "FrmMovCueImpresiones", "FrmMovCodImpresiones",
                              "FrmMovCueTiempo_a", "Frmmovcue_a", "FrmMovCueImpresiones_a", "FrmMovCodImpresiones_a"}) {
            const IniFile own(ProgramPaths::resolveIn(dir, QString::fromLatin1(f) + QStringLiteral(".sil")));
            for (const char *section : {"Captions", "Multilines", "Strings"})
                for (const QString &k : base.keyNames(QString::fromLatin1(section)))
                    QVERIFY2(own.hasKey(QString::fromLatin1(section), k), qPrintable(QString::fromLatin1(f) + u' ' + k));
        }
    }

    void everyKeyPresent()
    {
        QFETCH(QString, form);
        QFETCH(QString, clave);
        const QString falta = QStringLiteral("\x01");
        for (int idioma : {1, 2}) {
            const Translator t = cargar(form.toLatin1().constData(), idioma);
            const QString texto = t.text(QStringLiteral("Strings"), clave, falta);
            QVERIFY2(texto != falta && !texto.isEmpty(), qPrintable(clave));
        }
    }

    // Every text the notices and the database panel ask of the main window's file is there in both
    // languages, the Spanish one as the code's own, with the same blanks to fill in each language;
    // the notices take the file's texts, the caption included.
    void noticeTexts()
    {
        const Translator es = cargar("FrmMain", 1), en = cargar("FrmMain", 2);
        const QString falta = QStringLiteral("\x01");
        const QRegularExpression marca(QStringLiteral("\\{\\d\\}"));
        auto marcas = [&marca](const QString &t) {
            QStringList r;
            for (auto it = marca.globalMatch(t); it.hasNext();)
                r << it.next().captured();
            r.sort();
            return r;
        };
        AvisosConsola avisos;
        avisos.setTraductor([&en](const QString &k, const QString &d) { return en.str(k, d); });
        for (int i = 0; i < int(TextoAviso::Cuantos); ++i) {
            const ClaveAviso c = ClaveDeAviso(TextoAviso(i));
            const QString clave = QString::fromLatin1(c.clave);
            const QString espanol = es.text(QStringLiteral("Strings"), clave, falta);
            const QString ingles = en.text(QStringLiteral("Strings"), clave, falta);
            QVERIFY2(ingles != falta && !ingles.isEmpty() && ingles != espanol, c.clave);
            QCOMPARE(espanol, QString::fromUtf8(c.espanol));
            QCOMPARE(marcas(ingles), marcas(espanol));
            QCOMPARE(avisos.texto(TextoAviso(i)), PlantillaAviso(ingles));
        }
        QCOMPARE(TextoAvisoPorDefecto(TextoAviso::Titulo), QStringLiteral("Atención"));
        QCOMPARE(TextoAvisoPorDefecto(TextoAviso::Puesto).arg(QStringLiteral("3"), QStringLiteral("x")),
                 QStringLiteral("Puesto 3: x"));
        QCOMPARE(avisos.texto(TextoAviso::Puesto).arg(QStringLiteral("3"), QStringLiteral("x")), QStringLiteral("Station 3: x"));
    }

    // The receipts print in Spanish exactly what they printed without the file, blanks included.
    void receiptTextsUnchanged()
    {
        const Translator t = cargar("FrmMain", 1);
        for (const char *k : ClavesRecibo) {
            const QString clave = QString::fromLatin1(k);
            QCOMPARE(t.str(clave), recibo::textoPorDefecto(clave));
        }
        QCOMPARE(cargar("FrmMain", 2).str(QStringLiteral("ReciboTicket")), QStringLiteral("Ticket: "));
        QCOMPARE(cargar("FrmMain", 1).str(QStringLiteral("Ticket")), QStringLiteral("Ticket"));   // the grid's own
    }
};

QTEST_GUILESS_MAIN(TstLanguageFiles)
#include "tst_language_files.moc"
