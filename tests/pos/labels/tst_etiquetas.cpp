// Article labels on both engines: the articles of the chosen family in name order, the range
// between two of them (reversed too), rendered from the shipped template to a PDF whose text holds
// the labels and whose barcodes decode; the labels window through its controls.
#include <QtTest>
#include <QComboBox>
#include "../sale/PosFixture.h"
#include "common/TestDb.h"
#include "platform/ProgramPaths.h"
#include "pos/labels/Etiquetas.h"
#include "pos/labels/ui/TFrmBarCode.h"
#include "shared/db/Database.h"
#include "shared/report/Output.h"

using namespace orv;

namespace {

// Outcome of one external run: code stays -1 when the program timed out or did not exit normally,
// and out holds its standard output.
struct Run {
    int code = -1;
    QString out;
};

// Starts the program and waits up to 60 seconds; if it does not finish in that time (including
// when it cannot be started), the default Run comes back with code -1 and empty output.
Run run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000))
        return {};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput())};
}

// Rasterises the PDF at 300 dpi into dir/pg-*.png and runs zbarimg on each page image in name
// order; every non-empty output line, trimmed, is one decoded barcode.
QStringList decodificar(const QString &pdf, const QString &dir)
{
    // Any pdftoppm failure is not checked here; it only shows up as no page images and so no
    // barcodes found.
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-png"), pdf, dir + QStringLiteral("/pg")});
    QStringList found;
    for (const QString &f : QDir(dir).entryList({QStringLiteral("pg-*.png")}, QDir::Files, QDir::Name)) {
        const Run r = run(QStringLiteral("zbarimg"), {QStringLiteral("-q"), QStringLiteral("--raw"), dir + u'/' + f});
        for (const QString &l : r.out.split(u'\n', Qt::SkipEmptyParts))
            found << l.trimmed();
    }
    // Sorted so the comparison does not depend on page order or on where each label sits on the
    // sheet.
    found.sort();
    return found;
}

} // namespace

class TstEtiquetas : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // home_ is a member, so the home directory and its shipped template stay in place for
        // every test of the class.
        ProgramPaths::setHome(home_.path());   // the built-in template
        // run gives code -1 when the program cannot be started, so a missing zbarimg also skips
        // the test.
        if (run(QStringLiteral("zbarimg"), {QStringLiteral("--version")}).code != 0)
            QSKIP("zbarimg is not installed (zbar-tools)");
    }
    void hojaDecodificada_data() { orvtest::addEngineRows(); }
    void hojaDecodificada();
    void ventana();

private:
    QTemporaryDir home_;
};

void TstEtiquetas::hojaDecodificada()
{
    ORV_TEST_DB_CONTENT(t, orvtest::TestDb::Seeded);
    postest::catalogo(t.db());
    t.db().exec("UPDATE articulos SET barcode = '8412345678905' WHERE id = 1");
    // An article with family 0 and a non-numeric barcode: it appears only when all families are
    // read.
    t.db().exec("INSERT INTO articulos (codigo, barcode, articulo, des, precio, id_fam) VALUES ('S1', 'SIN-FAM', 'Sobre', 'Sobre', 0, 0)");
    // Family 1 (Bebidas): Agua and Cafe O'Hara, in name order.
    const QList<FilaEtiqueta> bebidas = etiquetas::leer(t.db(), 1);
    QCOMPARE(bebidas.size(), 2);
    QCOMPARE(bebidas.at(0).articulo, QStringLiteral("Agua"));
    QCOMPARE(bebidas.at(1).familia, QStringLiteral("Bebidas"));
    const QList<FilaEtiqueta> todas = etiquetas::leer(t.db(), 0);
    QCOMPARE(todas.size(), 4);
    QCOMPARE(todas.at(3).articulo, QStringLiteral("Sobre"));
    QCOMPARE(todas.at(3).familia, QString());

    const report::Template tpl = report::openTemplate(etiquetas::Plantilla).tpl;
    QTemporaryDir dir;
    // From the last to the second: reversed, three labels.
    const report::Document d = etiquetas::render(tpl, todas, 3, 1, QLocale::c());
    const QString pdf = dir.filePath(QStringLiteral("labels.pdf"));
    report::exportPdf(d, pdf);
    const QString text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")}).out;
    QVERIFY2(text.contains(QLatin1String("Bocadillo")) && text.contains(QLatin1String("Sobre")), qPrintable(text));
    QVERIFY(!text.contains(QLatin1String("Agua")));
    // The expected list is written already sorted, matching decodificar's sorted result.
    QCOMPARE(decodificar(pdf, dir.path()), (QStringList{"84'01", "8400000000017", "SIN-FAM"}));
    // The same article in both lists: exactly its labels.
    QTemporaryDir dir2;
    report::exportPdf(etiquetas::render(tpl, todas, 0, 0, QLocale::c()), dir2.filePath(QStringLiteral("one.pdf")));
    QCOMPARE(decodificar(dir2.filePath(QStringLiteral("one.pdf")), dir2.path()), QStringList{"8412345678905"});
}

void TstEtiquetas::ventana()
{
    orvtest::TestDb t(DbEngine::SQLite, orvtest::TestDb::Seeded);
    postest::catalogo(t.db());
    TFrmBarCode w(t.db(), 0);
    auto *desde = w.findChild<QComboBox *>(QStringLiteral("DBCombo1"));
    auto *hasta = w.findChild<QComboBox *>(QStringLiteral("DBCombo2"));
    // Three catalogue articles; the range opens from the first to the last.
    QCOMPARE(desde->count(), 3);
    QCOMPARE(desde->currentIndex(), 0);
    QCOMPARE(hasta->currentIndex(), 2);
    QCOMPARE(w.documento().pages.size(), 1);
    const auto o = TFrmBarCode::opcionesDiseno();
    QCOMPARE(o.namesOffered.at(report::ItemKind::Label).size(), 6);
    QCOMPARE(o.palette.size(), std::size_t(5));
}

QTEST_MAIN(TstEtiquetas)
#include "tst_etiquetas.moc"
