// The account card and the address labels through the report layer: the card filled by item
// name, the labels of a login range in login order (a reversed range swapped, codes left out),
// names with quotes and non-Latin letters printed as stored; the label dialog driven offscreen.
#include <QtTest>
#include <QComboBox>
#include <QPushButton>
#include <QSqlRecord>
#include "common/DialogosModales.h"
#include "common/TestDb.h"
#include "console/accounts/InformesCuentas.h"
#include "console/accounts/ui/TFrmLabelUsr.h"
#include "platform/ProgramPaths.h"
#include "platform/Translator.h"
#include "shared/report/ui/PreviewDialog.h"
#include "shared/report/ui/ReportViewer.h"
#include "shared/db/Database.h"

using namespace orv;

class TstInformesCuentas : public QObject {
    Q_OBJECT
    QTemporaryDir home_;
private slots:
    void initTestCase() { ProgramPaths::setHome(home_.path()); }   // the built-in templates
    void cleanupTestCase() { ProgramPaths::setHome({}); }
    void carnet()
    {
        DatosCarnet d{QStringLiteral("ANA1"), QStringLiteral("PW"), QStringLiteral("Ána O'Neil \"Ж\""),
                      QStringLiteral("C/ Mayor 1"), QStringLiteral("/no/such.png"), QDate(2026, 3, 1)};
        const report::Document doc = carnetCuenta(d, QLocale(QLocale::Spanish));
        QCOMPARE(doc.pageCount(), 1);
        const auto &p = doc.pages.front();
        QCOMPARE(p.textOf(u"ppLogin"), QStringLiteral("ANA1"));
        QCOMPARE(p.textOf(u"ppName"), QStringLiteral("Ána O'Neil \"Ж\""));
        QCOMPARE(p.textOf(u"ppStart"), QLocale(QLocale::Spanish).toString(QDate(2026, 3, 1), QLocale::ShortFormat));
        // In an English venue the card's own words are English (the console's language file).
        Translator ingles;
        QVERIFY(ingles.loadFile(qEnvironmentVariable("ORV_SOURCE_DIR") + QStringLiteral("/resources/language/FrmMain.sil")));
        ingles.setLanguage(2);
        const report::PageModel en = carnetCuenta(d, QLocale(QLocale::English), &ingles).pages.front();
        QCOMPARE(en.textOf(u"Titulo"), QStringLiteral("Customer card"));
        QCOMPARE(en.textOf(u"EtLogin"), QStringLiteral("User:"));
        QCOMPARE(en.textOf(u"EtPassword"), QStringLiteral("Password:"));
        QCOMPARE(en.textOf(u"ppLogin"), QStringLiteral("ANA1"));
    }
    void etiquetasDeUnRango_data() { orvtest::addEngineRows(); }
    void etiquetasDeUnRango()
    {
        ORV_TEST_DB_CONTENT(t, orvtest::TestDb::Seeded);
        Database &db = t.db();
        for (const char *l : {"A", "B", "C", "D"})
            db.exec(QStringLiteral("INSERT INTO cuentas (login, nombre, tipo, localidad) VALUES (?, ?, '0', ?)"),
                    {QString::fromLatin1(l), QStringLiteral("Nombre %1 北京").arg(QString::fromLatin1(l)), QStringLiteral("Lugo")});
        db.exec(QStringLiteral("INSERT INTO cuentas (login, tipo) VALUES ('BB', '9')"));
        QCOMPARE(loginsEtiquetas(db), (QStringList{"A", "B", "C", "D"}));
        struct Caso { const char *desde, *hasta; const char *nombres; };
        const Caso casos[] = {
            {"A", "C", "Nombre A 北京\nNombre B 北京\nNombre C 北京"},
            {"C", "B", "Nombre B 北京\nNombre C 北京"},   // swapped, not passed on reversed
            {"D", "D", "Nombre D 北京"},
            {"BB", "D", ""},                               // a code is no account: nothing printed
        };
        for (const Caso &c : casos) {
            const report::Document doc = etiquetas(db, QString::fromLatin1(c.desde), QString::fromLatin1(c.hasta));
            QString nombres;
            for (const auto &p : doc.pages)
                nombres += p.textOf(u"ppName");
            QCOMPARE(nombres, QString::fromUtf8(c.nombres));
        }
        // the dialog: both lists filled, the whole range by default
        TFrmLabelUsr w(db, 1);
        QCOMPARE(w.DBLookupComboBox1->count(), 4);
        QCOMPARE(w.DBLookupComboBox2->currentText(), QStringLiteral("D"));
        int paginas = -1;
        QString ciudades;
        orvtest::DialogosModales dialogos;
        dialogos.respuesta = [&](QDialog &d) {
            auto *vista = qobject_cast<report::PreviewDialog *>(&d);
            QVERIFY(vista && vista->viewer()->document());
            paginas = vista->viewer()->pageCount();
            ciudades = vista->viewer()->document()->pages.front().textOf(u"ppCity");
        };
        QTest::mouseClick(w.BtnOK, Qt::LeftButton);
        QCOMPARE(dialogos.vistos, 1);
        QCOMPARE(paginas, 1);
        QCOMPARE(ciudades, QStringLiteral("Lugo\nLugo\nLugo\nLugo"));
    }
};

QTEST_MAIN(TstInformesCuentas)
#include "tst_informes_cuentas.moc"
