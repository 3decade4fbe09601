// The report windows offscreen: the preview (navigation, typed page and zoom, printing to a PDF
// printer) and the designer (placing an item through the name picker, moving it with the mouse and
// the keys, undo, save and reopen, asking before closing with changes).
#include <QtTest>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QComboBox>
#include <QPrinter>
#include <QToolButton>
#include <QPushButton>
#include <QAction>

#include "ReportTestTools.h"
#include "platform/MessageBox.h"
#include "platform/ProgramPaths.h"
#include "shared/report/Report.h"
#include "shared/report/NameObject.h"
#include "shared/report/ui/PreviewDialog.h"
#include "shared/report/ui/ReportDesigner.h"
#include "shared/report/ui/ReportViewer.h"
#include "shared/report/ui/TFrmNameObject.h"

using namespace orv;
using namespace orv::report;

namespace {

Document fivePages()
{
    Template t = Template::parse(R"(<report format="orvenda-report" version="1"><page width="210" height="297"/>
<band kind="detail" height="50"><field name="N" x="0" y="0" w="50" h="6" field="n"/></band></report>)", QStringLiteral("five"));
    Report rep(t);
    std::vector<QVariantList> rows;
    for (int i = 1; i <= 25; ++i)
        rows.push_back({i});
    rep.setRows(RowSet::fromRows({QStringLiteral("n")}, std::move(rows)));
    return rep.render();
}

// Answers the next modal dialog once it is up.
void whenModal(std::function<void(QWidget *)> fn)
{
    QTimer::singleShot(0, [fn] {
        QTRY_VERIFY(QApplication::activeModalWidget() != nullptr);
        fn(QApplication::activeModalWidget());
    });
}

} // namespace

class TstReportWindows : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup() { MessageBox::setHook({}); }
    void previewNavigatesAndPrints();
    void previewDialogBoxes();
    void namePicker();
    void designerPlacesMovesSavesAndReopens();
    void designerAsksBeforeClosing();
    void shippedTemplatesOpenInTheDesigner();

private:
    QTemporaryDir dir_;
};

void TstReportWindows::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
    ProgramPaths::setHomeForTests(dir_.path());
}

void TstReportWindows::previewNavigatesAndPrints()
{
    ReportViewer v;
    v.resize(600, 500);
    v.show();
    QCOMPARE(v.pageCount(), 0);
    QSignalSpy pages(&v, &ReportViewer::pageChanged);
    v.setDocument(fivePages());
    QCOMPARE(v.pageCount(), 5);
    QCOMPARE(v.currentPage(), 1);
    v.nextPage();
    QCOMPARE(v.currentPage(), 2);
    v.lastPage();
    QCOMPARE(v.currentPage(), 5);
    v.setCurrentPage(99);
    QCOMPARE(v.currentPage(), 5);
    v.setCurrentPage(-3);
    QCOMPARE(v.currentPage(), 1);
    QVERIFY(pages.count() >= 4);
    v.setZoomPercent(0);
    QCOMPARE(v.zoomPercent(), 10);
    v.setZoomPercent(1000);
    QCOMPARE(v.zoomPercent(), 999);
    v.setZoomMode(ReportViewer::ZoomMode::PageWidth);
    const int width = v.zoomPercent();
    v.setZoomMode(ReportViewer::ZoomMode::WholePage);
    QVERIFY(v.zoomPercent() < width);   // a whole A4 page is smaller than its width in this window

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString pdf = dir_.path() + QStringLiteral("/range.pdf");
    printer.setOutputFileName(pdf);
    QVERIFY(v.print(printer, 2, 3));
    QCOMPARE(reporttest::pdfPages(pdf), 2);
    QVERIFY(reporttest::pdfText(pdf).contains(QStringLiteral("6")));   // page 2 holds rows 6..10
    v.clear();
    QCOMPARE(v.pageCount(), 0);
}

void TstReportWindows::previewDialogBoxes()
{
    PreviewDialog dlg(fivePages());
    dlg.show();
    auto *page = dlg.findChild<QLineEdit *>(QStringLiteral("mskPreviewPage"));
    auto *zoom = dlg.findChild<QLineEdit *>(QStringLiteral("mskPreviewPercentage"));
    QVERIFY(page && zoom);
    QCOMPARE(page->text(), QStringLiteral("1"));
    page->setText(QStringLiteral("4"));
    QTest::keyClick(page, Qt::Key_Return);
    QCOMPARE(dlg.viewer()->currentPage(), 4);
    page->setText(QStringLiteral("abc"));   // ignored, no error box
    MessageBox::setHook([](const MessageBox::Request &) { return MessageBox::Answer::Ok; });
    QTest::keyClick(page, Qt::Key_Return);
    QCOMPARE(page->text(), QStringLiteral("4"));
    QVERIFY(dlg.isVisible());                // Enter in a box never closes the preview
    zoom->setText(QString());
    QTest::keyClick(zoom, Qt::Key_Return);
    QCOMPARE(zoom->text(), QStringLiteral("100 %"));
    QTest::mouseClick(dlg.findChild<QToolButton *>(QStringLiteral("BtnFirst")), Qt::LeftButton);
    QCOMPARE(page->text(), QStringLiteral("1"));
    QTest::keyClick(&dlg, Qt::Key_End);
    QCOMPARE(dlg.viewer()->currentPage(), 5);
    if (qEnvironmentVariableIsSet("ORV_SHOTS"))   // screenshots for a look under a real display
        dlg.grab().save(qEnvironmentVariable("ORV_SHOTS") + QStringLiteral("/preview.png"));
}

void TstReportWindows::namePicker()
{
    Template t = openTemplate(QStringLiteral("reports/monitor.rtm")).tpl;
    QCOMPARE(namesOffered({"ppDocumento0", "ppNuevo", "PPNUEVO", "Titulo", "Otro"}, t), (QStringList{"ppNuevo", "Otro"}));
    Item &self = t.bands[0].items.emplace_back();
    self.name = QStringLiteral("Label1");
    QVERIFY(nameAcceptable(QStringLiteral(" Label1 "), t, &self));
    QVERIFY(!nameAcceptable(QStringLiteral("   "), t, &self));
    QVERIFY(!nameAcceptable(QStringLiteral("titulo"), t, &self));
    QVERIFY(!nameAcceptable(QStringLiteral("a b"), t, &self));

    // Every name taken: the list is disabled and the item keeps its own name.
    TFrmNameObject none({QStringLiteral("Titulo")}, t, &self);
    QVERIFY(!none.findChild<QComboBox *>(QStringLiteral("cmbopciones"))->isEnabled());
    QCOMPARE(none.findChild<QLineEdit *>(QStringLiteral("Edit1"))->text(), QStringLiteral("Label1"));
    // A blank name is refused with the error box, the picker stays open.
    QStringList boxes;
    MessageBox::setHook([&](const MessageBox::Request &r) { boxes << r.text; return MessageBox::Answer::Ok; });
    TFrmNameObject dlg({QStringLiteral("ppA"), QStringLiteral("ppB")}, t, &self);
    dlg.show();
    QCOMPARE(dlg.findChild<QLineEdit *>(QStringLiteral("Edit1"))->text(), QStringLiteral("ppA"));
    dlg.findChild<QLineEdit *>(QStringLiteral("Edit1"))->setText(QStringLiteral("  "));
    QTest::mouseClick(dlg.findChild<QPushButton *>(QStringLiteral("BtnOK")), Qt::LeftButton);
    QCOMPARE(boxes, (QStringList{"Nombre de objeto no es válido.\rIntroduzca un nombre válido"}));
    QVERIFY(dlg.isVisible());
    dlg.findChild<QComboBox *>(QStringLiteral("cmbopciones"))->setCurrentIndex(1);
    QTest::mouseClick(dlg.findChild<QPushButton *>(QStringLiteral("BtnOK")), Qt::LeftButton);
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(dlg.chosenName(), QStringLiteral("ppB"));
}

void TstReportWindows::designerPlacesMovesSavesAndReopens()
{
    const Resolved r = openTemplate(QStringLiteral("reports/seasonlogin.rtm"));
    QVERIFY(r.builtIn);
    DesignerOptions opt;
    opt.palette = {ItemKind::Label, ItemKind::Memo, ItemKind::Image, ItemKind::Shape, ItemKind::Line, ItemKind::DataText};
    opt.namesOffered[ItemKind::Label] = {QStringLiteral("ppLogin"), QStringLiteral("ppPassword"), QStringLiteral("ppDateTime"),
                                         QStringLiteral("ppAmount"), QStringLiteral("ppExtra")};
    ReportDesigner d(r.pathToSave, r.tpl, opt);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    QVERIFY(!d.paletteAction(ItemKind::Barcode));   // not offered to this caller
    d.paletteAction(ItemKind::Label)->trigger();

    // The picker offers only the free name; a duplicate is refused first, then the free one taken.
    QStringList offered;
    QStringList boxes;
    MessageBox::setHook([&](const MessageBox::Request &req) { boxes << req.text; return MessageBox::Answer::Ok; });
    whenModal([&](QWidget *w) {
        auto *combo = w->findChild<QComboBox *>(QStringLiteral("cmbopciones"));
        for (int i = 0; i < combo->count(); ++i)
            offered << combo->itemText(i);
        w->findChild<QLineEdit *>(QStringLiteral("Edit1"))->setText(QStringLiteral("PPLOGIN"));
        QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("BtnOK")), Qt::LeftButton);
        w->findChild<QLineEdit *>(QStringLiteral("Edit1"))->setText(QStringLiteral("ppExtra"));
        QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("BtnOK")), Qt::LeftButton);
    });
    auto *canvas = reinterpret_cast<QWidget *>(d.canvas());
    // The detail band starts below its caption: click 20 mm in, 40 mm down.
    const double k = 3.78;
    const QPoint at(int(10 + 20 * k), int(8 + 16 + 40 * k));
    QTest::mouseClick(canvas, Qt::LeftButton, {}, at);
    QCOMPARE(offered, (QStringList{"ppExtra"}));
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(d.selectedName(), QStringLiteral("ppExtra"));
    const Item *added = d.model().find(u"ppExtra");
    QVERIFY(added);
    QCOMPARE(added->box.topLeft(), QPointF(20, 40));

    // Arrow keys move by 0.5 mm (Shift: 5 mm); a mouse drag moves in 0.5 mm steps.
    QTest::keyClick(canvas, Qt::Key_Right);
    QTest::keyClick(canvas, Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(d.model().find(u"ppExtra")->box.topLeft(), QPointF(20.5, 45));
    const QPoint inside(int(10 + 22 * k), int(8 + 16 + 47 * k));
    QTest::mousePress(canvas, Qt::LeftButton, {}, inside);
    QTest::mouseMove(canvas, inside + QPoint(int(10 * k), 0));
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, inside + QPoint(int(10 * k), 0));
    QCOMPARE(d.model().find(u"ppExtra")->box.y(), 45.0);
    QVERIFY(std::abs(d.model().find(u"ppExtra")->box.x() - 30.5) <= 0.5);

    // Delete, undo brings it back.
    QTest::keyClick(canvas, Qt::Key_Delete);
    QVERIFY(!d.model().find(u"ppExtra"));
    d.undo();
    QVERIFY(d.model().find(u"ppExtra"));
    QVERIFY(d.isModified());

    QVERIFY(d.save());
    QVERIFY(!d.isModified());
    const Resolved again = openTemplate(QStringLiteral("reports/seasonlogin.rtm"));
    QVERIFY(!again.builtIn);
    QCOMPARE(again.tpl, d.model());
    QCOMPARE(again.pathToSave, r.pathToSave);
    if (qEnvironmentVariableIsSet("ORV_SHOTS"))
        d.grab().save(qEnvironmentVariable("ORV_SHOTS") + QStringLiteral("/designer.png"));
    QFile::remove(r.pathToSave);
}

void TstReportWindows::designerAsksBeforeClosing()
{
    const Resolved r = openTemplate(QStringLiteral("reports/monitor.rtm"));
    DesignerOptions opt;
    opt.palette = {ItemKind::Label};
    opt.onItemCreated = [](Item &, const Template &, QWidget *) {};
    ReportDesigner d(r.pathToSave, r.tpl, opt);
    d.show();
    d.paletteAction(ItemKind::Label)->trigger();
    QTest::mouseClick(reinterpret_cast<QWidget *>(d.canvas()), Qt::LeftButton, {}, QPoint(60, 300));
    QVERIFY(d.isModified());
    int asked = 0;
    MessageBox::setHook([&](const MessageBox::Request &req) {
        ++asked;
        return req.buttons == MessageBox::Buttons::YesNo ? MessageBox::Answer::No : MessageBox::Answer::Ok;
    });
    d.reject();
    QCOMPARE(asked, 1);
    QVERIFY(!d.isVisible());
    QVERIFY(!QFile::exists(r.pathToSave));   // "No": nothing written
    // "Yes" with a path that cannot be written: the error shows and the designer stays open.
    QDir().mkpath(dir_.path() + QStringLiteral("/blocked.rtm"));
    ReportDesigner d2(dir_.path() + QStringLiteral("/blocked.rtm"), r.tpl, opt);
    d2.show();
    d2.paletteAction(ItemKind::Label)->trigger();
    QTest::mouseClick(reinterpret_cast<QWidget *>(d2.canvas()), Qt::LeftButton, {}, QPoint(60, 300));
    QStringList kinds;
    MessageBox::setHook([&](const MessageBox::Request &req) {
        kinds << (req.buttons == MessageBox::Buttons::YesNo ? QStringLiteral("ask") : QStringLiteral("error"));
        return MessageBox::Answer::Yes;
    });
    d2.reject();
    QCOMPARE(kinds, (QStringList{"ask", "error"}));
    QVERIFY(d2.isVisible());
    QVERIFY(d2.isModified());
}

void TstReportWindows::shippedTemplatesOpenInTheDesigner()
{
    for (const char *name : {"seasonlogin", "seasonticket", "labels", "monitor", "barcode"}) {
        const Resolved r = openTemplate(QStringLiteral("reports/%1.rtm").arg(QLatin1String(name)));
        DesignerOptions opt;
        opt.palette = {ItemKind::Label, ItemKind::Image, ItemKind::Shape, ItemKind::Line, ItemKind::Barcode};
        ReportDesigner d(r.pathToSave, r.tpl, opt);
        d.show();
        QCOMPARE(d.model(), r.tpl);
        QVERIFY(!d.isModified());
    }
}

QTEST_MAIN(TstReportWindows)
#include "tst_report_windows.moc"
