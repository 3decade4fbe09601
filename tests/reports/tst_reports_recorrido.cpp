// Every window of the listings program, opened the way an operator opens it, in Spanish and in
// English: the main window with each kind's filter page and the kind chooser, a listing of every
// kind in the viewer, the designer (tool bar, the page, band and item panels, the name picker and
// the save prompt) and the modal preview. Each window is photographed (ORV_SCREENSHOT_DIR), must
// cut nothing and, in English, show nothing Spanish but the venue's own data.
#include "ListingFixture.h"
#include "common/Recortes.h"
#include "platform/ui/MarcoFoco.h"
#include "platform/ui/TitulosVentana.h"
#include "common/TestDb.h"
#include "common/FakeClock.h"
#include "platform/IniFile.h"
#include "platform/MessageBox.h"
#include "platform/ProgramPaths.h"
#include "reports/Catalogue.h"
#include "reports/ui/TFrmlistados.h"
#include "shared/login/ui/ProgramLogin.h"
#include "shared/report/Output.h"
#include "shared/report/ui/PreviewDialog.h"
#include "shared/report/ui/ReportDesigner.h"
#include "shared/report/ui/ReportViewer.h"
#include "shared/stationlog/SessionLog.h"
#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

using namespace orv;
using namespace orv::reports;

namespace {

class FakeLogin : public ProgramLogin {
public:
    std::shared_ptr<Database> db;
    bool exec(bool) override { return true; }
    QString operatorName() const override { return QStringLiteral("ADMIN"); }
    std::shared_ptr<Database> database() const override { return db; }
};

// What the venue typed and the listings show as they are: names of articles, families, vouchers,
// operators and accounts of the fixture.
const QStringList DatosDelLocal = {QStringLiteral("Café solo"), QStringLiteral("Té verde"), QStringLiteral("Sesión puesto"),
                                   QStringLiteral("Bono 1 hora"), QStringLiteral("Bebidas"), QStringLiteral("Infusiones")};

// Runs `fn` on the next modal window once it is up (the program's own exec() shows it).
void whenModal(std::function<void(QWidget *)> fn, QWidget *notThis = nullptr)
{
    QTimer::singleShot(0, [fn, notThis] {
        QWidget *m = nullptr;
        for (int i = 0; i < 200 && !m; ++i) {
            m = QApplication::activeModalWidget();
            if (m == notThis)
                m = nullptr;
            if (!m)
                QTest::qWait(10);
        }
        if (m)
            fn(m);
    });
}

// The point of the designer's canvas inside item `i` of band `b` (or on the band's caption when
// i < 0), as the canvas lays the bands out at 100 %.
QPoint enCanvas(const report::Template &t, int b, int i)
{
    constexpr double k = 3.78;
    double y = 8;
    for (int n = 0; n < b; ++n)
        y += 16 + t.bands[size_t(n)].height * k + 2;
    const double top = y + 16;
    if (i < 0)
        return QPoint(40, int(top - 8));
    const QRectF box = t.bands[size_t(b)].items[size_t(i)].box;
    return QPoint(int(10 + (t.page.left + box.x() + std::min(2.0, box.width() / 2)) * k),
                  int(top + (box.y() + box.height() / 2) * k));
}

std::pair<int, int> primero(const report::Template &t, report::ItemKind kind)
{
    for (int b = 0; b < int(t.bands.size()); ++b)
        for (int i = 0; i < int(t.bands[size_t(b)].items.size()); ++i)
            if (t.bands[size_t(b)].items[size_t(i)].kind == kind)
                return {b, i};
    return {-1, -1};
}

} // namespace

class TstReportsRecorrido : public QObject {
    Q_OBJECT
    QTemporaryDir home_;
    FakeClock clock_{QDateTime(QDate(2026, 3, 11), QTime(23, 0))};
    QString idioma_;
    bool ingles_ = false;
    QStringList faltas_;

    // Photographs the window and notes what it cuts and, in English, what looks Spanish.
    void mirar(QWidget *w, const QString &nombre)
    {
        QApplication::processEvents();
        orvtest::guardarCaptura(w, QStringLiteral("reports-%1-%2").arg(nombre, idioma_));
        for (const QString &l : orvtest::textosRecortados(w))
            faltas_ << nombre + QStringLiteral(": ") + l;
        for (const QString &l : orvtest::focoInvisible(w))
            faltas_ << nombre + QStringLiteral(": ") + l;
        if (!ingles_)
            return;
        for (const QString &l : orvtest::textosQueParecenEspanol(w, DatosDelLocal))
            faltas_ << nombre + QStringLiteral(" (Spanish): ") + l;
        // The choices of the boxes and lists too (the sort list, the movement kinds ...).
        QStringList opciones;
        for (QComboBox *c : w->findChildren<QComboBox *>())
            if (c->isVisibleTo(w))
                for (int i = 0; i < c->count(); ++i)
                    opciones << c->objectName() + QStringLiteral(": ") + c->itemText(i);
        for (QListWidget *l : w->findChildren<QListWidget *>())
            if (l->isVisibleTo(w))
                for (int i = 0; i < l->count(); ++i)
                    opciones << l->objectName() + QStringLiteral(": ") + l->item(i)->text();
        for (const QString &o : opciones)
            if (esEspanol(o.section(QStringLiteral(": "), 1)))
                faltas_ << nombre + QStringLiteral(" (Spanish): ") + o;
    }

    static bool esEspanol(const QString &t)
    {
        for (const QString &d : DatosDelLocal)
            if (t.contains(d))
                return false;
        // Words the listings print beside the common ones.
        static const QStringList listado = {QStringLiteral("Horas"), QStringLiteral("Seg"), QStringLiteral("Venta"),
                                            QStringLiteral("Ajuste"), QStringLiteral("Vendida"), QStringLiteral("Registros"),
                                            QStringLiteral("Desde"), QStringLiteral("Hasta"), QStringLiteral("Todos")};
        return orvtest::textoPareceEspanol(t, listado);
    }

    // What a listing prints in English: the texts of its pages that look Spanish.
    void leerListado(const report::Document &doc, const QString &nombre)
    {
        QStringList vistos;
        for (const report::PageModel &page : doc.pages)
            for (const report::Prim &p : page.prims)
                if (p.type == report::Prim::Type::Text && esEspanol(p.text) && !vistos.contains(p.text)) {
                    vistos << p.text;
                    faltas_ << QStringLiteral("%1 printed (Spanish): %2 '%3'").arg(nombre, p.item, p.text);
                }
    }

    // A heading of the listing (a label the template prints as it stands) wider than its box, in
    // the language it is printed in.
    void recortesListado(const report::Document &doc, const report::Template &plantilla, const QString &nombre)
    {
        QStringList vistos;
        for (const report::PageModel &page : doc.pages)
            for (const report::Prim &p : page.prims) {
                const report::Item *it = plantilla.find(p.item);
                const bool texto = it && (it->kind == report::ItemKind::Label || it->kind == report::ItemKind::Memo);
                if (p.type == report::Prim::Type::Text && p.clip && texto && !vistos.contains(p.item)) {
                    vistos << p.item;
                    faltas_ << QStringLiteral("%1 printed cut: %2 '%3'").arg(nombre, p.item, p.text);
                }
            }
    }

private slots:
    void initTestCase()
    {
        QGuiApplication::setApplicationDisplayName(QStringLiteral("Listados e informes"));   // as the program names itself
        orv::TitulosVentana::instalar();   // as the program's main does
        orv::MarcoFoco::instalar();
        QDir(home_.path()).mkpath(QStringLiteral("database"));
        QDir(home_.path()).mkpath(QStringLiteral("language"));
        const QString languages = qEnvironmentVariable("ORV_SOURCE_DIR") + QStringLiteral("/resources/language/");
        for (const QString &f : QDir(languages).entryList({QStringLiteral("*.sil")}))
            QFile::copy(languages + f, home_.path() + QStringLiteral("/language/") + f);
        ProgramPaths::setHome(home_.path());
        Clock::setInstance(&clock_);
        // The station logs of the 10th and 11th, by the console's writer.
        const auto escribir = [this](const QDateTime &when, int station, const QString &login, qint64 seconds, qint64 copies,
                                     SessionLogEvent ev, const QString &ticket) {
            FakeClock c(when);
            SessionLog log(&c, home_.filePath(QStringLiteral("database")));   // where the listings read them
            QVERIFY(log.EscribirLog(station, login, seconds, copies, 1, QStringLiteral("ANA"), ev, ticket).ok);
        };
        escribir(QDateTime(QDate(2026, 3, 10), QTime(10, 0)), 3, QStringLiteral("ZOE"), 3600, 0, SessionLogEvent::SessionEnded, QStringLiteral("000999"));
        escribir(QDateTime(QDate(2026, 3, 10), QTime(12, 0)), 2, QStringLiteral("ZOE"), 0, 6, SessionLogEvent::PrintJob, QStringLiteral("HP-1"));
        escribir(QDateTime(QDate(2026, 3, 11), QTime(9, 0)), 4, QString(), 90, 0, SessionLogEvent::SessionEnded, QStringLiteral("001002"));
    }
    void cleanupTestCase()
    {
        MessageBox::setHook({});
        Clock::setInstance(nullptr);
        ProgramPaths::setHome({});
    }

    void recorrido_data()
    {
        QTest::addColumn<int>("idioma");
        QTest::newRow("es") << 1;
        QTest::newRow("en") << 2;
    }
    void recorrido()
    {
        QFETCH(int, idioma);
        idioma_ = idioma == 2 ? QStringLiteral("en") : QStringLiteral("es");
        ingles_ = idioma == 2;
        faltas_.clear();
        // Boxes show for real: the tour photographs them and answers them with their buttons.
        MessageBox::setHook({});
        orvtest::TestDb t(DbEngine::SQLite, orvtest::TestDb::Seeded);
        listingfixture::fill(t.db());
        t.db().exec(QStringLiteral("INSERT INTO operadores (NOMBRE, PASS) VALUES ('ADMIN', 'x')"));
        t.db().exec(QStringLiteral("INSERT INTO puestos (npuesto) VALUES (3)"));
        t.db().exec(QStringLiteral("UPDATE opciones SET idioma = ?"), {idioma - 1});
        // The program starts in the other language (config.ini) and switches to the venue's once
        // the options are read, as after a change of language in Parametros.
        IniFile(ProgramPaths::configIni()).writeInt(QStringLiteral("Language"), QStringLiteral("Language"), 3 - idioma);
        QFile::remove(home_.filePath(QStringLiteral("database/RBuilder.ini")));

        FakeLogin login;
        login.db = std::shared_ptr<Database>(t.connect().release());
        TFrmlistados w(login);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // The login and the start run from the window's own timer.
        auto *combo = w.findChild<QComboBox *>(QStringLiteral("PTImageCombo"));
        QTRY_COMPARE(combo->count(), KindCount);

        // The kind chooser, opened, then walked with the keyboard: every kind's page.
        combo->showPopup();
        QTRY_VERIFY(combo->view()->isVisible());
        orvtest::guardarCaptura(combo->view()->window(), QStringLiteral("reports-chooser-%1").arg(idioma_));
        for (int k = 0; k < KindCount; ++k) {
            const QRect r = combo->view()->visualRect(combo->model()->index(k, 0));
            const QString text = combo->itemText(k);
            if (combo->view()->fontMetrics().horizontalAdvance(text) + combo->iconSize().width() + 12 > r.width())
                faltas_ << QStringLiteral("chooser: '%1' cut at %2 px").arg(text).arg(r.width());
        }
        combo->hidePopup();
        QTRY_VERIFY(!combo->view()->isVisible());
        combo->setFocus();
        for (int k = 0; k < KindCount; ++k) {
            if (k > 0)
                QTest::keyClick(combo, Qt::Key_Down);
            QCOMPARE(w.currentKind(), k);
            mirar(&w, QStringLiteral("kind%1").arg(k, 2, 10, QLatin1Char('0')));
        }

        // The calendar of a date box, opened with its arrow: its month and days in the language.
        {
            combo->setCurrentIndex(combo->findData(int(KindTickets)));
            auto *desde = w.findChild<QDateEdit *>(QStringLiteral("Tab1DateTime1"));
            QTest::mouseClick(desde, Qt::LeftButton, {}, QPoint(desde->width() - 6, desde->height() / 2));
            QCalendarWidget *cal = desde->calendarWidget();
            QTRY_VERIFY(cal->isVisible());
            mirar(cal->window(), QStringLiteral("calendar"));
            QTest::keyClick(cal, Qt::Key_Escape);
            QTRY_VERIFY(!cal->isVisible());
        }

        // A listing of every kind over the fixture's days, shown in the viewer.
        auto *preview = w.findChild<QPushButton *>(QStringLiteral("BtnPreview"));
        for (int k = 0; k < KindCount; ++k) {
            combo->setCurrentIndex(combo->findData(k));
            for (QDateEdit *d : w.findChildren<QDateEdit *>())
                d->setDate(d->objectName().endsWith(QLatin1String("DateTime2")) ? QDate(2026, 3, 12) : QDate(2026, 3, 9));
            if (k == KindCajaDiaria) {
                w.findChild<QDateEdit *>(QStringLiteral("Tab0DateTime1"))->setDate(QDate(2026, 3, 10));
                w.findChild<QComboBox *>(QStringLiteral("Tab0operador"))->setCurrentIndex(0);
            }
            if (k == KindStocks)   // the movements in detail, with their kind in words
                w.findChild<QComboBox *>(QStringLiteral("Tab6cmbMovimientos"))->setCurrentIndex(1);
            if (k == KindTickets)
                w.findChild<QComboBox *>(QStringLiteral("Tab1operador"))->setCurrentIndex(0);
            QTest::mouseClick(preview, Qt::LeftButton);
            QVERIFY2(w.shown(), qPrintable(QString::number(k)));
            const QString nombre = QStringLiteral("listing%1").arg(k, 2, 10, QLatin1Char('0'));
            // The page opens at its printed size: its lines read, not at half.
            if (w.viewer()->zoomPercent() < 100)
                faltas_ << QStringLiteral("%1 opens at %2 %").arg(nombre).arg(w.viewer()->zoomPercent());
            mirar(&w, nombre);
            if (ingles_)
                leerListado(*w.viewer()->document(), nombre);
            recortesListado(*w.viewer()->document(), report::openTemplate(w.lastBuild()->templatePath).tpl, nombre);
            const QString shots = qEnvironmentVariable("ORV_SCREENSHOT_DIR");
            if (!shots.isEmpty() && ingles_) {
                const QString pdf = shots + QStringLiteral("/reports-%1-%2.pdf").arg(nombre, idioma_);
                report::exportPdf(*w.viewer()->document(), pdf);
                QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"),
                                                               QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                               QStringLiteral("1"), pdf, pdf.chopped(4)});
            }
        }

        // The zoom button's menu.
        bool zoomed = false;
        QTimer::singleShot(0, [&] {
            QWidget *menu = nullptr;
            for (int i = 0; i < 200 && !menu; ++i) {
                menu = QApplication::activePopupWidget();
                if (!menu)
                    QTest::qWait(10);
            }
            if (!menu)
                return;
            zoomed = true;
            orvtest::guardarCaptura(menu, QStringLiteral("reports-zoommenu-%1").arg(idioma_));
            if (ingles_)
                for (QAction *a : menu->actions())
                    if (esEspanol(a->text()))
                        faltas_ << QStringLiteral("zoom menu (Spanish): ") + a->text();
            for (QAction *a : menu->actions())
                if (a->text().front().isDigit() && !a->text().endsWith(u'%'))
                    faltas_ << QStringLiteral("zoom menu: a percentage without %: ") + a->text();
            menu->close();
        });
        QTest::mouseClick(w.findChild<QToolButton *>(QStringLiteral("spbPreviewWhole")), Qt::LeftButton);
        QVERIFY(zoomed);

        // "Imprimir" opens the system's print dialog on the listing shown; "Ayuda" says no help is
        // installed here.
        bool printed = false;
        whenModal([&](QWidget *m) {
            printed = true;
            mirar(m, QStringLiteral("print"));
            qobject_cast<QDialog *>(m) ? qobject_cast<QDialog *>(m)->reject() : void(m->close());
        }, &w);
        QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("BtnPrint")), Qt::LeftButton);
        QVERIFY(printed);
        bool helped = false;
        whenModal([&](QWidget *m) {
            helped = true;
            mirar(m, QStringLiteral("nohelp"));
            m->close();
        }, &w);
        QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("btnCancelar")), Qt::LeftButton);
        QVERIFY(helped);

        // The modal preview of the last listing.
        {
            report::PreviewDialog p(*w.viewer()->document(), w.lenguaje().language(), &w);
            p.show();
            QVERIFY(QTest::qWaitForWindowExposed(&p));
            mirar(&p, QStringLiteral("preview"));
        }

        // The designer of the daily cash listing, opened with "Diseñar".
        combo->setCurrentIndex(combo->findData(int(KindCajaDiaria)));
        bool designed = false;
        whenModal([&](QWidget *m) {
            auto *d = qobject_cast<report::ReportDesigner *>(m);
            if (!d) {
                faltas_ << QStringLiteral("the designer did not open: ") + QString::fromLatin1(m->metaObject()->className());
                m->close();
                return;
            }
            designed = true;
            mirar(d, QStringLiteral("designer"));
            auto *scroll = d->findChild<QScrollArea *>();
            QWidget *canvas = d->findChild<QWidget *>(QStringLiteral("Canvas"));
            const auto clickOn = [&](int b, int i) {
                const QPoint at = enCanvas(d->model(), b, i);
                scroll->ensureVisible(at.x(), at.y());
                QTest::mouseClick(canvas, Qt::LeftButton, {}, at);
                QApplication::processEvents();
                QApplication::processEvents();
            };
            // Each kind of item the template holds, then a band, then the page.
            for (auto kind : {report::ItemKind::Label, report::ItemKind::DataText, report::ItemKind::Calc, report::ItemKind::SysVar,
                              report::ItemKind::Line}) {
                const auto [b, i] = primero(d->model(), kind);
                if (b < 0)
                    continue;
                clickOn(b, i);
                if (d->selectedItem() != i)
                    faltas_ << QStringLiteral("designer: the click missed item %1").arg(i);
                mirar(d, QStringLiteral("designer-") + report::kindTag(kind));
            }
            clickOn(0, -1);
            mirar(d, QStringLiteral("designer-band"));
            QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(canvas->width() - 3, 2));
            QApplication::processEvents();
            mirar(d, QStringLiteral("designer-page"));
            // A group on the operator: the group's band and its panel.
            if (auto *field = d->findChild<QComboBox *>(QStringLiteral("CmbNewGroupField"))) {
                field->setCurrentText(QStringLiteral("OPERADOR"));
                QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("BtnAddGroup")), Qt::LeftButton);
                QApplication::processEvents();
                for (int b = 0; b < int(d->model().bands.size()); ++b)
                    if (d->model().bands[size_t(b)].kind == report::BandKind::GroupHeader)
                        clickOn(b, -1);
                mirar(d, QStringLiteral("designer-group"));
            }
            // New items from the tool bar: a shape and a picture, then a label through the name picker.
            auto *bar = d->findChild<QToolBar *>(QStringLiteral("Palette"));
            const auto place = [&](report::ItemKind kind) {
                QTest::mouseClick(bar->widgetForAction(d->paletteAction(kind)), Qt::LeftButton);
                // Inside the first band, below its caption.
                const QPoint at = enCanvas(d->model(), 0, -1) + QPoint(60, 30);
                scroll->ensureVisible(at.x(), at.y());
                QTest::mouseClick(canvas, Qt::LeftButton, {}, at);
                QApplication::processEvents();
                QApplication::processEvents();
            };
            place(report::ItemKind::Shape);
            mirar(d, QStringLiteral("designer-shape"));
            place(report::ItemKind::Image);
            mirar(d, QStringLiteral("designer-image"));
            bool chose = false;
            whenModal([&](QWidget *f) {
                chose = true;
                mirar(f, QStringLiteral("picturefile"));
                if (auto *fd = qobject_cast<QDialog *>(f))
                    fd->reject();
            }, d);
            if (auto *browse = d->findChild<QPushButton *>(QStringLiteral("BtnFile")))
                QTest::mouseClick(browse, Qt::LeftButton);
            if (!chose)
                faltas_ << QStringLiteral("the picture chooser did not open");
            bool picked = false;
            whenModal([&](QWidget *m2) {
                picked = true;
                mirar(m2, QStringLiteral("nameobject"));
                // A name the template already has is refused with a box; the picker stays.
                auto *edit = m2->findChild<QLineEdit *>(QStringLiteral("Edit1"));
                const QString offered = edit->text();
                edit->setText(QStringLiteral("Titulo"));
                bool refused = false;
                whenModal([&](QWidget *box) {
                    refused = true;
                    mirar(box, QStringLiteral("nameobject-refused"));
                    box->close();
                }, m2);
                QTest::mouseClick(m2->findChild<QPushButton *>(QStringLiteral("BtnOK")), Qt::LeftButton);
                if (!refused || !m2->isVisible())
                    faltas_ << QStringLiteral("the name picker took a name already used");
                edit->setText(offered);
                QTest::mouseClick(m2->findChild<QPushButton *>(QStringLiteral("BtnOK")), Qt::LeftButton);
            }, d);
            place(report::ItemKind::Label);
            if (!picked)
                faltas_ << QStringLiteral("the name picker did not open");
            mirar(d, QStringLiteral("designer-newlabel"));
            // Closing with changes asks; "No" leaves the file as it was.
            bool asked = false;
            whenModal([&](QWidget *box) {
                asked = true;
                mirar(box, QStringLiteral("saveprompt"));
                const auto buttons = box->findChildren<QPushButton *>();
                QPushButton *no = buttons.size() > 1 ? buttons.at(1) : nullptr;
                for (QPushButton *b : buttons)
                    if (b->text().remove(u'&') == QLatin1String("No"))
                        no = b;
                if (no)
                    QTest::mouseClick(no, Qt::LeftButton);
                else
                    box->close();
            }, d);
            QTest::keyClick(d, Qt::Key_Escape);
            if (!asked)
                faltas_ << QStringLiteral("closing the changed designer did not ask");
            if (d->isVisible())
                d->done(QDialog::Rejected);
        }, &w);
        QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("BtnTemplate")), Qt::LeftButton);
        QVERIFY(designed);

        for (const QString &l : std::as_const(faltas_))
            qWarning("%s", qUtf8Printable(l));
        QVERIFY2(faltas_.isEmpty(), "the windows above cut texts or show Spanish in English");
    }
};

QTEST_MAIN(TstReportsRecorrido)
#include "tst_reports_recorrido.moc"
