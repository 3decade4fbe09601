// The report windows offscreen: the preview (navigation, typed page and zoom, printing to a PDF
// printer) and the designer (placing an item through the name picker, moving it with the mouse and
// the keys, undo, save and reopen, asking before closing with changes).
#include <QtTest>
#include "common/CajaInesperada.h"
#include "common/DisposicionAsentada.h"
#include "common/DialogosModales.h"
#include <QLabel>
#include <QToolBar>
#include <QScreen>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QComboBox>
#include <QPrinter>
#include <QToolButton>
#include <QPushButton>
#include <QAction>
#include <QCheckBox>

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

// Renders 25 rows, each in a 50 mm detail band. The test expects five pages, which means five rows
// per page, so page 2 holds rows 6 to 10.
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

// A listing of articles by family, without groups: the designer adds them.
const char *const Listing = R"(<report format="orvenda-report" version="1"><page width="210" height="297"/>
<band kind="detail" height="6"><field name="Art" x="10" y="0" w="60" h="6" field="ARTICULO"/>
<field name="Imp" x="80" y="0" w="30" h="6" field="IMPORTE"/></band>
<band kind="summary" height="8"><calc name="Total" x="80" y="1" w="30" h="6" field="IMPORTE"/></band></report>)";

// Three rows in two families, already sorted by FAMILIA, so a group on that field gives one header
// for Bebidas and one for Snacks.
RowSet listingRows()
{
    return RowSet::fromRows({QStringLiteral("FAMILIA"), QStringLiteral("ARTICULO"), QStringLiteral("IMPORTE")},
                            {{"Bebidas", "Cola", 2}, {"Bebidas", "Agua", 1}, {"Snacks", "Patatas", 3}});
}

// A 60 x 30 picture, red with a blue row at y = 0, 6, 12, 18 and 24. The designer later shows this
// size as "60 x 30".
QImage stripes()
{
    QImage img(60, 30, QImage::Format_RGB32);
    img.fill(QColor(200, 30, 30));
    for (int y = 0; y < 30; y += 6)
        for (int x = 0; x < 60; ++x)
            img.setPixel(x, y, qRgb(20, 20, 200));
    return img;
}

// The images `pdfimages -list` finds in a PDF (its two header lines left out).
int pdfImageCount(const QString &pdf)
{
    const QStringList lines = reporttest::run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf}).out.split(u'\n', Qt::SkipEmptyParts);
    // Clamped at zero, so empty or failed output from pdfimages counts as no images rather than as
    // a negative number.
    return int(std::max<qsizetype>(0, lines.size() - 2));
}

// Answers the next modal dialog once it is up.
void whenModal(std::function<void(QWidget *)> fn)
{
    // The zero timer fires once the event loop runs again, which is inside the dialog's own loop
    // when a modal exec is pending. QTRY_VERIFY then waits until the dialog really is the active
    // modal widget before fn answers it.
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
    // Each test sets its own message box hook; clearing it after each test keeps an old hook, with
    // its captured locals, from answering later boxes.
    void cleanup() { MessageBox::setHook({}); }
    void previewNavigatesAndPrints();
    void previewDialogBoxes();
    void namePicker();
    void designerPlacesMovesSavesAndReopens();
    void designerAsksBeforeClosing();
    void shippedTemplatesOpenInTheDesigner();
    void designerKeepsItsPlaceAndZoom();
    void designerAddsAndRemovesGroups();
    void designerEmbedsPictures();
    void brokenPictures_data();
    void brokenPictures();

private:
    QTemporaryDir dir_;
};

void TstReportWindows::initTestCase()
{
    // A Spanish default locale, so the texts and number formats checked below are the Spanish
    // ones.
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
    // Every template, settings file and language file the designers write or read lives under this
    // temporary home.
    ProgramPaths::setHome(dir_.path());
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
    // Out-of-range pages are clamped: 99 gives the last page (5) and -3 gives the first.
    v.setCurrentPage(99);
    QCOMPARE(v.currentPage(), 5);
    v.setCurrentPage(-3);
    QCOMPARE(v.currentPage(), 1);
    // The test only expects at least four signals (next, last, and the two clamped jumps), not an
    // exact count.
    QVERIFY(pages.count() >= 4);
    // The zoom is clamped to the range 10 to 999 percent.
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
    // Prints pages 2 to 3 only, so the PDF must have exactly two pages.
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
    // Text that is not a number is dropped, and the box shows the current page again (4).
    page->setText(QStringLiteral("abc"));   // ignored, no error box
    orvtest::fallarConCajas();
    QTest::keyClick(page, Qt::Key_Return);
    QCOMPARE(page->text(), QStringLiteral("4"));
    QVERIFY(dlg.isVisible());                // Enter in a box never closes the preview
    // An empty zoom box falls back to 100 %, written with the percent sign as the box shows it.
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
    // Names already in the template are left out (ppDocumento0 and Titulo, as expected here), and
    // so is any name that differs from an earlier one only in case (PPNUEVO after ppNuevo).
    QCOMPARE(namesOffered({"ppDocumento0", "ppNuevo", "PPNUEVO", "Titulo", "Otro"}, t), (QStringList{"ppNuevo", "Otro"}));
    Item &self = t.bands[0].items.emplace_back();
    self.name = QStringLiteral("Label1");
    // Surrounding blanks are trimmed, and the item's own name does not count as taken. Blank
    // names, a case-insensitive clash with another item (titulo against Titulo) and inner spaces
    // are refused.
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
    // The default text is the Spanish one, with a carriage return between its two sentences.
    QCOMPARE(boxes, (QStringList{"Nombre de objeto no es válido.\rIntroduzca un nombre válido"}));
    QVERIFY(dlg.isVisible());
    dlg.findChild<QComboBox *>(QStringLiteral("cmbopciones"))->setCurrentIndex(1);
    QTest::mouseClick(dlg.findChild<QPushButton *>(QStringLiteral("BtnOK")), Qt::LeftButton);
    // Index 1 picks ppB, which chosenName returns below.
    QCOMPARE(dlg.result(), int(QDialog::Accepted));

    // Its own language file, in the designer's language.
    QDir(dir_.path()).mkpath(QStringLiteral("language"));
    QFile::copy(qEnvironmentVariable("ORV_SOURCE_DIR") + QStringLiteral("/resources/language/FrmNameObject.sil"),
                dir_.filePath(QStringLiteral("language/FrmNameObject.sil")));
    // Language 2 gives the English texts from FrmNameObject.sil.
    TFrmNameObject en({QStringLiteral("ppA")}, t, &self, nullptr, 2);
    QCOMPARE(en.windowTitle(), QStringLiteral("Report designer"));
    QCOMPARE(en.findChild<QLabel *>(QStringLiteral("Label1"))->text(), QStringLiteral("Predefined objects"));
    en.findChild<QLineEdit *>(QStringLiteral("Edit1"))->setText(QStringLiteral("  "));
    boxes.clear();
    QTest::mouseClick(en.findChild<QPushButton *>(QStringLiteral("BtnOK")), Qt::LeftButton);
    QCOMPARE(boxes, (QStringList{"The object name is not valid. Type a valid name."}));
    // Removed again so the later tests in this home get the Spanish texts once more.
    QFile::remove(dir_.filePath(QStringLiteral("language/FrmNameObject.sil")));
    QCOMPARE(dlg.chosenName(), QStringLiteral("ppB"));
}

void TstReportWindows::designerPlacesMovesSavesAndReopens()
{
    const Resolved r = openTemplate(QStringLiteral("reports/seasonlogin.rtm"));
    // Nothing has been saved yet, so the built-in copy of the template is resolved; after the save
    // below, the saved file is resolved instead.
    QVERIFY(r.builtIn);
    DesignerOptions opt;
    opt.palette = {ItemKind::Label, ItemKind::Memo, ItemKind::Image, ItemKind::Shape, ItemKind::Line, ItemKind::DataText};
    opt.namesOffered[ItemKind::Label] = {QStringLiteral("ppLogin"), QStringLiteral("ppPassword"), QStringLiteral("ppDateTime"),
                                         QStringLiteral("ppAmount"), QStringLiteral("ppExtra")};
    ReportDesigner d(r.pathToSave, r.tpl, opt);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    // Only kinds listed in opt.palette get an action; Barcode is not in the list, so none is made
    // for it.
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
        // PPLOGIN clashes with ppLogin in a different case, so the first OK raises one error box
        // and the picker stays open for the second attempt.
        w->findChild<QLineEdit *>(QStringLiteral("Edit1"))->setText(QStringLiteral("PPLOGIN"));
        QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("BtnOK")), Qt::LeftButton);
        w->findChild<QLineEdit *>(QStringLiteral("Edit1"))->setText(QStringLiteral("ppExtra"));
        QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("BtnOK")), Qt::LeftButton);
    });
    // The picker only opens after the canvas click, so whenModal answers it from inside that
    // click.
    auto *canvas = reinterpret_cast<QWidget *>(d.canvas());
    // The detail band starts below its caption: click 20 mm in, 40 mm down.
    const double k = 3.78;
    // With k = 3.78 pixels per millimetre, 10 + 20 * 3.78 = 85.6 gives x = 85, and 8 + 16 + 40 *
    // 3.78 = 175.2 gives y = 175. The new item is expected with its top-left corner at (20, 40)
    // mm.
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
    // A point inside the moved item: 22 mm across and 47 mm down, which is (93, 201) in pixels.
    const QPoint inside(int(10 + 22 * k), int(8 + 16 + 47 * k));
    QTest::mousePress(canvas, Qt::LeftButton, {}, inside);
    QTest::mouseMove(canvas, inside + QPoint(int(10 * k), 0));
    // A 37-pixel drag is about 9.79 mm. Snapped to 0.5 mm steps, x comes out near 30.5, which is
    // why the check allows a 0.5 mm margin. The drag is horizontal only, so y stays at 45.
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, inside + QPoint(int(10 * k), 0));
    QCOMPARE(d.model().find(u"ppExtra")->box.y(), 45.0);
    QVERIFY(std::abs(d.model().find(u"ppExtra")->box.x() - 30.5) <= 0.5);

    // Delete, undo brings it back.
    QTest::keyClick(canvas, Qt::Key_Delete);
    QVERIFY(!d.model().find(u"ppExtra"));
    d.undo();
    QVERIFY(d.model().find(u"ppExtra"));
    // After the undo the template still counts as modified, because the placement and the moves
    // are still there.
    QVERIFY(d.isModified());

    QVERIFY(d.save());
    QVERIFY(!d.isModified());
    const Resolved again = openTemplate(QStringLiteral("reports/seasonlogin.rtm"));
    QVERIFY(!again.builtIn);
    // Reopening resolves the saved file (builtIn false) at the same save path, and its contents
    // equal the designer's model.
    QCOMPARE(again.tpl, d.model());
    QCOMPARE(again.pathToSave, r.pathToSave);
    if (qEnvironmentVariableIsSet("ORV_SHOTS"))
        d.grab().save(qEnvironmentVariable("ORV_SHOTS") + QStringLiteral("/designer.png"));
    // Removes the saved copy so that later openTemplate calls for seasonlogin.rtm resolve the
    // built-in one again.
    QFile::remove(r.pathToSave);
}

void TstReportWindows::designerAsksBeforeClosing()
{
    const Resolved r = openTemplate(QStringLiteral("reports/monitor.rtm"));
    DesignerOptions opt;
    opt.palette = {ItemKind::Label};
    // A callback that does nothing when an item is created, so placing the label here has no
    // picker dialog to answer.
    opt.onItemCreated = [](Item &, const Template &, QWidget *) {};
    ReportDesigner d(r.pathToSave, r.tpl, opt);
    d.show();
    d.paletteAction(ItemKind::Label)->trigger();
    QTest::mouseClick(reinterpret_cast<QWidget *>(d.canvas()), Qt::LeftButton, {}, QPoint(60, 300));
    QVERIFY(d.isModified());
    int asked = 0;
    QString caption;
    MessageBox::setHook([&](const MessageBox::Request &req) {
        ++asked;
        caption = req.caption;
        // Answers No to the Yes/No question and Ok to anything else, so the designer closes
        // without writing.
        return req.buttons == MessageBox::Buttons::YesNo ? MessageBox::Answer::No : MessageBox::Answer::Ok;
    });
    d.reject();
    QCOMPARE(asked, 1);
    QCOMPARE(caption, QStringLiteral("Atención"));
    QVERIFY(!d.isVisible());
    // Answering No leaves nothing on disk; the template was never saved.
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
        // Yes to every box: the question comes first and the save error second. After the failed
        // save, the designer stays open and keeps its changes.
        return MessageBox::Answer::Yes;
    });
    d2.reject();
    QCOMPARE(kinds, (QStringList{"ask", "error"}));
    QVERIFY(d2.isVisible());
    QVERIFY(d2.isModified());
}

void TstReportWindows::shippedTemplatesOpenInTheDesigner()
{
    // Opening a template must leave its model equal to the parsed one and not flag it as modified.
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

// The first run opens large enough for the tool bar and the page; the zoom and the window's
// place chosen then are where the next run opens.
void TstReportWindows::designerKeepsItsPlaceAndZoom()
{
    QDir(dir_.path()).mkpath(QStringLiteral("database"));
    // Removes any stored window settings, so the first designer opens with its default size and
    // zoom.
    QFile::remove(dir_.path() + QStringLiteral("/database/RBuilder.ini"));
    const Template start = Template::parse(Listing, QStringLiteral("listing"));
    DesignerOptions opt;
    opt.palette = {ItemKind::Label, ItemKind::DataText, ItemKind::Calc, ItemKind::Image, ItemKind::Shape, ItemKind::Line};
    QRect elegida;
    {
        ReportDesigner d(dir_.path() + QStringLiteral("/place.rtm"), start, opt);
        d.show();
        auto *bar = d.findChild<QToolBar *>(QStringLiteral("ToolBar"));
        // Nothing behind an overflow button, wherever the screen has the room.
        if (d.screen()->availableGeometry().width() * 0.94 >= bar->sizeHint().width() + 16)
            QVERIFY(bar->width() >= bar->sizeHint().width());
        QVERIFY(d.width() > 600 && d.height() > 400);
        auto *zoom = d.findChild<QComboBox *>(QStringLiteral("CmbZoom"));
        zoom->setCurrentIndex(zoom->findData(150));
        d.setGeometry(60, 70, 700, 500);
        // The first designer is destroyed at the end of this scope, before the second one opens
        // and reads back the zoom and the size.
        elegida = d.geometry();
        d.reject();
    }
    ReportDesigner d(dir_.path() + QStringLiteral("/place.rtm"), start, opt);
    d.show();
    QCOMPARE(d.findChild<QComboBox *>(QStringLiteral("CmbZoom"))->currentData().toInt(), 150);
    // Only the size is compared; the position is not checked.
    QCOMPARE(d.geometry().size(), elegida.size());
    d.reject();
}

void TstReportWindows::designerAddsAndRemovesGroups()
{
    const QString path = dir_.path() + QStringLiteral("/groups.rtm");
    const Template start = Template::parse(Listing, QStringLiteral("listing"));
    DesignerOptions opt;
    opt.palette = {ItemKind::Label, ItemKind::DataText, ItemKind::Calc};
    opt.editBands = true;
    opt.fields = {QStringLiteral("FAMILIA"), QStringLiteral("ARTICULO"), QStringLiteral("IMPORTE")};
    ReportDesigner d(path, start, opt);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));

    // No field chosen: refused with a message, nothing changes.
    QStringList boxes;
    MessageBox::setHook([&](const MessageBox::Request &req) { boxes << req.text; return MessageBox::Answer::Ok; });
    // With no group field chosen, Add Group shows one box and adds no group.
    QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("BtnAddGroup")), Qt::LeftButton);
    QCOMPARE(boxes.size(), 1);
    QVERIFY(d.model().groups.empty());

    d.findChild<QComboBox *>(QStringLiteral("CmbNewGroupField"))->setCurrentText(QStringLiteral("FAMILIA"));
    QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("BtnAddGroup")), Qt::LeftButton);
    QCOMPARE(d.model().groups.size(), size_t(1));
    const Group g = d.model().groups.front();
    QCOMPARE(g.field, QStringLiteral("FAMILIA"));
    const Band *header = d.model().band(BandKind::GroupHeader, g.name);
    QVERIFY(header && d.model().band(BandKind::GroupFooter, g.name));
    // The new group header gets one item, bound to the group's field.
    QCOMPARE(header->items.size(), size_t(1));
    QCOMPARE(header->items.front().field, QStringLiteral("FAMILIA"));
    {
        // The item's formats are offered by name in the designer's language; the one chosen is
        // stored by its code.
        QDir(dir_.path()).mkpath(QStringLiteral("language"));
        QFile::copy(qEnvironmentVariable("ORV_SOURCE_DIR") + QStringLiteral("/resources/language/FrmDesigner.sil"),
                    dir_.filePath(QStringLiteral("language/FrmDesigner.sil")));
        DesignerOptions en = opt;
        en.language = 2;
        ReportDesigner e(dir_.path() + QStringLiteral("/formats.rtm"), d.model(), en);
        e.show();
        QVERIFY(QTest::qWaitForWindowExposed(&e));
        e.select(0, 0);
        QComboBox *formato = nullptr;
        QTRY_VERIFY((formato = e.findChild<QComboBox *>(QStringLiteral("CmbFormat"))));
        const int i = formato->findText(QStringLiteral("Currency"));
        // The first entry is something other than Currency, so the index must be above 0. On
        // failure, the message prints entry 1 to show what the list holds.
        QVERIFY2(i > 0, qPrintable(formato->itemText(1)));
        // No entry uses the stored code "currency" as its text, so the list shows only the
        // translated names.
        QCOMPARE(formato->findText(QStringLiteral("currency")), -1);
        formato->setFocus();
        // Emitting activated stands in for a user's choice; setCurrentIndex alone would not emit
        // activated.
        emit formato->activated(i);
        QTRY_COMPARE(e.model().band(BandKind::GroupHeader, g.name)->items.front().format, QStringLiteral("currency"));
        e.reject();
        // Removed so the later designers in this test run with their default texts.
        QFile::remove(dir_.filePath(QStringLiteral("language/FrmDesigner.sil")));
    }
    // Header before the detail, footer after it, in the designer as in the file.
    std::vector<BandKind> order;
    for (const Band &b : d.model().bands)
        order.push_back(b.kind);
    QCOMPARE(order, (std::vector<BandKind>{BandKind::GroupHeader, BandKind::Detail, BandKind::GroupFooter, BandKind::Summary}));

    // A second, inner group; undo takes it away again, redo brings it back.
    QTRY_VERIFY(d.findChild<QPushButton *>(QStringLiteral("BtnRemoveGroup") + g.name));
    if (qEnvironmentVariableIsSet("ORV_SHOTS")) {
        d.resize(900, 560);
        QVERIFY(orvtest::disposicionAsentada(&d));
        d.grab().save(qEnvironmentVariable("ORV_SHOTS") + QStringLiteral("/designer-groups.png"));
    }
    d.findChild<QComboBox *>(QStringLiteral("CmbNewGroupField"))->setCurrentText(QStringLiteral("ARTICULO"));
    QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("BtnAddGroup")), Qt::LeftButton);
    QCOMPARE(d.model().groups.size(), size_t(2));
    order.clear();
    for (const Band &b : d.model().bands)
        order.push_back(b.kind);
    // With two groups the bands run: outer header, inner header, detail, inner footer, outer
    // footer, summary. Index 1 and index 3 therefore belong to the inner group.
    QCOMPARE(d.model().bands[1].group, d.model().groups[1].name);   // inner header next to the detail
    QCOMPARE(d.model().bands[3].group, d.model().groups[1].name);   // inner footer right after it
    d.undo();
    QCOMPARE(d.model().groups.size(), size_t(1));
    d.redo();
    QCOMPARE(d.model().groups.size(), size_t(2));
    const QString inner = d.model().groups[1].name;
    // A running total reset on the inner group; removing the group makes it a grand total.
    d.changeModel([&](Template &t) { t.band(BandKind::Summary)->items.front().reset = inner; });
    QTRY_VERIFY(d.findChild<QPushButton *>(QStringLiteral("BtnRemoveGroup") + inner));
    QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("BtnRemoveGroup") + inner), Qt::LeftButton);
    QCOMPARE(d.model().groups.size(), size_t(1));
    QVERIFY(!d.model().band(BandKind::GroupHeader, inner));
    QVERIFY(d.model().band(BandKind::Summary)->items.front().reset.isEmpty());

    // The group's bands are edited like any band: a page break per family.
    const int headerIndex = 0;
    d.select(headerIndex, -1);
    QTRY_VERIFY(d.findChild<QCheckBox *>(QStringLiteral("ChkNewPage")));
    d.findChild<QCheckBox *>(QStringLiteral("ChkNewPage"))->setChecked(true);
    // The New Page box on a group header band sets newPage on the group.
    QVERIFY(d.model().groups.front().newPage);

    QVERIFY(d.save());
    const Template reloaded = Template::load(path);
    QCOMPARE(reloaded, d.model());
    // Serializing, parsing and serializing again gives the same text, so the saved form
    // round-trips.
    QCOMPARE(Template::parse(reloaded.serialize(), QStringLiteral("again")).serialize(), reloaded.serialize());

    Report rep(reloaded);
    rep.setRows(listingRows());
    const Document doc = rep.render();
    QVERIFY2(doc.diagnostics.isEmpty(), qPrintable(doc.diagnostics.join(u'\n')));
    // Bebidas fills page 1; the new page for the Snacks family makes page 2.
    QCOMPARE(doc.pageCount(), 2);   // a new page for the second family
    const QString pdf = dir_.path() + QStringLiteral("/groups.pdf");
    exportPdf(doc, pdf);
    const QString text = reporttest::pdfText(pdf);
    const auto at = [&](const char *s) { return text.indexOf(QLatin1String(s)); };
    QVERIFY2(at("Bebidas") >= 0 && at("Bebidas") < at("Cola") && at("Agua") < at("Snacks") && at("Snacks") < at("Patatas"), qPrintable(text));
    // The family name appears once, from the group header. The detail band has no FAMILIA field,
    // so the name is not repeated on each row.
    QCOMPARE(text.count(QStringLiteral("Bebidas")), 1);   // once, in its header; not per row
}

void TstReportWindows::designerEmbedsPictures()
{
    // A picture chosen from a file goes inside the template.
    const QString pictureDir = dir_.path() + QStringLiteral("/pictures");
    QDir().mkpath(pictureDir);
    const QString png = pictureDir + QStringLiteral("/logo.png");
    QVERIFY(stripes().save(png));
    const Resolved r = openTemplate(QStringLiteral("reports/seasonticket.rtm"));
    DesignerOptions opt;
    opt.palette = {ItemKind::Label, ItemKind::Image, ItemKind::Shape, ItemKind::Line};
    const QString saved = dir_.path() + QStringLiteral("/card.rtm");
    ReportDesigner d(saved, r.tpl, opt);
    d.show();
    int band = -1, item = -1;
    // Finds the item named photo in seasonticket.rtm; if no item has that name, band and item stay
    // at -1.
    for (size_t b = 0; b < r.tpl.bands.size(); ++b)
        for (size_t i = 0; i < r.tpl.bands[b].items.size(); ++i)
            if (r.tpl.bands[b].items[i].name == QLatin1String("photo"))
                band = int(b), item = int(i);
    d.select(band, item);
    QString chosen;
    orvtest::DialogosModales dialogos;
    // Answers each modal picture chooser with the path currently in chosen, so each click of
    // BtnFile uses whatever chosen holds at that moment.
    dialogos.respuesta = [&](QDialog &f) {
        QCOMPARE(f.objectName(), QStringLiteral("PictureChooser"));
        orvtest::elegirFichero(&f, chosen);
    };
    QStringList boxes;
    MessageBox::setHook([&](const MessageBox::Request &req) { boxes << req.text; return MessageBox::Answer::Ok; });
    // Not a picture: an error naming the file, the item unchanged.
    chosen = dir_.path() + QStringLiteral("/card-notes.txt");
    QFile notes(chosen);
    QVERIFY(notes.open(QIODevice::WriteOnly));
    notes.write("not a picture");
    notes.close();
    QTRY_VERIFY(d.findChild<QPushButton *>(QStringLiteral("BtnFile")));
    QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("BtnFile")), Qt::LeftButton);
    QCOMPARE(boxes.size(), 1);
    QVERIFY(boxes.front().contains(chosen));
    // A file that cannot be read as a picture gives one error box naming the file and leaves the
    // item's data empty.
    QVERIFY(d.model().find(u"photo")->data.isEmpty());
    chosen = png;
    QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("BtnFile")), Qt::LeftButton);
    QVERIFY(!d.model().find(u"photo")->data.isEmpty());
    // The picture is stored in the item's data and no file path is kept, so the saved template
    // does not depend on the picture file.
    QVERIFY(d.model().find(u"photo")->file.isEmpty());
    QTRY_VERIFY(d.findChild<QLineEdit *>(QStringLiteral("EdFile"))
                && d.findChild<QLineEdit *>(QStringLiteral("EdFile"))->text().contains(QStringLiteral("60 x 30")));
    if (qEnvironmentVariableIsSet("ORV_SHOTS")) {
        d.resize(900, 560);
        QVERIFY(orvtest::disposicionAsentada(&d));
        d.grab().save(qEnvironmentVariable("ORV_SHOTS") + QStringLiteral("/designer-picture.png"));
    }
    QVERIFY(d.save());

    // Moved elsewhere with the picture gone: the card still shows it.
    QVERIFY(QDir(pictureDir).removeRecursively());
    const QString moved = dir_.path() + QStringLiteral("/elsewhere/card.rtm");
    QDir().mkpath(QFileInfo(moved).path());
    QVERIFY(QFile::rename(saved, moved));
    const Template loaded = Template::load(moved);
    QVERIFY(loaded.warnings.isEmpty());
    const Document doc = Report(loaded).render();
    QVERIFY(doc.diagnostics.isEmpty());
    const QString pdf = dir_.path() + QStringLiteral("/card.pdf");
    exportPdf(doc, pdf);
    QCOMPARE(pdfImageCount(pdf), 1);
    // The page is also rasterised, here at 150, to check that it paints.
    QVERIFY(!pageImage(doc, 0, 150).isNull());

    // A template that still links its picture by path prints it as before; the next save in the
    // designer copies the picture in, so it survives the file's removal.
    QDir().mkpath(dir_.path() + QStringLiteral("/icon"));
    QVERIFY(stripes().save(dir_.path() + QStringLiteral("/icon/brand.png")));
    const Template linked = Template::parse(R"(<report format="orvenda-report" version="1"><page width="85.6" height="54" left="0" top="0" right="0" bottom="0"/>
<band kind="detail" height="54"><image name="Logo" x="5" y="5" w="30" h="15" file="icon/brand.png"/></band></report>)", QStringLiteral("linked"));
    // The relative file icon/brand.png is expected to load with no warnings once it sits under the
    // test's home.
    QVERIFY(linked.warnings.isEmpty());
    exportPdf(Report(linked).render(), pdf);
    QCOMPARE(pdfImageCount(pdf), 1);
    const QString linkedPath = dir_.path() + QStringLiteral("/linked.rtm");
    ReportDesigner d2(linkedPath, linked, opt);
    // d2 is never shown; saving alone copies the linked picture into the template, so deleting the
    // file afterwards loses nothing.
    QVERIFY(d2.save());
    QVERIFY(QFile::remove(dir_.path() + QStringLiteral("/icon/brand.png")));
    const Template embedded = Template::load(linkedPath);
    QVERIFY(embedded.find(u"Logo")->file.isEmpty());
    QVERIFY(!embedded.find(u"Logo")->data.isEmpty());
    exportPdf(Report(embedded).render(), pdf);
    QCOMPARE(pdfImageCount(pdf), 1);
}

// A damaged or missing picture costs only that picture: the template loads, the item paints
// nothing, and the message names the file and the line.
void TstReportWindows::brokenPictures_data()
{
    QTest::addColumn<QString>("attrs");
    QTest::addColumn<QString>("message");
    // The first three rows break the embedded data and the last two break the linked file. Each
    // row gives the text the warning must contain.
    QTest::newRow("not base64") << QStringLiteral(R"(data="@@not base64@@")") << QStringLiteral("embedded picture of \"Logo\"");
    QTest::newRow("not a picture") << QStringLiteral(R"(data="aGVsbG8gd29ybGQ=")") << QStringLiteral("embedded picture of \"Logo\"");
    QTest::newRow("empty data") << QStringLiteral(R"(data="")") << QStringLiteral("embedded picture of \"Logo\"");
    QTest::newRow("missing file") << QStringLiteral(R"(file="icon/nowhere.png")") << QStringLiteral("picture file \"icon/nowhere.png\"");
    QTest::newRow("file not a picture") << QStringLiteral(R"(file="notes.txt")") << QStringLiteral("picture file \"notes.txt\"");
}

void TstReportWindows::brokenPictures()
{
    QFETCH(QString, attrs);
    QFETCH(QString, message);
    QFile notes(dir_.path() + QStringLiteral("/notes.txt"));
    QVERIFY(notes.open(QIODevice::WriteOnly));
    notes.write("plain text");
    notes.close();
    const QString path = dir_.path() + QStringLiteral("/broken.rtm");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral("<report format=\"orvenda-report\" version=\"1\"><page width=\"85.6\" height=\"54\"/>\n"
                           "<band kind=\"detail\" height=\"40\">\n"
                           "<label name=\"Name\" x=\"40\" y=\"5\" w=\"30\" h=\"6\">Ana</label>\n"
                           "<image name=\"Logo\" x=\"5\" y=\"5\" w=\"30\" h=\"15\" %1/>\n"
                           "</band></report>\n").arg(attrs).toUtf8());
    f.close();
    const Template t = Template::load(path);
    QCOMPARE(t.warnings.size(), 1);
    QVERIFY2(t.warnings.front().startsWith(path + QStringLiteral(", line 4: ")), qPrintable(t.warnings.front()));
    QVERIFY2(t.warnings.front().contains(message), qPrintable(t.warnings.front()));
    const Document doc = Report(t).render();
    // The renderer carries the loader's warning into the document's diagnostics, draws no image
    // primitive, and still prints the label.
    QVERIFY(doc.diagnostics.contains(t.warnings.front()));
    for (const Prim &p : doc.pages.front().prims)
        QVERIFY(p.type != Prim::Type::Image);
    QCOMPARE(doc.pages.front().textOf(u"Name"), QStringLiteral("Ana"));
    // The designer opens it and saves it without the broken picture.
    ReportDesigner d(dir_.path() + QStringLiteral("/broken-saved.rtm"), t, DesignerOptions{});
    QVERIFY(d.save());
    // The save keeps the Logo item itself even though its picture could not be loaded.
    QVERIFY(Template::load(dir_.path() + QStringLiteral("/broken-saved.rtm")).find(u"Logo"));
}

QTEST_MAIN(TstReportWindows)
#include "tst_report_windows.moc"
