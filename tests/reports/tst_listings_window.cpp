// The listings window as main builds it, driven through its controls offscreen on both engines:
// the login, the thirteen kinds with their pages and start state, "Vista previa" showing the rows
// of the filter, the per-kind right (the statement runs, the refusal shows, nothing is shown), the
// design right, a cancelled login, and the sort list.
#include "DisenadorAlAbrir.h"
#include "ListingFixture.h"
#include "common/QtTexts.h"
#include "common/CajaInesperada.h"
#include "common/TestDb.h"
#include "platform/IniFile.h"
#include "platform/ProgramLanguage.h"
#include "common/ClusterPropio.h"
#include "common/TestDb.h"
#include "shared/db/Disponibilidad.h"
#include "shared/db/Schema.h"
#include "common/FakeClock.h"
#include "platform/MessageBox.h"
#include "platform/ProgramPaths.h"
#include "reports/Catalogue.h"
#include "shared/login/ui/ProgramLogin.h"
#include "reports/ui/RadioGroup.h"
#include "reports/ui/TFrmlistados.h"
#include "reports/ui/TPBReorderListBox.h"
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QLineEdit>
#include <QToolBar>
#include "shared/report/ui/DesignCanvas.h"
#include "shared/report/ui/ReportDesigner.h"
#include "shared/report/ui/ReportViewer.h"
#include <QtTest>
#include <QGuiApplication>
#include <QScreen>

using namespace orv;
using namespace orv::reports;

namespace {

// Replaces the real login for the window: exec returns ok without showing any dialog, so setting
// ok to false drives the cancelled-login path. operatorName and database hand back whatever the
// test stored. The members are public, so a test can change name between two windows built from
// the same login, as previewAndRights does to get an ADMIN window.
class FakeLogin : public ProgramLogin {
public:
    // Result of exec. False makes the window see a cancelled login; cancelledLogin uses this and
    // never sets db.
    bool ok = true;
    QString name = QStringLiteral("ANA");
    // Shared, so every window built from this login uses the same connection. Tests fill it by
    // releasing the unique pointer from t.connect() or Database::open.
    std::shared_ptr<Database> db;
    bool exec(bool) override { return ok; }
    QString operatorName() const override { return name; }
    std::shared_ptr<Database> database() const override { return db; }
};

// Builds one INSERT into operadores. The columns are NOMBRE, PASS and then each right's name, and
// every right gets the value 1. Example: rights {"ACCESOINF", "INFORME2"} give the columns
// "NOMBRE, PASS, ACCESOINF, INFORME2" and the values "?, 'x', 1, 1", with the name bound to the
// single placeholder. An empty list inserts only the name and the password, so every right column
// keeps its table default.
void addOperator(Database &db, const QString &name, const QStringList &rights)
{
    QString cols = QStringLiteral("NOMBRE, PASS");
    QString vals = QStringLiteral("?, 'x'");
    // Rights are pasted into the SQL text as column names, not bound as parameters, so each one
    // must name a real column of operadores. Only the operator's name goes through a placeholder.
    for (const QString &r : rights) {
        cols += QStringLiteral(", ") + r;
        vals += QStringLiteral(", 1");
    }
    // The two-argument arg fills %1 and %2 in one pass, so text substituted for %1 is never
    // scanned again for %2.
    db.exec(QStringLiteral("INSERT INTO operadores (%1) VALUES (%2)").arg(cols, vals), {name});
}

// Looks up a descendant widget by object name. If it is absent, logs a warning naming the control
// and returns null. Callers dereference the result straight away, so the warning is what points at
// a renamed or missing control.
template <typename T>
T *child(QWidget *w, const char *name)
{
    T *c = w->findChild<T *>(QString::fromLatin1(name));
    if (!c)
        qWarning("no control %s", name);
    return c;
}

// A drag with the mouse, as the operator makes it: press on the item, move past the drag distance
// and on to the point, release there.
void dragWithMouse(QListWidget *list, int from, const QPoint &to)
{
    QWidget *vp = list->viewport();
    // visualItemRect is in viewport coordinates, which is why every mouse event goes to the
    // viewport and not to the list itself.
    const QPoint start = list->visualItemRect(list->item(from)).center();
    QTest::mousePress(vp, Qt::LeftButton, {}, start);
    // A first sideways move of startDragDistance()+2 pixels turns the press into a drag even when
    // the target is within the drag distance of the start. The drop-on-itself case in reorder
    // depends on this, since its target is only one pixel off the item's centre.
    QTest::mouseMove(vp, start + QPoint(QApplication::startDragDistance() + 2, 0));
    QTest::mouseMove(vp, to);
    QTest::mouseRelease(vp, Qt::LeftButton, {}, to);
}

// Picks the kind by the item data stored in the combo, not by row, so it keeps working however the
// combo orders the kinds. If a kind is missing, findData returns -1 and the selection is cleared.
void chooseKind(QWidget *w, int kind)
{
    auto *combo = child<QComboBox>(w, "PTImageCombo");
    combo->setCurrentIndex(combo->findData(kind));
}

} // namespace

// Runs the listings window through its controls. The three fields are shared by every slot: a
// temporary program home, a clock fixed at 23:00 on 10 March 2026, and the list of message boxes
// the hook catches.
class TstListingsWindow : public QObject {
    Q_OBJECT
    QTemporaryDir home_;
    // Every "today" the window uses comes from this clock. That is why the start dates are
    // expected to be 10 March, and why a Tickets preview from the default start date to the 11th
    // covers two days.
    FakeClock clock_{QDateTime(QDate(2026, 3, 10), QTime(23, 0))};
    // The MessageBox hook appends every request here. Tests check the boxes they expect and then
    // clear the list. After each test function, cleanup passes the list to
    // orvtest::sinCajasSinMirar.
    orvtest::CajasVistas<MessageBox::Request> boxes_;
private slots:
    // Prepares the program home before any window exists. It creates the database and language
    // folders, copies the two language files from ORV_SOURCE_DIR so the window's texts load,
    // points ProgramPaths at the home, installs the fake clock and hooks message boxes. The hook
    // answers Ok to every box, so no modal dialog blocks the run.
    void initTestCase()
    {
        QDir(home_.path()).mkpath(QStringLiteral("database"));
        QDir(home_.path()).mkpath(QStringLiteral("language"));
        for (const char *f : {"Frmlistados.sil", "BaseDatos.sil"})
            QFile::copy(qEnvironmentVariable("ORV_SOURCE_DIR") + QStringLiteral("/resources/language/") + QLatin1String(f),
                        home_.path() + QStringLiteral("/language/") + QLatin1String(f));
        ProgramPaths::setHome(home_.path());
        Clock::setInstance(&clock_);
        MessageBox::setHook([this](const MessageBox::Request &r) {
            boxes_ << r;
            return MessageBox::Answer::Ok;
        });
    }
    // QtTest calls cleanup after every test function, so boxes left over from one test are dealt
    // with before the next test starts.
    void cleanup() { orvtest::sinCajasSinMirar(boxes_); }
    // Clears the hook, the clock instance and the home path, so nothing global still points at
    // clock_ or the temporary folder once the fixture object goes away.
    void cleanupTestCase()
    {
        MessageBox::setHook({});
        Clock::setInstance(nullptr);
        ProgramPaths::setHome({});
    }

    // Gives previewAndRights one run for each row that orvtest::addEngineRows adds.
    // ORV_TEST_DB_CONTENT then opens a seeded database for that row.
    void previewAndRights_data() { orvtest::addEngineRows(); }
    void previewAndRights()
    {
        ORV_TEST_DB_CONTENT(t, orvtest::TestDb::Seeded);
        listingfixture::fill(t.db());
        // ADMIN gets no right columns at all and is still expected to pass every check further
        // down. The second operator has ACCESOINF and INFORME2 to INFORME4 but not INFORME5 or
        // DISINFORMES, and the refusals below rely on exactly that.
        addOperator(t.db(), QStringLiteral("ADMIN"), {});
        addOperator(t.db(), QStringLiteral("ANA"), {"ACCESOINF", "INFORME2", "INFORME3", "INFORME4"});
        // Two stations, so the station list holds 2 entries. With the station option chosen, the
        // filter is expected to read "7".
        t.db().exec(QStringLiteral("INSERT INTO puestos (npuesto) VALUES (7)"));
        t.db().exec(QStringLiteral("INSERT INTO puestos (npuesto) VALUES (10)"));
        FakeLogin login;
        // The window keeps the connection through the login's shared pointer, so releasing the
        // unique pointer hands ownership to it.
        login.db = std::shared_ptr<Database>(t.connect().release());
        TFrmlistados w(login);
        w.show();
        // Every test calls TimerLoadTimer after show and requires it to return true before it
        // touches any control. The boxes are cleared afterwards, so only boxes raised by the steps
        // below are counted.
        QVERIFY(w.TimerLoadTimer());
        boxes_.clear();
        // Opened centred on the screen.
        const QPoint centro = QGuiApplication::primaryScreen()->availableGeometry().center();
        // A tolerance of 4 in Manhattan length allows for rounding when the window or screen size
        // is odd. On failure, the message prints the centre actually reached.
        QVERIFY2((w.geometry().center() - centro).manhattanLength() <= 4,
                 qPrintable(QStringLiteral("%1,%2").arg(w.geometry().center().x()).arg(w.geometry().center().y())));

        auto *combo = child<QComboBox>(&w, "PTImageCombo");
        // One combo item per kind, each with an icon. A failure names the text of the kind that
        // has no icon.
        QCOMPARE(combo->count(), KindCount);
        for (int k = 0; k < KindCount; ++k)
            QVERIFY2(!combo->itemIcon(k).isNull(), qPrintable(combo->itemText(k)));
        QCOMPARE(combo->itemText(0), QStringLiteral("Caja diaria"));
        auto *pages = child<QStackedWidget>(&w, "Pages");
        // Choosing each kind in turn must bring up the page named "Tab" plus pageOfKind(k).
        // Several kinds share a page, which is why the check goes through pageOfKind and not
        // through k itself.
        for (int k = 0; k < KindCount; ++k) {
            chooseKind(&w, k);
            QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("Tab%1").arg(pageOfKind(k)));
        }
        // Start state: today's dates, the logged operator shown, stations listed but disabled.
        QCOMPARE(child<QDateEdit>(&w, "Tab1DateTime1")->date(), QDate(2026, 3, 10));
        QCOMPARE(child<QComboBox>(&w, "Tab1operador")->currentText(), QStringLiteral("ANA"));
        QCOMPARE(child<QComboBox>(&w, "Tab1operador")->itemText(0), QStringLiteral("Todos"));
        auto *puestos = child<QListWidget>(&w, "Tab2CmbPuestos");
        QCOMPARE(puestos->count(), 2);
        QVERIFY(!puestos->isEnabled());
        QVERIFY(!child<QDateEdit>(&w, "Tab6DateTime1")->isEnabled());

        // Tickets of the 10th and 11th, every operator: four rows.
        chooseKind(&w, KindTickets);
        child<QComboBox>(&w, "Tab1operador")->setCurrentIndex(0);
        child<QDateEdit>(&w, "Tab1DateTime2")->setDate(QDate(2026, 3, 11));
        child<QPushButton>(&w, "BtnPreview")->click();
        QVERIFY(boxes_.isEmpty());
        QVERIFY(w.shown());
        QCOMPARE(w.lastBuild()->rows.rows.size(), size_t(4));
        QCOMPARE(w.viewer()->pageCount(), 1);
        // Printed, the document is called as its heading says (the print queue's job name).
        QCOMPARE(w.viewer()->document()->title, QStringLiteral("Listado de tickets"));
        QCOMPARE(child<QLineEdit>(&w, "mskPreviewPage")->text(), QStringLiteral("1"));
        // Bad page or zoom input is ignored or taken as 100 %, never an error box.
        child<QLineEdit>(&w, "mskPreviewPage")->setText(QStringLiteral("x"));
        QTest::keyClick(child<QLineEdit>(&w, "mskPreviewPage"), Qt::Key_Return);
        QCOMPARE(w.viewer()->currentPage(), 1);
        child<QLineEdit>(&w, "mskPreviewPercentage")->setText(QString());
        QTest::keyClick(child<QLineEdit>(&w, "mskPreviewPercentage"), Qt::Key_Return);
        QCOMPARE(w.viewer()->zoomPercent(), 100);
        QCOMPARE(child<QLineEdit>(&w, "mskPreviewPercentage")->text(), QStringLiteral("100 %"));
        QVERIFY(boxes_.isEmpty());

        // A broken template is the report layer's error, shown; nothing is shown in the viewer.
        {
            // A template in the home's reports/templates folder takes the place of the shipped
            // one. The XML here is cut off in the middle of a tag. The preview must raise exactly
            // one box naming the file and must also clear the earlier document, so the viewer
            // shows no pages. The file is removed afterwards so later previews use the shipped
            // template again.
            QDir(home_.path()).mkpath(QStringLiteral("reports/templates"));
            QFile broken(home_.path() + QStringLiteral("/reports/templates/tickets_01.rtm"));
            QVERIFY(broken.open(QIODevice::WriteOnly));
            broken.write("<report format=\"orvenda-report\" version=\"1\"><band");
            broken.close();
            child<QPushButton>(&w, "BtnPreview")->click();
            QCOMPARE(boxes_.size(), 1);
            QVERIFY2(boxes_.at(0).text.contains(QStringLiteral("tickets_01.rtm")), qPrintable(boxes_.at(0).text));
            QVERIFY(!w.shown());
            QCOMPARE(w.viewer()->pageCount(), 0);
            QFile::remove(broken.fileName());
            boxes_.clear();
        }

        // Design needs DISINFORMES, which ANA lacks.
        int designers = 0;
        // alDisenar runs the callback for each designer dialog that opens. The test reads
        // *abierto0 as the number of designers opened. Here the count must stay at 0, the callback
        // must never run, and the only box must be the refusal.
        auto abierto0 = alDisenar([&](QDialog *) { ++designers; });
        child<QPushButton>(&w, "BtnTemplate")->click();
        QCOMPARE(*abierto0, 0);
        // Releases this watcher before the next checks, so the later designer watchers are counted
        // on their own.
        abierto0.reset();
        QCOMPARE(designers, 0);
        QCOMPARE(boxes_.size(), 1);
        boxes_.clear();

        // Money movements without INFORME5: the statement runs, the refusal names the operator,
        // nothing is shown.
        chooseKind(&w, KindMovMetalico);
        QCOMPARE(child<QLabel>(&w, "Label45")->text(), QStringLiteral("(crédito en metálico)"));
        child<QPushButton>(&w, "BtnPreview")->click();
        QCOMPARE(boxes_.size(), 1);
        QCOMPARE(boxes_.at(0).text, QStringLiteral("ANA:\n\nNo tiene permiso para realizar esta operación."));
        QCOMPARE(boxes_.at(0).icon, MessageBox::Icon::Warning);
        QVERIFY(!w.shown());
        QVERIFY(w.lastBuild().has_value());
        QCOMPARE(w.viewer()->pageCount(), 0);

        // The movements page's account box: detached until "Seleccionar cuenta:".
        auto *cuentas = child<QComboBox>(&w, "Tab5CmbCuentas");
        QVERIFY(!cuentas->isEnabled());
        child<RadioGroup>(&w, "Tab5Opciones")->button(1)->click();
        QVERIFY(cuentas->isEnabled());
        QCOMPARE(cuentas->count(), 2);   // ADA and ZOE; the prepaid code is not offered

        // Station filter on page 2.
        chooseKind(&w, KindActividad);
        child<RadioGroup>(&w, "Tab2Opciones")->button(1)->click();
        QVERIFY(puestos->isEnabled());
        QCOMPARE(w.currentFilters().actividad.station, std::optional<QString>(QStringLiteral("7")));

        // Accounts sorted by the sort list.
        chooseKind(&w, KindCuentas);
        // Dropping item 2 onto item 0 puts it before item 0, so "03: Crédito" becomes the first
        // sort key. With credit as the first key, the first row's Login is expected to be ZOE.
        auto *sort = child<TPBReorderListBox>(&w, "PBReorderListBox");
        dragWithMouse(sort, 2, sort->visualItemRect(sort->item(0)).center());   // "03: Crédito" first
        QCOMPARE(sort->texts(), (QStringList{"03: Crédito", "01: Cuenta", "02: Nombre", "04: Bono Tiempo", "05: Bono Copias",
                                             "06: Alta", "07: Ultima visita"}));
        child<QPushButton>(&w, "BtnPreview")->click();
        QVERIFY(w.shown());
        QCOMPARE(w.lastBuild()->rows.value(0, u"Login").toString(), QStringLiteral("ZOE"));

        // ADMIN passes every check.
        login.name = QStringLiteral("ADMIN");
        TFrmlistados admin(login);
        QVERIFY(admin.TimerLoadTimer());
        boxes_.clear();
        chooseKind(&admin, KindMovMetalico);
        child<QPushButton>(&admin, "BtnPreview")->click();
        QVERIFY(boxes_.isEmpty());
        QVERIFY(admin.shown());
        // ADMIN may design: the designer opens on the kind's template with the listing's fields.
        report::ReportDesigner *opened = nullptr;
        QStringList names;
        // The designer opens on the Tickets... kind's template with the listing's fields; the test
        // keeps the dialog and its model's item names. ppDate1 and ppDBText46 must be among those
        // names.
        const auto abierto1 = alDisenar([&](QDialog *d) {
            opened = qobject_cast<report::ReportDesigner *>(d);
            if (opened)
                names = opened->model().names();
        });
        child<QPushButton>(&admin, "BtnTemplate")->click();
        QCOMPARE(*abierto1, 1);
        QVERIFY(opened);
        QVERIFY(names.contains(QStringLiteral("ppDate1")));
        QVERIFY(names.contains(QStringLiteral("ppDBText46")));

        // A group added in the designer and saved is in the next preview: one header per account.
        QString headerItem;
        // Inside the designer, adds a group on the Login field and saves. The name of the first
        // item in the new group's header band is kept so the next preview can find it.
        // designer->save() writes the template, which is why the following preview sees the group.
        const auto abierto2 = alDisenar([&](QDialog *d) {
            auto *designer = qobject_cast<report::ReportDesigner *>(d);
            designer->findChild<QComboBox *>(QStringLiteral("CmbNewGroupField"))->setCurrentText(QStringLiteral("Login"));
            designer->findChild<QPushButton *>(QStringLiteral("BtnAddGroup"))->click();
            const auto &t = designer->model();
            headerItem = t.band(report::BandKind::GroupHeader, t.groups.back().name)->items.front().name;
            QVERIFY(designer->save());
        });
        child<QPushButton>(&admin, "BtnTemplate")->click();
        QCOMPARE(*abierto2, 1);
        child<QPushButton>(&admin, "BtnPreview")->click();
        QVERIFY(admin.shown());
        const report::Document *grouped = admin.viewer()->document();
        QVERIFY(grouped);
        QStringList headers;
        // A page may hold several headers joined by newlines. They are split so each one counts.
        // "ZOE" must appear exactly once, which means one header per account and not one per row.
        for (const auto &page : grouped->pages)
            if (const QString h = page.textOf(headerItem); !h.isEmpty())
                headers << h.split(u'\n');
        QVERIFY2(headers.contains(QStringLiteral("ZOE")), qPrintable(headers.join(u',')));
        QCOMPARE(headers.count(QStringLiteral("ZOE")), 1);

        // The designer's variable and data rich text, placed with the mouse from the palette into
        // the detail band and set up in the property panel, print in the next preview.
        const auto abierto3 = alDisenar([&](QDialog *d) {
            auto *designer = qobject_cast<report::ReportDesigner *>(d);
            designer->show();
            // Places one item from the palette. Clicking the palette button must leave its action
            // checked; if the action is missing or unchecked, the lambda returns an empty name so
            // the QVERIFY below fails instead of the code clicking blindly. It then scans y
            // downward from 0 at x = 40 until bandAt reports the detail band and not its caption.
            // For example, if the detail body starts at y = 120, the click lands at (x, 122).
            auto place = [&](report::ItemKind kind, int x) -> QString {
                QAction *a = designer->paletteAction(kind);
                if (!a)
                    return {};
                auto *palette = designer->findChild<QToolBar *>(QStringLiteral("Palette"));
                QTest::mouseClick(palette->widgetForAction(a), Qt::LeftButton);
                if (!a->isChecked())
                    return {};
                report::DesignCanvas *canvas = designer->canvas();
                const auto &t = designer->model();
                const int detail = int(std::find_if(t.bands.begin(), t.bands.end(), [](const report::Band &b) {
                                           return b.kind == report::BandKind::Detail; }) - t.bands.begin());
                int y = 0;
                bool onCaption = true;
                while (y < canvas->height() && (canvas->bandAt(QPointF(40, y), &onCaption) != detail || onCaption))
                    ++y;
                QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(x, y + 2));
                // The property panel is filled only after the click's handlers return. Without
                // this processEvents call, selectedName and the EdExpression and CmbType lookups
                // would see the previous selection.
                QCoreApplication::processEvents();   // the property panel is built once the click returns
                return designer->selectedName();
            };
            const QString var = place(report::ItemKind::Variable, 60);
            QVERIFY(!var.isEmpty());
            auto *expr = designer->findChild<QLineEdit *>(QStringLiteral("EdExpression"));
            QVERIFY(expr);
            expr->setFocus();
            // If field names match regardless of case, this expression equals SALDO_FIN: a balance
            // of 10 gives 20 - 10 = 10. That is why the computed texts are expected to equal those
            // of ppDBText48.
            QTest::keyClicks(expr, QStringLiteral("SALDO_FIN * 2 - saldo_fin"));
            QTest::keyClick(expr, Qt::Key_Return);
            auto *type = designer->findChild<QComboBox *>(QStringLiteral("CmbType"));
            type->setCurrentIndex(type->findData(QStringLiteral("money")));
            if (qEnvironmentVariableIsSet("ORV_SCREENSHOT_DIR")) {
                QCoreApplication::processEvents();
                designer->resize(1000, 620);
                designer->grab().save(qEnvironmentVariable("ORV_SCREENSHOT_DIR") + QStringLiteral("/designer_variable.png"));
            }
            const QString rich = place(report::ItemKind::DataRichText, 400);
            QVERIFY(!rich.isEmpty());
            auto *field = designer->findChild<QComboBox *>(QStringLiteral("CmbField"));
            field->setFocus();
            // Selects the whole line edit before typing, so "CONCEPTO" replaces the text that is
            // already there instead of being appended to it.
            field->lineEdit()->selectAll();
            QTest::keyClicks(field->lineEdit(), QStringLiteral("CONCEPTO"));
            QTest::keyClick(field->lineEdit(), Qt::Key_Return);
            const report::Item *v = designer->model().find(var), *r = designer->model().find(rich);
            QVERIFY(v && r);
            QCOMPARE(v->kind, report::ItemKind::Variable);
            QCOMPARE(v->text, QStringLiteral("SALDO_FIN * 2 - saldo_fin"));
            QCOMPARE(v->type, QStringLiteral("money"));
            QCOMPARE(r->kind, report::ItemKind::DataRichText);
            QCOMPARE(r->field, QStringLiteral("CONCEPTO"));
            QVERIFY(designer->problems().isEmpty());
            QVERIFY(designer->save());
            // headerItem carries both new item names out of the callback, joined by '|'. Below,
            // section(u'|', 0, 0) and section(u'|', 1, 1) split them again.
            headerItem = var + u'|' + rich;
            designer->hide();
        });
        child<QPushButton>(&admin, "BtnTemplate")->click();
        QCOMPARE(*abierto3, 1);
        child<QPushButton>(&admin, "BtnPreview")->click();
        const report::Document *withNew = admin.viewer()->document();
        QVERIFY(withNew && withNew->problems.isEmpty());
        QStringList balances, computed, concepts, richTexts;
        // Collects, page by page, the printed lines of the balance field, the new variable, the
        // concept field and the new rich text. Empty lines are skipped so a blank band does not
        // offset the comparison.
        for (const auto &page : withNew->pages) {
            balances << page.textOf(u"ppDBText48").split(u'\n', Qt::SkipEmptyParts);
            computed << page.textOf(headerItem.section(u'|', 0, 0)).split(u'\n', Qt::SkipEmptyParts);
            concepts << page.textOf(u"D_CONCEPTO_4").split(u'\n', Qt::SkipEmptyParts);
            richTexts << page.textOf(headerItem.section(u'|', 1, 1)).split(u'\n', Qt::SkipEmptyParts);
        }
        QVERIFY(!balances.isEmpty());
        QCOMPARE(computed, balances);
        // Rich text may wrap or space its words differently from the plain field. The two sides
        // are therefore compared after joining them and simplifying the whitespace.
        QCOMPARE(richTexts.join(u' ').simplified(), concepts.join(u' ').simplified());

        // The stock of one family names the family above the rows, as one article's names it.
        chooseKind(&admin, KindStocks);
        // The third option of Tab6Opciones filters by family. The filter heading on the first page
        // must then read "Familia: Infusiones".
        child<RadioGroup>(&admin, "Tab6Opciones")->button(2)->click();
        auto *familias = child<QComboBox>(&admin, "Tab6CmbFam");
        familias->setCurrentIndex(familias->findText(QStringLiteral("Infusiones")));
        QTest::mouseClick(child<QPushButton>(&admin, "BtnPreview"), Qt::LeftButton);
        QVERIFY(admin.shown());
        QCOMPARE(admin.viewer()->document()->pages.front().textOf(u"ppFilter"), QStringLiteral("Familia: Infusiones"));

        // Screenshots are taken only when ORV_SCREENSHOT_DIR is set. They change no state that the
        // checks above depend on.
        if (qEnvironmentVariableIsSet("ORV_SCREENSHOT_DIR")) {
            w.resize(1000, 620);
            chooseKind(&w, KindTickets);
            child<QPushButton>(&w, "BtnPreview")->click();
            w.grab().save(qEnvironmentVariable("ORV_SCREENSHOT_DIR") + QStringLiteral("/listados.png"));
        }
    }

    // The venue's language (the options row) reaches Qt's own buttons, the dates and the money
    // and the operator box, whatever config.ini said at start and whatever LANG says.
    void languageOfTheVenue_data() { orvtest::addEngineRows(); }
    // Before loading, the process is pinned to the C locale, so the result cannot come from LANG.
    // idioma = 1 in opciones switches Qt's texts to English, but only once TimerLoadTimer runs;
    // just after construction they are still Spanish.
    void languageOfTheVenue()
    {
        ORV_TEST_DB_CONTENT(t, orvtest::TestDb::Seeded);
        listingfixture::fill(t.db());
        addOperator(t.db(), QStringLiteral("ANA"), {"ACCESOINF", "INFORME2"});
        QLocale::setDefault(QLocale::c());
        t.db().exec(QStringLiteral("UPDATE opciones SET idioma = 1"));
        FakeLogin login;
        login.db = std::shared_ptr<Database>(t.connect().release());
        {
            TFrmlistados w(login);
            QCOMPARE(orvtest::QtTexts::now(), orvtest::QtTexts::spanish());
            w.show();
            QVERIFY(w.TimerLoadTimer());
            QCOMPARE(orvtest::QtTexts::now(), orvtest::QtTexts::english());
            // The first operator entry is translated to "All" but keeps meaning every operator:
            // from the 9th to the 12th, the fixture yields six tickets.
            QCOMPARE(child<QComboBox>(&w, "Tab1operador")->itemText(0), QStringLiteral("All"));
            // "All" still means every operator.
            chooseKind(&w, KindTickets);
            child<QComboBox>(&w, "Tab1operador")->setCurrentIndex(0);
            child<QDateEdit>(&w, "Tab1DateTime1")->setDate(QDate(2026, 3, 9));
            child<QDateEdit>(&w, "Tab1DateTime2")->setDate(QDate(2026, 3, 12));
            boxes_.clear();
            child<QPushButton>(&w, "BtnPreview")->click();
            QVERIFY(boxes_.isEmpty());
            QCOMPARE(w.lastBuild()->rows.rows.size(), size_t(6));
            // No help installed here: it says so.
            child<QPushButton>(&w, "btnCancelar")->click();
            QCOMPARE(boxes_.size(), 1);
            QVERIFY(boxes_.at(0).text.startsWith(QStringLiteral("No help is installed")));
        }
        // Back to idioma = 0: a new window on the same connection must return Qt's texts to
        // Spanish after it loads.
        t.db().exec(QStringLiteral("UPDATE opciones SET idioma = 0"));
        {
            TFrmlistados w(login);
            w.show();
            QVERIFY(w.TimerLoadTimer());
            QCOMPARE(orvtest::QtTexts::now(), orvtest::QtTexts::spanish());
        }
        // Writes Language = 1 back into config.ini, so the tests that follow start from the same
        // configuration whatever this one changed.
        IniFile(ProgramPaths::configIni()).writeInt(QStringLiteral("Language"), QStringLiteral("Language"), 1);
    }

    // The language switched at the start (config.ini says one, the venue's options the other)
    // reaches the next listing: its money and dates in the new language's locale, its headings,
    // column titles and time words in the new language; and back again.
    void listingFollowsTheSwitchedLanguage_data() { orvtest::addEngineRows(); }
    void listingFollowsTheSwitchedLanguage()
    {
        ORV_TEST_DB_CONTENT(t, orvtest::TestDb::Seeded);
        listingfixture::fill(t.db());
        addOperator(t.db(), QStringLiteral("ADMIN"), {});
        FakeLogin login;
        login.name = QStringLiteral("ADMIN");
        login.db = std::shared_ptr<Database>(t.connect().release());
        // Sets config.ini's language and the venue's idioma, builds a window, records the default
        // locale before loading, then previews KindMovMetalico from the 9th to the 12th and
        // returns every printed text. With listing(1, 1) the locale before loading is es_ES; with
        // listing(2, 0) it is en_IE.
        const auto listing = [&](int configLanguage, int venueIdioma) {
            IniFile(ProgramPaths::configIni()).writeInt(QStringLiteral("Language"), QStringLiteral("Language"), configLanguage);
            t.db().exec(QStringLiteral("UPDATE opciones SET idioma = ?"), {venueIdioma});
            TFrmlistados w(login);
            w.show();
            const QString before = QLocale().name();
            // QVERIFY expands to a plain return when it fails, which cannot compile inside a
            // lambda that returns a pair. Wrapping it in an inner void lambda that is called at
            // once lets the failure be recorded.
            [&] { QVERIFY(w.TimerLoadTimer()); }();
            chooseKind(&w, KindMovMetalico);
            child<QDateEdit>(&w, "Tab5DateTime1")->setDate(QDate(2026, 3, 9));
            child<QDateEdit>(&w, "Tab5DateTime2")->setDate(QDate(2026, 3, 12));
            boxes_.clear();
            QTest::mouseClick(child<QPushButton>(&w, "BtnPreview"), Qt::LeftButton);
            QStringList printed;
            // If the preview fails there is no document, and printed stays empty, so the checks
            // below fail on the missing texts instead of dereferencing null.
            if (const report::Document *d = w.viewer()->document())
                for (const auto &page : d->pages)
                    for (const auto &p : page.prims)
                        printed << p.text;
            return std::pair{before, printed};
        };
        {
            const auto [before, printed] = listing(1, 1);
            QCOMPARE(before, QStringLiteral("es_ES"));
            QVERIFY(boxes_.isEmpty());
            QVERIFY2(printed.contains(QStringLiteral("€10.00")), qPrintable(printed.join(u'|')));
            QVERIFY2(printed.contains(QStringLiteral("10/03/2026")), qPrintable(printed.join(u'|')));
            QVERIFY(printed.contains(QStringLiteral("Account movements: money credit")));
            QVERIFY(printed.contains(QStringLiteral("Page 1 of 1")));
            // After the switch to English, the Spanish money format must be gone. This keeps a
            // stale locale from passing just because both formats happen to be printed.
            QVERIFY(!printed.contains(QStringLiteral("10,00\u00a0€")));
        }
        {
            const auto [before, printed] = listing(2, 0);
            QCOMPARE(before, QStringLiteral("en_IE"));
            QVERIFY2(printed.contains(QStringLiteral("10,00\u00a0€")), qPrintable(printed.join(u'|')));
            QVERIFY(printed.contains(QStringLiteral("10/3/26")));
            QVERIFY(printed.contains(QStringLiteral("Movimientos de cuentas: crédito en metálico")));
            QVERIFY(printed.contains(QStringLiteral("Página 1 de 1")));
        }
        IniFile(ProgramPaths::configIni()).writeInt(QStringLiteral("Language"), QStringLiteral("Language"), 1);
    }

    // In an English venue the designer shows the headings as the preview prints them; saved, the
    // template keeps the texts it held, so each venue still prints its own language.
    void designerShowsWhatPrints()
    {
        // Runs on SQLite only, with no _data rows. The venue is set to English before the window
        // loads.
        orvtest::TestDb t(DbEngine::SQLite, orvtest::TestDb::Seeded);
        listingfixture::fill(t.db());
        addOperator(t.db(), QStringLiteral("ADMIN"), {});
        t.db().exec(QStringLiteral("UPDATE opciones SET idioma = 1"));
        FakeLogin login;
        login.name = QStringLiteral("ADMIN");
        login.db = std::shared_ptr<Database>(t.connect().release());
        const QString spanish = QStringLiteral("Movimientos de cuentas: crédito en metálico");
        const QString english = QStringLiteral("Account movements: money credit");
        TFrmlistados w(login);
        w.show();
        QVERIFY(w.TimerLoadTimer());
        chooseKind(&w, KindMovMetalico);
        QTest::mouseClick(child<QPushButton>(&w, "BtnPreview"), Qt::LeftButton);
        QVERIFY(w.shown());
        QCOMPARE(w.viewer()->document()->pages.front().textOf(u"Titulo"), english);
        QString shown, saved;
        const auto abierto = alDisenar([&](QDialog *d) {
            auto *designer = qobject_cast<report::ReportDesigner *>(d);
            shown = designer->model().find(u"Titulo")->text;
            // Saved with its button, as the operator saves.
            auto *bar = designer->findChild<QToolBar *>(QStringLiteral("ToolBar"));
            // Saves through the toolbar button, as an operator would. The model's text is read
            // again afterwards, so the check covers what the designer shows after saving.
            QTest::mouseClick(bar->widgetForAction(designer->findChild<QAction *>(QStringLiteral("ActSave"))), Qt::LeftButton);
            saved = designer->model().find(u"Titulo")->text;
        });
        QTest::mouseClick(child<QPushButton>(&w, "BtnTemplate"), Qt::LeftButton);
        QCOMPARE(*abierto, 1);
        QCOMPARE(shown, english);
        QCOMPARE(saved, english);   // still shown as it prints
        // The saved template goes to reports/movcuentas_01.rtm under the home. Read back with
        // openTemplate, its heading is still Spanish, while both the designer and the next preview
        // show English.
        const QString path = ProgramPaths::resolve(QStringLiteral("reports/movcuentas_01.rtm"));
        QVERIFY(QFile::exists(path));
        QCOMPARE(report::openTemplate(QStringLiteral("reports/movcuentas_01.rtm")).tpl.find(u"Titulo")->text, spanish);
        QTest::mouseClick(child<QPushButton>(&w, "BtnPreview"), Qt::LeftButton);
        QCOMPARE(w.viewer()->document()->pages.front().textOf(u"Titulo"), english);
        // Removes the saved template and restores idioma and config.ini, so later tests see the
        // shipped template and Spanish.
        QFile::remove(path);
        t.db().exec(QStringLiteral("UPDATE opciones SET idioma = 0"));
        IniFile(ProgramPaths::configIni()).writeInt(QStringLiteral("Language"), QStringLiteral("Language"), 1);
    }

    // A PostgreSQL server of the test's own restarted while the window is open: the next preview
    // lists again on the same connection, without restarting the program.
    void previewAfterServerRestart()
    {
        // Needs a PostgreSQL cluster that the test starts itself. Without one, the test is skipped
        // with the cluster's error.
        orvtest::ClusterPropio cluster;
        if (!cluster.ok())
            QSKIP(qPrintable("No PostgreSQL cluster of the test's own: " + cluster.error));
        ConnectionParams p;
        p.engine = DbEngine::PostgreSQL;
        p.server = cluster.socket();
        p.database = QStringLiteral("postgres");
        p.systemAuth = false;
        p.user = QStringLiteral("postgres");
        // Creates the listados database from a connection to the postgres database. Then the
        // parameters are pointed at listados for every later open.
        Database::open(p)->exec(QStringLiteral("CREATE DATABASE listados"));
        p.database = QStringLiteral("listados");
        {
            // The setup connection lives only inside this block, so it is closed before the
            // window's own connection is opened.
            auto datos = Database::open(p);
            createSchema(*datos);
            orvtest::seed(*datos);
            listingfixture::fill(*datos);
            addOperator(*datos, QStringLiteral("ANA"), {"ACCESOINF", "INFORME2", "INFORME3", "INFORME4"});
        }
        FakeLogin login;
        login.db = std::shared_ptr<Database>(Database::open(p).release());
        // Applies the waits for Program::Listings to the window's connection before the window is
        // built. That is the setting the restarted and locked cases run with.
        ajustarEsperas(*login.db, Program::Listings);
        TFrmlistados w(login);
        w.show();
        QVERIFY(w.TimerLoadTimer());
        boxes_.clear();
        const auto preview = [&] {
            chooseKind(&w, KindTickets);
            child<QComboBox>(&w, "Tab1operador")->setCurrentIndex(0);
            child<QDateEdit>(&w, "Tab1DateTime2")->setDate(QDate(2026, 3, 11));
            child<QPushButton>(&w, "BtnPreview")->click();
        };
        preview();
        QVERIFY(boxes_.isEmpty());
        QCOMPARE(w.lastBuild()->rows.rows.size(), size_t(4));

        // Restarts the server under the open window. The next preview, on the same login
        // connection, must list the same four tickets with no box.
        QVERIFY2(cluster.restart(), qPrintable(cluster.error));
        preview();
        // On failure, the message shows the first box's text. The ternary keeps at(0) from being
        // called on an empty list.
        QVERIFY2(boxes_.isEmpty(), qPrintable(boxes_.isEmpty() ? QString() : boxes_.at(0).text));
        QVERIFY(w.shown());
        QCOMPARE(w.lastBuild()->rows.rows.size(), size_t(4));
    }

    // A listing while another program holds its table locked, then with the server gone, in the
    // venue's English: each time a clear sentence in English, never the engine's text or the SELECT.
    void previewUnderALockAndAway()
    {
        orvtest::ClusterPropio cluster;
        if (!cluster.ok())
            QSKIP(qPrintable("No PostgreSQL cluster of the test's own: " + cluster.error));
        ConnectionParams p;
        p.engine = DbEngine::PostgreSQL;
        p.server = cluster.socket();
        p.database = QStringLiteral("postgres");
        p.systemAuth = false;
        p.user = QStringLiteral("postgres");
        Database::open(p)->exec(QStringLiteral("CREATE DATABASE listados"));
        p.database = QStringLiteral("listados");
        {
            auto datos = Database::open(p);
            createSchema(*datos);
            orvtest::seed(*datos);
            listingfixture::fill(*datos);
            addOperator(*datos, QStringLiteral("ANA"), {"ACCESOINF", "INFORME2", "INFORME3", "INFORME4"});
            // The venue is English, so the refusal sentences below are expected in English.
            datos->exec(QStringLiteral("UPDATE opciones SET idioma = 1"));
        }
        FakeLogin login;
        login.db = std::shared_ptr<Database>(Database::open(p).release());
        ajustarEsperas(*login.db, Program::Listings);
        TFrmlistados w(login);
        w.show();
        QVERIFY(w.TimerLoadTimer());
        boxes_.clear();
        const auto preview = [&] {
            chooseKind(&w, KindTickets);
            child<QComboBox>(&w, "Tab1operador")->setCurrentIndex(0);
            child<QDateEdit>(&w, "Tab1DateTime2")->setDate(QDate(2026, 3, 11));
            child<QPushButton>(&w, "BtnPreview")->click();
        };
        // True only when the box text contains no "SELECT" in any case, and neither "lock timeout"
        // nor "server", so the engine's own message and the statement never reach the operator.
        const auto sinTextoDelMotor = [&](const QString &m) {
            return !m.contains(QStringLiteral("SELECT"), Qt::CaseInsensitive) && !m.contains(QStringLiteral("lock timeout"))
                && !m.contains(QStringLiteral("server"));
        };
        {
            // A second connection takes an exclusive lock on ticket inside a transaction.
            // preview() is synchronous and the rollback comes only after it, so the preview has to
            // give up while the lock is still held.
            auto otra = Database::open(p);
            otra->begin();
            otra->exec(QStringLiteral("LOCK TABLE ticket IN ACCESS EXCLUSIVE MODE"));
            preview();
            otra->rollback();
        }
        QCOMPARE(boxes_.size(), 1);
        QVERIFY2(boxes_.at(0).text.startsWith(QStringLiteral("The database is busy with another program.")),
                 qPrintable(boxes_.at(0).text));
        QVERIFY2(sinTextoDelMotor(boxes_.at(0).text), qPrintable(boxes_.at(0).text));
        QCOMPARE(boxes_.at(0).caption, QStringLiteral("Attention"));

        boxes_.clear();
        // With the server stopped, the preview must raise exactly one box saying the database
        // cannot be reached, again without engine text.
        QVERIFY2(cluster.stop(), qPrintable(cluster.error));
        preview();
        QCOMPARE(boxes_.size(), 1);
        QVERIFY2(boxes_.at(0).text.startsWith(QStringLiteral("The database cannot be reached.")), qPrintable(boxes_.at(0).text));
        QVERIFY2(sinTextoDelMotor(boxes_.at(0).text), qPrintable(boxes_.at(0).text));
        IniFile(ProgramPaths::configIni()).writeInt(QStringLiteral("Language"), QStringLiteral("Language"), 1);
        // The English venue switched the process language. Applying Spanish again, and resetting
        // config.ini, returns later tests to the starting state.
        ProgramLanguage::apply(QStringLiteral("Español"), 1);
    }

    // A template item bound to a field the listing does not deliver: the preview shows it with the
    // item, the field and the template's line; the log names it; the designer lists it too, and
    // clicking the entry selects the item.
    void templateProblemsShown_data() { orvtest::addEngineRows(); }
    void templateProblemsShown()
    {
        ORV_TEST_DB_CONTENT(t, orvtest::TestDb::Seeded);
        listingfixture::fill(t.db());
        addOperator(t.db(), QStringLiteral("ADMIN"), {});
        // Copies the shipped Tickets template into the home with its field renamed from
        // OBSERVACIONES to OBSERVACION, a field the listing does not deliver.
        const QString shipped = qEnvironmentVariable("ORV_SOURCE_DIR") + QStringLiteral("/resources/reports/templates/tickets_01.rtm");
        QFile in(shipped);
        QVERIFY(in.open(QIODevice::ReadOnly));
        QByteArray xml = in.readAll();
        xml.replace("field=\"OBSERVACIONES\"", "field=\"OBSERVACION\"");
        QDir(home_.path()).mkpath(QStringLiteral("reports/templates"));
        const QString path = home_.path() + QStringLiteral("/reports/templates/tickets_01.rtm");
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(xml);
        out.close();
        const int line = int(xml.left(xml.indexOf("OBSERVACION\"")).count('\n')) + 1;

        FakeLogin login;
        login.name = QStringLiteral("ADMIN");
        login.db = std::shared_ptr<Database>(t.connect().release());
        TFrmlistados w(login);
        w.show();
        QVERIFY(w.TimerLoadTimer());
        boxes_.clear();
        chooseKind(&w, KindTickets);
        // ignoreMessage both hides the expected warning and makes QtTest fail the test if the
        // warning never comes, so the log line is checked as well.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(
            QStringLiteral("tickets_01.rtm.*item \"D_OBSERVACIONES_4\" \\(line %1\\): no field \"OBSERVACION\"").arg(line)));
        child<QPushButton>(&w, "BtnPreview")->click();
        QVERIFY(w.shown());
        QVERIFY(boxes_.isEmpty());   // shown beside the pages, never as a box
        // Problems are shown in a label beside the pages, and no box is raised. The label must be
        // visible, and its text gives the item, the line and the missing field in Spanish.
        auto *problems = w.viewer()->findChild<QLabel *>(QStringLiteral("TemplateProblems"));
        QVERIFY(problems && !problems->isHidden());
        const QString shots = qEnvironmentVariable("ORV_SCREENSHOT_DIR");
        if (!shots.isEmpty()) {
            w.resize(1000, 620);
            w.grab().save(shots + QStringLiteral("/listados_problemas.png"));
        }
        QCOMPARE(w.viewer()->problemsShown(),
                 QStringLiteral("La plantilla tiene elementos que se imprimen en blanco:\n"
                                "  D_OBSERVACIONES_4 (línea %1): no existe el campo \"OBSERVACION\"").arg(line));

        QListWidget *list = nullptr;
        QString selected;
        const auto abierto4 = alDisenar([&](QDialog *d) {
            auto *designer = qobject_cast<report::ReportDesigner *>(d);
            // The designer lists the same problem as one entry. Clicking it must select
            // D_OBSERVACIONES_4, after processEvents lets the selection reach the designer.
            list = designer->findChild<QListWidget *>(QStringLiteral("TemplateProblems"));
            QVERIFY(list && list->count() == 1);
            QCOMPARE(list->item(0)->text(), QStringLiteral("D_OBSERVACIONES_4 (línea %1): no existe el campo \"OBSERVACION\"").arg(line));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
            QCoreApplication::processEvents();
            selected = designer->selectedName();
            if (!shots.isEmpty()) {
                designer->resize(1000, 620);
                designer->grab().save(shots + QStringLiteral("/designer_problemas.png"));
            }
        });
        // Opening the designer checks the template again and logs the same warning, so it is
        // expected a second time.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("item \"D_OBSERVACIONES_4\".*no field")));
        child<QPushButton>(&w, "BtnTemplate")->click();
        QCOMPARE(*abierto4, 1);
        QVERIFY(list);
        QCOMPARE(selected, QStringLiteral("D_OBSERVACIONES_4"));

        // The shipped template shows no such list.
        QFile::remove(path);
        child<QPushButton>(&w, "BtnPreview")->click();
        QVERIFY(w.shown());
        QVERIFY(problems->isHidden());
        QCOMPARE(w.viewer()->problemsShown(), QString());
    }

    // With exec returning false, the window must emit loginCancelled within three seconds of show
    // and must build nothing. No database is set on this login.
    void cancelledLogin()
    {
        FakeLogin login;
        login.ok = false;
        TFrmlistados w(login);
        // The spy is created before show, so a signal sent during show, or shortly after it, is
        // not missed.
        QSignalSpy cancelled(&w, &TFrmlistados::loginCancelled);
        w.show();
        QVERIFY(cancelled.wait(3000));
        QVERIFY(!w.lastBuild());
    }

    void reorder()
    {
        // Four items in a 100 by 200 list. The point (5, 190) lies under the last row, and at()
        // takes each row's centre again after every reorder.
        TPBReorderListBox list;
        list.setTexts({"A", "B", "C", "D"});
        list.resize(100, 200);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        const auto at = [&](int row) { return list.visualItemRect(list.item(row)).center(); };
        const QPoint below(5, 190);
        // The last item dropped below the items stays last; an item dropped on itself stays.
        dragWithMouse(&list, 3, below);
        QCOMPARE(list.texts(), (QStringList{"A", "B", "C", "D"}));
        dragWithMouse(&list, 1, at(1) + QPoint(1, 1));
        QCOMPARE(list.texts(), (QStringList{"A", "B", "C", "D"}));
        // The first onto the third takes the place before it; the second below the items goes
        // last; the last onto the first goes first. Nothing is ever lost.
        dragWithMouse(&list, 0, at(2));
        QCOMPARE(list.texts(), (QStringList{"B", "A", "C", "D"}));
        QCOMPARE(list.currentItem()->text(), QStringLiteral("A"));
        dragWithMouse(&list, 1, below);
        QCOMPARE(list.texts(), (QStringList{"B", "C", "D", "A"}));
        dragWithMouse(&list, 3, at(0));
        QCOMPARE(list.texts(), (QStringList{"A", "B", "C", "D"}));
        // Dropped outside the list, or Esc before the drop: nothing moves.
        dragWithMouse(&list, 0, QPoint(300, 20));
        QCOMPARE(list.texts(), (QStringList{"A", "B", "C", "D"}));
        // The press and move here have no sideways step, but the move reaches row 2, far past the
        // drag distance, so isDragging turns true. After Escape, the release must move nothing.
        QTest::mousePress(list.viewport(), Qt::LeftButton, {}, at(0));
        QTest::mouseMove(list.viewport(), at(2));
        QVERIFY(list.isDragging());
        if (qEnvironmentVariableIsSet("ORV_SCREENSHOT_DIR"))
            list.grab().save(qEnvironmentVariable("ORV_SCREENSHOT_DIR") + QStringLiteral("/sort_drag.png"));
        QTest::keyClick(&list, Qt::Key_Escape);
        QVERIFY(!list.isDragging());
        QTest::mouseRelease(list.viewport(), Qt::LeftButton, {}, at(2));
        QCOMPARE(list.texts(), (QStringList{"A", "B", "C", "D"}));
        // A press and release without moving only selects.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, at(2));
        QCOMPARE(list.currentRow(), 2);
        QCOMPARE(list.texts(), (QStringList{"A", "B", "C", "D"}));
    }

    // Dragging near the bottom edge scrolls the list a line per move.
    void reorderScrolls()
    {
        TPBReorderListBox list;
        QStringList items;
        // Zero-padded to two digits ("01" to "30"). Thirty rows in an 80-pixel-high list need
        // scrolling.
        for (int i = 1; i <= 30; ++i)
            items << QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
        list.setTexts(items);
        list.resize(100, 80);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QWidget *vp = list.viewport();
        const QPoint start = list.visualItemRect(list.item(0)).center();
        QTest::mousePress(vp, Qt::LeftButton, {}, start);
        const QPoint edge(10, vp->height() - 2);
        // Three moves two pixels above the bottom edge, with x alternating by one pixel so every
        // move is a new position. Each move scrolls one line, so the scroll bar ends at 3.
        for (int i = 0; i < 3; ++i)
            QTest::mouseMove(vp, edge + QPoint(i % 2, 0));
        QCOMPARE(list.verticalScrollBar()->value(), 3);
        QTest::mouseRelease(vp, Qt::LeftButton, {}, edge);
        QCOMPARE(list.count(), 30);
        // All 30 items survive the drop, and "01" is no longer first, which means the scrolled
        // drag did move it.
        QVERIFY(list.texts().indexOf(QStringLiteral("01")) > 0);
    }
};

// QTEST_MAIN creates the application and runs each private slot in turn. The moc include is needed
// because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TstListingsWindow)
#include "tst_listings_window.moc"
