// The summary sheet of a job approved "with summary", through the monitor as the console installs
// it: printed once the station reports the job printed, on the job's printer (a PDF file path
// here) with the job's details; a printer that is gone changes nothing in the charge or the log,
// and the job's line in the monitor says the sheet was not printed.
#include <QtTest>
#include <QVBoxLayout>
#include "common/ConsolaLoopback.h"
#include "console/printmonitor/HojaResumen.h"
#include "console/printmonitor/MonitorImpresion.h"
#include "console/printmonitor/ui/MonitorConsola.h"
#include "platform/MessageBox.h"
#include "platform/ProgramPaths.h"
#include "shared/report/Report.h"
#include "shared/report/ReportTestTools.h"
#include "shared/stationlog/SessionLog.h"

using namespace orv;

namespace {

Ttarifas fija()
{
    Ttarifas t;
    t.Nombre = QStringLiteral("Fija");
    t.CosHora = Money::fromUnits(3);
    return t;
}

void cuentaPausada(Database &db, const QString &login, int copias)
{
    db.exec(QStringLiteral("INSERT INTO cuentas (login, pass, tipo, tarifa, credito, bonotiempo, bonocopias, bonocopias_act, "
                           "pausarcopias, bloquear, desactivada, intropass, nomodpass, id_level) "
                           "VALUES (?, 'X', '0', 'Fija', 50000, 0, ?, 1, 1, 0, 0, 0, 0, 3)"),
            {login, copias});
}

} // namespace

class TstHojaResumen : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
        ProgramPaths::setHome(home_.path());   // no reports/ folder: the built-in sheet
        QDir(home_.path()).mkpath(QStringLiteral("language"));
        QFile::copy(qEnvironmentVariable("ORV_SOURCE_DIR") + QStringLiteral("/resources/language/FrmMonitor.sil"),
                    home_.path() + QStringLiteral("/language/FrmMonitor.sil"));
    }
    void cleanup() { MessageBox::setHook({}); }
    void sheetFilledWithBothNameSets();
    void printedWhenTheJobIsPrinted_data();
    void printedWhenTheJobIsPrinted();

private:
    QTemporaryDir home_;
};

void TstHojaResumen::sheetFilledWithBothNameSets()
{
    // A sheet designed with the names the configuration program used to offer prints filled too.
    QDir(home_.path()).mkpath(QStringLiteral("reports"));
    report::Template t = report::Template::parse(R"(<report format="orvenda-report" version="1"><page width="210" height="297"/>
<band kind="detail" height="60"><label name="ppDocument" x="0" y="0" w="100" h="6"/><label name="ppUser" x="0" y="10" w="100" h="6"/>
<label name="ppTerminal" x="0" y="20" w="100" h="6"/><label name="ppDate" x="0" y="30" w="100" h="6"/><label name="ppTime" x="0" y="40" w="100" h="6"/></band></report>)",
                                                 QStringLiteral("older"));
    t.save(home_.path() + QStringLiteral("/reports/monitor.rtm"));
    TTrabajo j;
    j.NPuesto = 4;
    j.Documento = QStringLiteral("carta.doc");
    j.Impresora = QStringLiteral("HP");
    const report::Document d = HojaResumen(j, QStringLiteral("Anónimo"), QDateTime(QDate(2026, 1, 5), QTime(10, 30, 5)));
    QCOMPARE(d.pages[0].textOf(u"ppDocument"), QStringLiteral("carta.doc"));
    QCOMPARE(d.pages[0].textOf(u"ppUser"), QStringLiteral("Anónimo"));
    QCOMPARE(d.pages[0].textOf(u"ppTerminal"), QStringLiteral("4"));
    QCOMPARE(d.pages[0].textOf(u"ppDate"), QStringLiteral("5/1/26"));
    QCOMPARE(d.pages[0].textOf(u"ppTime"), QStringLiteral("10:30:05"));
    QFile::remove(home_.path() + QStringLiteral("/reports/monitor.rtm"));
}

void TstHojaResumen::printedWhenTheJobIsPrinted_data()
{
    QTest::addColumn<bool>("printerThere");
    QTest::addColumn<int>("idioma");   // the console's language
    QTest::addColumn<QStringList>("textos");   // the sheet's own texts, in that language
    // What the job's line says when the sheet did not print ("%1": the printer).
    QTest::addColumn<QString>("noImpreso");
    QTest::newRow("printed to the job's printer") << true << 1 << QStringList{QStringLiteral("Hoja resumen de impresión"), QStringLiteral("Documento:")}
                                                  << QString();
    QTest::newRow("printer gone") << false << 1 << QStringList{}
                                  << QStringLiteral(" - Resumen no impreso: no se ha podido imprimir en \"%1\"");
    QTest::newRow("printer gone in English") << false << 2 << QStringList{}
                                             << QStringLiteral(" - Summary sheet not printed: it could not be printed on \"%1\"");
    QTest::newRow("printed in English") << true << 2 << QStringList{QStringLiteral("Print summary sheet"), QStringLiteral("Document:"),
                                                                     QStringLiteral("Pages:"), QStringLiteral("Station:")}
                                        << QString();
}

void TstHojaResumen::printedWhenTheJobIsPrinted()
{
    QFETCH(bool, printerThere);
    QFETCH(int, idioma);
    QFETCH(QStringList, textos);
    QFETCH(QString, noImpreso);
    orvtest::TestDb b(DbEngine::SQLite, orvtest::TestDb::Seeded);
    QTemporaryDir out(QStringLiteral("/tmp/hr-XXXXXX"));
    // The watched printer's name is a file path: the sheet's job becomes that PDF.
    const QString printer = printerThere ? out.path() + QStringLiteral("/sheet.pdf") : out.path() + QStringLiteral("/gone/sheet.pdf");
    b.db().exec(QStringLiteral("INSERT INTO impresoras (Nom, cod_Art) VALUES (?, '')"), {printer});
    b.db().exec(QStringLiteral("UPDATE opciones SET Activar_Monitor = 1"));
    cuentaPausada(b.db(), QStringLiteral("BEA"), 10);
    orvtest::ConsolaLoopback c(b, fija());
    QWidget ventana;
    auto *l = new QVBoxLayout(&ventana);
    for (const char *n : {"JvMonitorBody", "JvMensajesBody"}) {
        auto *body = new QWidget(&ventana);
        body->setObjectName(QString::fromLatin1(n));
        l->addWidget(body);
    }
    const MonitorConsola m = InstalarMonitorConsola(&ventana, c.subs, c.proto, nullptr, idioma, [] { return QStringLiteral("ADMIN"); },
                                                    [&] { return &b.db(); });
    c.subs.buildPrintMonitor();
    int boxes = 0;
    MessageBox::setHook([&](const MessageBox::Request &) { ++boxes; return MessageBox::Answer::Yes; });

    TTareaCliente *p1 = c.puesto(1);
    auto c1 = c.cliente(1);
    QVERIFY(c.dice(*c1, QStringLiteral("CLI\tbea\tx")));
    QVERIFY(c.dice(*c1, QStringLiteral("IMPPAU\t%1\t7\tcarta.doc\t2\t3").arg(printer)));
    const QList<TTrabajo> cola = m.monitor->enCola(printer);
    QCOMPARE(cola.size(), 1);   // a paused account's job waits for the operator
    QCOMPARE(m.monitor->ImprimirTrabajo(cola.first().Id, true), MonitorImpresion::Resultado::Hecho);
    QCOMPARE(c.ping(p1, *c1), QStringLiteral("IMPCON\t2\t%1\t7").arg(printer));
    QVERIFY(c.dice(*c1, QStringLiteral("IMPCON\t2\t%1\t7\t1").arg(printer)));

    // The charge and the log line stand either way; no box is shown.
    QCOMPARE(b.db().scalar(QStringLiteral("SELECT bonocopias FROM cuentas WHERE login = 'BEA'")).toInt(), 4);
    QCOMPARE(LeerLog(c.subs.sessionLog().fileFor(c.clock.now().date())).entries.size(), 1);
    QCOMPARE(m.monitor->impresos().size(), 1);
    QCOMPARE(boxes, 0);
    QCOMPARE(QFile::exists(printer), printerThere);
    // A sheet that did not print is said on the job's line of the monitor.
    const TTrabajo hecho = m.monitor->impresos().first();
    QCOMPARE(hecho.ErrorResumen.isEmpty(), printerThere);
    if (!printerThere)
        QVERIFY2(m.monitor->textoTrabajo(hecho).endsWith(noImpreso.arg(printer)), qPrintable(m.monitor->textoTrabajo(hecho)));
    if (printerThere) {
        QCOMPARE(reporttest::pdfInfo(printer, QStringLiteral("Title")), QStringLiteral("Resumen ID 7"));
        const QString text = reporttest::pdfText(printer);
        for (const QString &s : QStringList{QStringLiteral("carta.doc"), QStringLiteral("BEA"), QStringLiteral("5/1/26"), QStringLiteral("10:00:00")} + textos)
            QVERIFY2(text.contains(s, Qt::CaseInsensitive), qPrintable(s + u'\n' + text));
    }
}

QTEST_MAIN(TstHojaResumen)
#include "tst_hoja_resumen.moc"
