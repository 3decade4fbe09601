// The configuration program's windows offscreen, built as main() builds them: the login, the
// links gated by the rights (a real click on each), the options window saving a page through its
// own OK button, the restart notice, the operators window, and pictures of the windows.
#include <QDir>
#include <QtTest>
#include <QApplication>
#include <QCommandLinkButton>
#include <QCheckBox>
#include <QLabel>
#include <QComboBox>
#include <QGroupBox>
#include <QSpinBox>
#include <QTableWidget>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include "common/TestDb.h"
#include "common/AltaPuestos.h"
#include "common/CajaInesperada.h"
#include "ParametrosMontado.h"
#include "config/app/ConfigLinks.h"
#include "config/app/ui/FormDialog.h"
#include "config/app/ui/ConfigLogin.h"
#include "config/app/ui/TFrmConsola.h"
#include "config/languages/Plantillas.h"
#include "config/languages/ui/TFrmLanguages.h"
#include "config/operators/Operadores.h"
#include "config/options/ui/Paginas.h"
#include "config/options/Impresoras.h"
#include "config/tariffs/TarifasEditor.h"
#include "config/operators/ui/TFrmOperadores.h"
#include "config/options/OpcionesPaginas.h"
#include "config/options/ui/TFrmOpciones.h"
#include "common/QtTexts.h"
#include "config/vouchers/Bonos.h"
#include "console/stations/StationModel.h"
#include "common/FakeClock.h"
#include "shared/tariffs/Tarifas.h"
#include "platform/IniFile.h"
#include "platform/MessageBox.h"
#include "platform/ProgramPaths.h"
#include <QFileInfo>
#include <QStyleOptionComboBox>
#include "shared/db/Database.h"
#include "shared/options/AvisoReinicio.h"
#include "shared/options/Options.h"

using namespace orv;
using orvtest::FakeLogin;
using orvtest::ModalAnswer;
using Program = orvtest::ProgramaParametros;

// Runs the configuration program's windows against seeded test databases. Every message box goes
// through the hook installed in initTestCase, so no test ever blocks on one. Each modal window is
// answered by a ModalAnswer armed before the click that opens it.
class TstParametrosWindow : public QObject {
    Q_OBJECT
    QTemporaryDir home_;
    // Every message box request the hook sees, in order. It collects across a whole test function,
    // which is why the tests clear it just before each step whose box count they check.
    orvtest::CajasVistas<MessageBox::Request> boxes_;
private slots:
    void initTestCase()
    {
        QVERIFY(home_.isValid());
        // Prepares the shared temporary home for the program's files. The tests below read and
        // write its config.ini through ProgramPaths.
        orvtest::prepararCarpetaParametros(home_.path(), true);
        // The hook stands in for a user: it records the request and answers Yes to any Yes/No
        // question, so every delete and confirmation goes ahead. Any other box gets Ok.
        MessageBox::setHook([this](const MessageBox::Request &r) {
            boxes_ << r;
            return r.buttons == MessageBox::Buttons::YesNo ? MessageBox::Answer::Yes : MessageBox::Answer::Ok;
        });
    }
    // Runs after each test function and is handed the boxes that test left in boxes_.
    void cleanup() { orvtest::sinCajasSinMirar(boxes_); }
    void cleanupTestCase()
    {
        // Removes the hook and the home set in initTestCase, so nothing from this test case
        // outlives it.
        MessageBox::setHook({});
        ProgramPaths::setHome({});
    }

    // The _data function supplies the rows, and QtTest runs the test body once per row;
    // ORV_TEST_DB_CONTENT builds the database t for the current row.
    void everyLinkOpens_data() { orvtest::addEngineRows(); }
    void everyLinkOpens()
    {
        ORV_TEST_DB_CONTENT(t, orvtest::TestDb::Seeded);
        Program p(t);
        TFrmConsola &frm = *p.frm;
        QVERIFY(p.started);
        // With the default login this link is visible. refusalAndAdminLink checks that an operator
        // without right 31 does not see it.
        QVERIFY(frm.findChild<QCommandLinkButton *>("JvLabel11")->isVisible());
        boxes_.clear();
        for (const ConsolaLink &l : consolaLinks()) {
            // A new ModalAnswer for each link, so seen holds only the windows that this one click
            // opened. It is armed only for links that open a window; the help link shows only a
            // box.
            ModalAnswer answer;
            if (l.target != ConsolaLink::Target::Help)
                answer.arm();
            frm.findChild<QCommandLinkButton *>(l.name)->click();
            if (l.target == ConsolaLink::Target::Help) {
                // No help file here: a clear message, nothing else.
                QCOMPARE(boxes_.size(), 1);
                continue;
            }
            // Exactly one modal window per link. A second window, or none, would make the count
            // differ from 1.
            QCOMPARE(answer.seen.size(), 1);
            if (l.target == ConsolaLink::Target::Operators) {
                QCOMPARE(answer.seen.first(), QStringLiteral("FrmOperadores"));
                continue;
            }
            QCOMPARE(answer.seen.first(), QStringLiteral("FrmOpciones"));
            // The options window must open on the page the link names. The stacked widget's index
            // equals the page's enum value, and the tree holds as many top-level items as the link
            // lists keys.
            QCOMPARE(frm.opciones()->pagina(), l.page);
            QCOMPARE(frm.opciones()->findChild<QStackedWidget *>("Pages")->currentIndex(), int(l.page));
            QCOMPARE(frm.opciones()->findChild<QTreeWidget *>("JvTreeView")->topLevelItemCount(), l.treeKeys.size());
        }
        // One box in total, the help message, even though every Options link opened a page and
        // loaded it from the database.
        QCOMPARE(boxes_.size(), 1);   // only the help message: no database error on any page
        QVERIFY(!frm.avisoVisible());  // every window was cancelled
    }

    // OK on a page saves it through the window's own controls; the notice follows the link.
    void savePageAndNotice_data() { orvtest::addEngineRows(); }
    void savePageAndNotice()
    {
        ORV_TEST_DB_CONTENT(t, orvtest::TestDb::Seeded);
        // Fixes the default locale before the program starts; QtTexts is then expected to report
        // the Spanish texts.
        QLocale::setDefault(QLocale::c());
        Program p(t);
        TFrmConsola &frm = *p.frm;
        QVERIFY(p.started);
        QCOMPARE(orvtest::QtTexts::now(), orvtest::QtTexts::spanish());

        // Accounts: no notice.
        ModalAnswer a;
        // Types into the Accounts page and saves it with the page's own OK button, as a user
        // would.
        a.action = [](QWidget *w) {
            w->findChild<QLineEdit *>("pass_ini")->setText("clave");
            w->findChild<QComboBox *>("op2_2")->setCurrentIndex(2);
            w->findChild<QPushButton *>("btnOK")->click();
        };
        a.arm();
        frm.findChild<QCommandLinkButton *>("JvLabel2")->click();
        // The password is stored in upper case and may be padded, so it is compared trimmed:
        // typing "clave" gives "CLAVE".
        QCOMPARE(loadOptions(t.db()).pass_ini.trimmed(), QStringLiteral("CLAVE"));
        QCOMPARE(loadOptions(t.db()).op2_2, 2);
        QVERIFY(!frm.avisoVisible());

        // General options: a ping, the second language; the notice shows.
        boxes_.clear();
        // ping 30 and PTIdioma index 1 are chosen, then the page is saved.
        ModalAnswer g;
        g.action = [](QWidget *w) {
            w->findChild<QComboBox *>("cmb_ping")->setCurrentText("30");
            w->findChild<QComboBox *>("PTIdioma")->setCurrentIndex(1);
            w->findChild<QPushButton *>("btnOK")->click();
        };
        g.arm();
        frm.findChild<QCommandLinkButton *>("JvLabel1")->click();
        QCOMPARE(boxes_.size(), 0);
        QCOMPARE(loadOptions(t.db()).ping, 30);
        // The combo's index is stored as idioma, while config.ini and the translator use the
        // language number, which is one more. Index 1 gives idioma 1 but Language 2. The switch
        // back below uses index 0 and gets language 1.
        QCOMPARE(loadOptions(t.db()).idioma, 1);
        QCOMPARE(IniFile(ProgramPaths::configIni()).readInt("Language", "Language"), 2);
        QCOMPARE(frm.lenguaje().language(), 2);
        // Qt's own buttons, dates and money switch with it.
        QCOMPARE(orvtest::QtTexts::now(), orvtest::QtTexts::english());
        // A language change is the one saved change here that raises the restart notice. The
        // Accounts save above left it hidden.
        QVERIFY(frm.avisoVisible());
        // A console already running learns of it through config.ini.
        QVERIFY(AvisoReinicio(ProgramPaths::configIni()).marcado().isValid());
        // The general page in English: the status pictures' labels and the design button too.
        ModalAnswer en;
        QStringList textos;
        // Opens the general page again after the switch. It reads the status labels and the design
        // button in their new language and rejects the window, so nothing is saved.
        en.action = [&textos](QWidget *w) {
            if (qEnvironmentVariableIsSet("ORV_SCREENSHOT_DIR"))
                w->grab().save(qEnvironmentVariable("ORV_SCREENSHOT_DIR") + "/parametros-general-en.png");
            for (const char *n : {"LblDesactivado", "LblAdministrador", "LblLibre", "LblOcupado", "LblDetenido", "LblUsoLibre"})
                textos << w->findChild<QLabel *>(n)->text();
            textos << w->findChild<QPushButton *>("BtnSesion")->text();
            qobject_cast<QDialog *>(w)->reject();
        };
        en.arm();
        frm.findChild<QCommandLinkButton *>("JvLabel1")->click();
        // The ampersand in "&Design" is the button's keyboard mnemonic, part of its text.
        QCOMPARE(textos, (QStringList{"Deactivated", "Administrator", "Free", "In use", "Stopped", "Free use", "&Design"}));

        // Back to Spanish for the other tests.
        ModalAnswer back;
        // Restores Spanish through the page itself, so the translator, config.ini and Qt's own
        // texts all switch back together.
        back.action = [](QWidget *w) {
            w->findChild<QComboBox *>("PTIdioma")->setCurrentIndex(0);
            w->findChild<QPushButton *>("btnOK")->click();
        };
        back.arm();
        frm.findChild<QCommandLinkButton *>("JvLabel1")->click();
        QCOMPARE(frm.lenguaje().language(), 1);
        QCOMPARE(orvtest::QtTexts::now(), orvtest::QtTexts::spanish());
    }

    // OK on every page without a change leaves the stored row exactly as it was, also the values
    // no list offers (a new venue's "nothing expires" among them), each shown as itself; one
    // change writes that change alone.
    void okWithoutChange_data() { orvtest::addEngineRows(); }
    void okWithoutChange()
    {
        ORV_TEST_DB_CONTENT(t, orvtest::TestDb::Seeded);
        // A fixed tariff "Normal" and a time voucher give the tariff and voucher lists something
        // to offer. "Borrada", stored below, is not among the tariffs.
        QVERIFY(!TarifasEditor(t.db()).nuevaFija("Normal", Money::fromUnits(2), Money()));
        QVERIFY(!BonosEditor(t.db()).guardar(ListaBonos::Tiempo, true, {"B1", "Una hora", Money::fromUnits(3), 60, 0}));
        Opciones o = loadOptions(t.db());
        QCOMPARE(o.cad_cue, 2);   // as a new venue ships
        // Each value set here is one that no list item offers, or a flag or text that must come
        // back untouched. Together they check that opening a page and pressing OK writes back
        // exactly what was loaded.
        o.ping = 12;
        o.alarmacredito = Money::fromRaw(12345);
        o.alarmaprepago = 30;
        o.op4_1 = 1;
        o.ini_tarifa_2 = "Borrada";
        o.op2_5 = 7;
        o.ini_time_act = true;
        o.ini_time = "GONE";
        o.cmb_1 = 5;
        o.cad_cod = 3;
        o.ini_level_cod = 9;
        o.cambiotarifa = 4;
        // A carriage-return line break and trailing blanks, which must also survive the round trip
        // byte for byte.
        o.TXTCIBER_INI = "Hola\r\nAdiós  ";
        saveOptions(t.db(), o);
        const Opciones before = loadOptions(t.db());
        // Removes the printer ini file, so that its absence after the loop shows that no page
        // wrote it.
        QFile::remove(printerIniPath());
        Program p(t);
        QVERIFY(p.started);
        QStringList shown;
        QStringList cortados;
        // Returns a combo's current text and, when the combo is visible, records it if the text is
        // wider than the combo's edit field. A label such as "Valor guardado: 7" is checked for
        // clipping this way.
        auto text = [&cortados](QWidget *w, const char *name) {
            // A stored value no item offers is shown whole in its box.
            QComboBox *c = w->findChild<QComboBox *>(name);
            QStyleOptionComboBox o;
            o.initFrom(c);
            // The edit field's rect comes from the combo's style, not from the widget width,
            // because the arrow button takes part of the width.
            const QRect campo = c->style()->subControlRect(QStyle::CC_ComboBox, &o, QStyle::SC_ComboBoxEditField, c);
            if (c->isVisible() && campo.width() < c->fontMetrics().horizontalAdvance(c->currentText()))
                cortados << QString::fromLatin1(name) + QStringLiteral(" '") + c->currentText() + u'\'';
            return c->currentText();
        };
        for (const ConsolaLink &l : consolaLinks()) {
            if (l.target != ConsolaLink::Target::Options)
                continue;
            ModalAnswer a;
            // Captured by reference, so l is the current link of this iteration. The action runs
            // while the click below is still inside the modal's event loop.
            a.action = [&](QWidget *w) {
                if (l.page == OpcionesPagina::Generales)
                    shown << text(w, "cmb_ping") << w->findChild<QLineEdit *>("MinimoCredito")->text() << text(w, "ini_tarifa_2");
                if (l.page == OpcionesPagina::Cuentas)
                    shown << text(w, "cad_cue") << text(w, "op2_5") << text(w, "cmb_ini_time") << text(w, "cmb_1");
                if (l.page == OpcionesPagina::Codigos)
                    shown << text(w, "cad_cod") << text(w, "ini_level_cod");
                if (l.page == OpcionesPagina::Tarifas)
                    shown << text(w, "cmbopciones");
                QTest::mouseClick(w->findChild<QPushButton *>("btnOK"), Qt::LeftButton);
            };
            a.arm();
            QTest::mouseClick(p.frm->findChild<QCommandLinkButton *>(l.name), Qt::LeftButton);
            QCOMPARE(a.seen, QStringList{"FrmOpciones"});
            // Whole-row comparison after each page's OK, with the link name as the failure
            // message, so a failure names the page that changed something.
            QVERIFY2(loadOptions(t.db()) == before, qPrintable(l.name));
        }
        QVERIFY(!QFile::exists(printerIniPath()));   // the ticket page's codes were not touched either
        QVERIFY2(cortados.isEmpty(), qPrintable(cortados.join(u',')));
        // The values each page showed, in link order. ping 12 shows as "12". alarmacredito raw
        // 12345 shows as 1.2345 in the current locale. A missing tariff shows by name. cad_cue 2
        // and cad_cod 3 show "Nunca caducan". Unlisted numbers show as "Valor guardado: n". The
        // missing time name shows with "(no existe)".
        QCOMPARE(shown, (QStringList{"12", QLocale().toString(1.2345, 'f', 4), "Borrada", "Nunca caducan", "Valor guardado: 7",
                                     "GONE (no existe)", "Valor guardado: 5", "Nunca caducan", "Valor guardado: 9",
                                     "Valor guardado: 4"}));

        // One change, chosen with the keyboard: that column alone is written.
        ModalAnswer one;
        one.action = [](QWidget *w) {
            auto *cad = w->findChild<QComboBox *>("cad_cue");
            cad->setFocus();
            // From stored 2, shown as "Nunca caducan", one step up reaches "La última visita",
            // stored as 1.
            QTest::keyClick(cad, Qt::Key_Up);   // "La última visita"
            QTest::mouseClick(w->findChild<QPushButton *>("btnOK"), Qt::LeftButton);
        };
        one.arm();
        QTest::mouseClick(p.frm->findChild<QCommandLinkButton *>("JvLabel2"), Qt::LeftButton);
        // Starts from the row as it was before the loop, so any other column that the save touched
        // would make the comparison fail.
        Opciones expected = before;
        expected.cad_cue = 1;
        QCOMPARE(loadOptions(t.db()), expected);
    }

    // The prepaid low-time alarm is typed in seconds, as its label says and the console reads it.
    void prepaidAlarmInSeconds_data() { orvtest::addEngineRows(); }
    void prepaidAlarmInSeconds()
    {
        ORV_TEST_DB_CONTENT(t, orvtest::TestDb::Seeded);
        QString etiqueta;
        {
            Program p(t);
            QVERIFY(p.started);
            ModalAnswer a;
            a.action = [&etiqueta](QWidget *w) {
                etiqueta = w->findChild<QLabel *>("LblMinimoTiempo")->text();
                auto *e = w->findChild<QLineEdit *>("MinimoTiempo");
                // Selecting all first makes the typed "5" replace the field's current value
                // instead of being appended to it.
                e->selectAll();
                QTest::keyClicks(e, "5");
                QTest::mouseClick(w->findChild<QPushButton *>("btnOK"), Qt::LeftButton);
            };
            a.arm();
            QTest::mouseClick(p.frm->findChild<QCommandLinkButton *>("JvLabel1"), Qt::LeftButton);
        }
        QVERIFY2(etiqueta.contains(QStringLiteral("segundos")), qPrintable(etiqueta));
        QCOMPARE(loadOptions(t.db()).alarmaprepago, 5);
        // The console's station model on that database: a prepaid session of 10 seconds.
        FakeClock clock;
        // A fake clock drives both the tariff cache and the model, so each tick below is exactly
        // one second of model time.
        TarifasCache tarifas(&t.db(), &clock);
        StationModel model([&t] { return &t.db(); }, tarifas, &clock);
        model.CrearLista();
        // The model reads the options after the save above, so alarmaprepago is 5 here.
        model.LeerOpciones();
        TTareaCliente *s = orvtest::altaPuesto(model, 1);
        s->Estado = StationState::Prepago;
        s->SegPrepago = 10;
        s->CostePrepago = Money::fromUnits(1);
        s->TipoTarifa = QStringLiteral("0");
        s->Ticket = QStringLiteral("7");
        // Each step advances the clock by 1000 ms and then runs one pass of the model's station
        // timer.
        auto tick = [&](int n) {
            for (int i = 0; i < n; ++i) {
                clock.advanceMs(1000);
                model.TimerPuestosTimer();
            }
        };
        tick(1);   // the countdown starts
        tick(4);
        // The first tick only starts the countdown. The next four take 4 s off the 10 s, leaving
        // 6000 ms, which is above the 5 s alarm.
        QCOMPARE(s->Tiempo, 6000);
        QVERIFY(!s->Alarma);
        // Two more ticks leave 4000 ms. The check falls below 5 s without landing on 5 s itself,
        // so it holds whether or not exactly 5 s raises the alarm.
        tick(2);   // 4 seconds left: under the 5 seconds typed
        QVERIFY(s->Alarma);
    }

    // With no printer installed, both printer boxes take a typed device or file path, save it
    // and show it again; "(ninguna)" stays the way to choose none.
    void printerBoxes()
    {
        // Not data-driven: this test and the ones built the same way run on SQLite only.
        orvtest::TestDb t(DbEngine::SQLite, orvtest::TestDb::Seeded);
        Program p(t);
        QVERIFY(p.started);
        // Points CUPS at a path that does not exist in the test home, so the printer lists come up
        // empty.
        qputenv("CUPS_SERVER", QFile::encodeName(home_.filePath("no-spooler")));   // no printer installed
        const QString tickets = home_.filePath("tickets.txt");
        // The ticket printer box is on the JvLabel7 page, and the season-ticket box on the general
        // page.
        for (auto [link, box] : {std::pair{"JvLabel7", "cbPrinters"}, std::pair{"JvLabel1", "cbPrinters_1"}}) {
            ModalAnswer a;
            a.action = [&tickets, box = QString::fromLatin1(box)](QWidget *w) {
                auto *c = w->findChild<QComboBox *>(box);
                QVERIFY(c->isEditable());
                QCOMPARE(c->currentText(), QStringLiteral("(ninguna)"));
                c->setFocus();
                c->lineEdit()->selectAll();
                // The ticket box gets the path of a file in the test home, and the other box gets
                // a device path. Both are typed into the edit line, not picked from a list.
                QTest::keyClicks(c->lineEdit(), box == "cbPrinters" ? tickets : QStringLiteral("/dev/usb/lp0"));
                w->findChild<QPushButton *>("btnOK")->click();
            };
            a.arm();
            p.frm->findChild<QCommandLinkButton *>(link)->click();
        }
        QCOMPARE(loadOptions(t.db()).impresoratick.trimmed(), tickets);
        QCOMPARE(loadOptions(t.db()).impresora_season_tick.trimmed(), QStringLiteral("/dev/usb/lp0"));
        QString shown;
        ModalAnswer again;
        again.action = [&shown](QWidget *w) {
            auto *c = w->findChild<QComboBox *>("cbPrinters");
            shown = c->currentText();
            // Index 0 is "(ninguna)", which the box showed before any path was typed. Choosing it
            // stores NoPrinter.
            c->setCurrentIndex(0);   // back to none
            w->findChild<QPushButton *>("btnOK")->click();
        };
        again.arm();
        p.frm->findChild<QCommandLinkButton *>("JvLabel7")->click();
        QCOMPARE(shown, tickets);
        QCOMPARE(loadOptions(t.db()).impresoratick.trimmed(), NoPrinter);
    }

    // A printer to watch typed by name (none installed here); the ticket choice is not offered.
    void monitoredPrinterTyped()
    {
        orvtest::TestDb t(DbEngine::SQLite, orvtest::TestDb::Seeded);
        // One article, so that DBArticulos has an item at index 0 for the dialog to pick.
        t.db().exec("INSERT INTO articulos (codigo, articulo, precio) VALUES ('FOT', 'Fotocopia', 1000)");
        Program p(t);
        QVERIFY(p.started);
        qputenv("CUPS_SERVER", QFile::encodeName(home_.filePath("no-spooler")));   // no printer installed
        ModalAnswer page;
        page.action = [](QWidget *w) {
            // Declared inside the page's action. It is armed before AddPrinter is clicked, so it
            // answers the printer dialog opened from within the options window.
            ModalAnswer dlg;
            dlg.action = [](QWidget *d) {
                // Only Cmb_Gen_Tick being hidden is checked.
                QVERIFY(d->findChild<QComboBox *>("Cmb_Gen_Tick")->isHidden());
                // The article stands under the explanation of what it is for.
                auto *grupo = d->findChild<QGroupBox *>("GrupoAnonimos");
                QVERIFY(grupo && grupo->isVisible());
                QCOMPARE(grupo->title(), QStringLiteral(" Usuarios anónimos "));
                QVERIFY(grupo->isAncestorOf(d->findChild<QComboBox *>("DBArticulos")));
                QVERIFY(d->findChild<QLabel *>("GrupoAnonimosTexto")->text().startsWith(QStringLiteral("Para poder contabilizar")));
                if (qEnvironmentVariableIsSet("ORV_SCREENSHOT_DIR"))
                    d->grab().save(qEnvironmentVariable("ORV_SCREENSHOT_DIR") + QStringLiteral("/impresora-vigilada.png"));
                auto *c = d->findChild<QComboBox *>("cbPrinters");
                QVERIFY(c->isEditable());
                c->setFocus();
                QTest::keyClicks(c->lineEdit(), QStringLiteral("Laser-Sala"));
                d->findChild<QComboBox *>("DBArticulos")->setCurrentIndex(0);
                d->findChild<QPushButton *>("BtnOK")->click();
            };
            dlg.arm();
            w->findChild<QPushButton *>("AddPrinter")->click();
            // The options window is cancelled, but the printer row was already written when the
            // inner dialog's OK was pressed.
            static_cast<QDialog *>(w)->reject();
        };
        page.arm();
        p.frm->findChild<QCommandLinkButton *>("JvLabel9")->click();
        QCOMPARE(t.db().scalar("SELECT Nom FROM impresoras").toString(), QStringLiteral("Laser-Sala"));
    }

    // The small dialogs open wide enough for their titles in both languages.
    void smallDialogsFitTitles()
    {
        // Runs in both languages, 1 and 2, because the same titles translate to texts of different
        // widths.
        for (int language : {1, 2}) {
            FormDialog f(QStringLiteral("FrmNImp"), QStringLiteral("Monitorizar impresora"), language);
            f.addCombo(QStringLiteral("Cmb"), QStringLiteral("Impresora :"), {});
            f.finish();
            f.show();
            TFrmEsquemas e({}, language);
            e.show();
            for (QWidget *w : {static_cast<QWidget *>(&f), static_cast<QWidget *>(&e)}) {
                const int titulo = w->fontMetrics().horizontalAdvance(w->windowTitle());
                // The minimum is 380 px, or the title width plus 160 px when that is larger. A
                // title 300 px wide needs a window at least 460 px wide.
                QVERIFY2(w->width() >= std::max(380, titulo + 160), qPrintable(w->windowTitle()));
                if (qEnvironmentVariableIsSet("ORV_SCREENSHOT_DIR"))
                    w->grab().save(qEnvironmentVariable("ORV_SCREENSHOT_DIR") + QStringLiteral("/%1-%2.png").arg(w->objectName()).arg(language));
            }
        }
    }

    void refusalAndAdminLink_data() { orvtest::addEngineRows(); }
    void refusalAndAdminLink()
    {
        ORV_TEST_DB_CONTENT(t, orvtest::TestDb::Seeded);
        // All rights are granted except the one cleared below, so only that right decides the
        // outcome.
        Derechos67 d(NumDerechos, true);
        d[31] = false;   // CONFOP
        OperadoresRepo(t.db()).guardar(true, "ANA", "", "", d);
        FakeLogin login;
        // The fake login connects to the test database as ANA, in place of the real login dialog.
        login.db = t.connect();
        login.name = "ANA";
        TFrmConsola frm(login);
        frm.show();
        QVERIFY(frm.iniciar());
        QVERIFY(!frm.findChild<QCommandLinkButton *>("JvLabel11")->isVisible());
        boxes_.clear();
        frm.findChild<QCommandLinkButton *>("JvLabel1")->click();   // refused: no window, one box
        QCOMPARE(boxes_.size(), 1);
        // The refusal text starts with the operator's name and a blank line.
        QCOMPARE(boxes_.first().text.left(6), QStringLiteral("ANA:\n\n"));
        QCOMPARE(boxes_.first().icon, MessageBox::Icon::Warning);
        // No modal widget is left open: the refusal opened no window.
        QVERIFY(!QApplication::activeModalWidget());
    }

    // The two designers open from their pages on the console's templates, offering the names the
    // console fills; the summary's names are those the print monitor fills.
    void designers()
    {
        orvtest::TestDb t(DbEngine::SQLite, orvtest::TestDb::Seeded);
        Program p(t);
        TFrmConsola &frm = *p.frm;
        QVERIFY(p.started);
        // The session card designer is opened from the general page and the summary designer from
        // the JvLabel9 page.
        for (auto [link, button] : {std::pair{"JvLabel1", "BtnSesion"}, std::pair{"JvLabel9", "BtnResumen"}}) {
            ModalAnswer inner;
            ModalAnswer outer;
            outer.action = [&inner, button = QString::fromLatin1(button)](QWidget *w) {
                // The inner answer is armed only once the options window is up, just before the
                // button click. inner.seen then holds only the designer opened from that page.
                inner.arm();
                w->findChild<QPushButton *>(button)->click();
                static_cast<QDialog *>(w)->reject();
            };
            outer.arm();
            frm.findChild<QCommandLinkButton *>(link)->click();
            QCOMPARE(outer.seen, QStringList{"FrmOpciones"});
            QCOMPARE(inner.seen, QStringList{"FrmDesigner"});
        }
        // The summary layout has nine label names, ppDocumento0 among them.
        QCOMPARE(disenoHojaResumen().labelNames.size(), 9);
        QVERIFY(disenoHojaResumen().labelNames.contains("ppDocumento0"));
        QCOMPARE(disenoTarjetaSesion().labelNames.first(), QStringLiteral("ppLogin"));
    }

    // Each grid's double click edits that grid's rows: the variable tariffs' grid opens nothing,
    // the intervals' grid the interval dialog, the bands' grid the band dialog.
    void tariffGrids_data() { orvtest::addEngineRows(); }
    void tariffGrids()
    {
        ORV_TEST_DB_CONTENT(t, orvtest::TestDb::Seeded);
        TarifasEditor ed(t.db());
        // Each editor call returns no error on success. A fixed tariff, a variable tariff with one
        // 30-minute interval, and two bands on day 2 both referring to "Normal".
        QVERIFY(!ed.nuevaFija("Normal", Money::fromUnits(2), Money()));
        QVERIFY(!ed.nuevaVariable("Bono", 30, Money::fromUnits(1)));
        QVERIFY(!ed.nuevaFranja(2, QTime(9, 0), "Normal"));
        QVERIFY(!ed.nuevaFranja(2, QTime(20, 0), "Normal"));
        Translator tr(QStringLiteral("FrmOpciones"));
        PaginaTarifas page(t.db(), tr);
        page.setDia(2);
        page.reload();
        page.show();
        // The bands as the day runs: by start, the one past midnight last.
        QCOMPARE(page.franjas()->grid()->item(0, 0)->text(), QStringLiteral("09:00"));
        QCOMPARE(page.franjas()->grid()->item(0, 1)->text(), QStringLiteral("20:00"));
        QCOMPARE(page.franjas()->grid()->item(1, 0)->text(), QStringLiteral("20:00"));
        QCOMPARE(page.franjas()->grid()->item(1, 1)->text(), QStringLiteral("09:00"));
        // Each grid says what it lists.
        QCOMPARE(page.findChild<QLabel *>("LblIntervalos")->text(), QStringLiteral("Intervalos de esta tarifa (minutos):"));
        QCOMPARE(page.findChild<QLabel *>("LblFranjas")->text(), QStringLiteral("Franjas definidas:"));
        // Selects row 0 and emits the grid's double-click signal directly, as a real double click
        // on the first cell would.
        auto doubleClick = [](PaginaLista *l) {
            l->grid()->selectRow(0);
            emit l->grid()->cellDoubleClicked(0, 0);
        };
        // Closes any modal window after 300 ms. If the variable tariffs' grid did open a dialog,
        // the test would continue instead of hanging, and no ModalAnswer would record it.
        QTimer::singleShot(300, [] {
            if (QApplication::activeModalWidget())
                static_cast<QDialog *>(QApplication::activeModalWidget())->reject();
        });
        doubleClick(page.variables());
        // Waits past the 300 ms timer, so it has fired before the next grids are tried.
        QTest::qWait(400);
        for (auto [list, form] : {std::pair{page.intervalos(), "Frmnintervalo"}, std::pair{page.franjas(), "FrmnFranjas"},
                                  std::pair{page.fijas(), "FrmNTarFija"}}) {
            ModalAnswer a;
            a.arm();
            doubleClick(list);
            QCOMPARE(a.seen, QStringList{QString::fromLatin1(form)});
        }
        // A new interval through the dialog's controls; the grid shows the chain.
        ModalAnswer add;
        add.action = [](QWidget *w) {
            w->findChild<QSpinBox *>("EditMinutos")->setValue(60);
            w->findChild<QLineEdit *>("EditPrecio")->setText("1,75");
            w->findChild<QPushButton *>("BtnOK")->click();
        };
        add.arm();
        // The new interval goes to the tariff selected in the variable tariffs' grid.
        page.variables()->grid()->selectRow(0);
        page.findChild<QPushButton *>("Btn4_6")->click();
        QCOMPARE(page.intervalos()->grid()->rowCount(), 2);
        // The second interval starts where the first ends: 30 minutes after the first one, whose
        // length was 30.
        QCOMPARE(page.intervalos()->grid()->item(1, 0)->text(), QStringLiteral("30"));
        // Typed "1,75" is stored as raw 17500, ten thousand raw units per unit, as
        // Money::fromRaw(12345) shows 1.2345 above.
        QCOMPARE(ed.intervalos(ed.tarifas(1).at(0).id).at(1).precio, Money::fromRaw(17500));
        // A double click changes that interval's price; its end stays as it is.
        bool finFijo = false;
        ModalAnswer mod;
        mod.action = [&](QWidget *w) {
            auto *min = w->findChild<QSpinBox *>("EditMinutos");
            // The minutes field is disabled and still shows 60, so an existing interval's end
            // cannot be changed here.
            finFijo = !min->isEnabled() && min->value() == 60;
            w->findChild<QLineEdit *>("EditPrecio")->setText("2,5");
            w->findChild<QPushButton *>("BtnOK")->click();
        };
        mod.arm();
        page.intervalos()->grid()->selectRow(1);
        emit page.intervalos()->grid()->cellDoubleClicked(1, 0);
        QVERIFY(finFijo);
        const QList<IntervaloRow> cambiados = ed.intervalos(ed.tarifas(1).at(0).id);
        QCOMPARE(cambiados.size(), 2);
        QCOMPARE(cambiados.at(1).fin, 60);
        // "2,5" is stored as raw 25000. The end stays 60.
        QCOMPARE(cambiados.at(1).precio, Money::fromRaw(25000));
        // Letters in the amount cannot be typed; a tariff in use is refused with a box.
        boxes_.clear();
        page.fijas()->grid()->selectRow(0);
        // The fixed tariff "Normal" is the one both bands refer to; deleting it is refused with
        // one box and the count of fixed tariffs stays 1.
        page.findChild<QPushButton *>("Btn4_3")->click();
        QCOMPARE(boxes_.size(), 1);
        QCOMPARE(ed.tarifas(0).size(), 1);
    }

    // The fixed tariff's dialog by the keyboard: it opens with the cursor in its first field it
    // can change (the price when modifying), shows a stored price with all its decimals, and
    // Enter keeps them; a new tariff is typed field by field.
    void fixedTariffByKeys_data() { orvtest::addEngineRows(); }
    void fixedTariffByKeys()
    {
        ORV_TEST_DB_CONTENT(t, orvtest::TestDb::Seeded);
        TarifasEditor ed(t.db());
        // A price of 1.2345 with four decimals checks that the dialog neither rounds it for
        // display nor on saving.
        QVERIFY(!ed.nuevaFija("Normal", Money::fromRaw(12345), Money::fromRaw(5)));
        Translator tr(QStringLiteral("FrmOpciones"));
        PaginaTarifas page(t.db(), tr);
        page.reload();
        page.show();
        QString enfocado, precio;
        ModalAnswer mod;
        mod.action = [&](QWidget *w) {
            QWidget *f = w->focusWidget();
            enfocado = f ? f->objectName() : QString();
            precio = w->findChild<QLineEdit *>("EditPrecio")->text();
            // Return is sent to the focused widget, falling back to the dialog, to press the
            // default button as a user would.
            QTest::keyClick(f ? f : w, Qt::Key_Return);
        };
        mod.arm();
        page.fijas()->grid()->selectRow(0);
        emit page.fijas()->grid()->cellDoubleClicked(0, 0);
        QCOMPARE(mod.seen, QStringList{QStringLiteral("FrmNTarFija")});
        QCOMPARE(enfocado, QStringLiteral("EditPrecio"));
        // The edit text must be the price's full edit form. If it were rounded, Return would save
        // the rounded value, and the cosHora check below would fail.
        QCOMPARE(precio, Money::fromRaw(12345).toEditString());
        QCOMPARE(ed.tarifas(0).at(0).cosHora, Money::fromRaw(12345));
        QCOMPARE(ed.tarifas(0).at(0).cosMin, Money::fromRaw(5));

        ModalAnswer nueva;
        nueva.action = [&](QWidget *w) {
            QWidget *f = w->focusWidget();
            enfocado = f ? f->objectName() : QString();
            QTest::keyClicks(f, QStringLiteral("Noche"));
            QTest::keyClick(f, Qt::Key_Tab);
            // The decimal point is taken from the current locale, so the typed "2.5" or "2,5"
            // parses whichever locale the test runs in. It is stored as raw 25000.
            QTest::keyClicks(w->focusWidget(), QStringLiteral("2") + QLocale().decimalPoint() + QStringLiteral("5"));
            QTest::keyClick(w->focusWidget(), Qt::Key_Return);
        };
        nueva.arm();
        page.findChild<QPushButton *>("Btn4_1")->click();
        // On a new tariff the name field Edit1 gets the cursor first. When modifying, it is the
        // price.
        QCOMPARE(enfocado, QStringLiteral("Edit1"));
        QCOMPARE(ed.tarifas(0).size(), 2);
        QCOMPARE(ed.tarifas(0).at(1).nom, QStringLiteral("Noche"));
        QCOMPARE(ed.tarifas(0).at(1).cosHora, Money::fromRaw(25000));
    }

    // The rules that link the controls of the account page.
    void linkedControls_data() { orvtest::addEngineRows(); }
    void linkedControls()
    {
        ORV_TEST_DB_CONTENT(t, orvtest::TestDb::Seeded);
        Program p(t);
        QVERIFY(p.started);
        TFrmOpciones *o = p.frm->opciones();
        // Prepares the options window on the Accounts page directly, without opening it modally,
        // so the controls can be driven and GuardarPagina called in line.
        o->preparar(*consolaLink("JvLabel2"), "Cuentas");
        auto *op22 = o->findChild<QComboBox *>("op2_2");
        auto *op26 = o->findChild<QCheckBox *>("op2_6");
        // Index 1 first, so the checkbox can be checked. Returning to 0 must then clear it and
        // disable it.
        op22->setCurrentIndex(1);
        op26->setChecked(true);
        op22->setCurrentIndex(0);
        QVERIFY(!op26->isChecked());
        QVERIFY(!op26->isEnabled());
        auto *tiempo = o->findChild<QCheckBox *>("chk_ini_tiempo");
        auto *met = o->findChild<QCheckBox *>("chk_ini_met");
        tiempo->setChecked(true);
        // chk_ini_tiempo and chk_ini_met exclude each other: checking one unchecks the other. The
        // checked one decides whether cmb_ini_time or op2_5 is enabled.
        met->setChecked(true);
        QVERIFY(!tiempo->isChecked());
        QVERIFY(!o->findChild<QComboBox *>("cmb_ini_time")->isEnabled());
        QVERIFY(o->findChild<QComboBox *>("op2_5")->isEnabled());
        tiempo->setChecked(true);
        QVERIFY(!met->isChecked());
        QVERIFY(!o->findChild<QComboBox *>("op2_5")->isEnabled());
        auto *copias = o->findChild<QCheckBox *>("chk_ini_copias");
        auto *pausar = o->findChild<QCheckBox *>("chk_ini_pausar_imp");
        copias->setChecked(true);
        pausar->setChecked(true);
        // Unchecking copias clears and disables pausar, whatever pausar was.
        copias->setChecked(false);
        QVERIFY(!pausar->isChecked());
        QVERIFY(!pausar->isEnabled());
        QVERIFY(o->GuardarPagina());
        // Saving keeps the last state left: time on and met off.
        QVERIFY(loadOptions(t.db()).ini_time_act);
        QVERIFY(!loadOptions(t.db()).ini_met_act);

        o->preparar(*consolaLink("JvLabel1"), "Generales");
        auto *op41 = o->findChild<QComboBox *>("op4_1");
        auto *tar2 = o->findChild<QComboBox *>("ini_tarifa_2");
        op41->setCurrentIndex(0);
        tar2->setCurrentIndex(1);
        // Index 2 of op4_1 resets ini_tarifa_2 to index 0 and disables it, overriding the index 1
        // chosen just before.
        op41->setCurrentIndex(2);
        QCOMPARE(tar2->currentIndex(), 0);
        QVERIFY(!tar2->isEnabled());
        // An alarm that is no amount: refused, nothing written.
        o->findChild<QLineEdit *>("MinimoCredito")->setText("");
        // An empty alarm amount and no ping chosen. The save must refuse with exactly one box and
        // write nothing.
        o->findChild<QComboBox *>("cmb_ping")->setCurrentIndex(-1);
        boxes_.clear();
        const Opciones before = loadOptions(t.db());
        QVERIFY(!o->GuardarPagina());
        QCOMPARE(boxes_.size(), 1);
        QCOMPARE(loadOptions(t.db()), before);
    }

    // The language editor through its buttons: a language added rewrites every language file and
    // config.ini; deleting goes from the end and never removes the last one.
    void languageEditor()
    {
        // A home of its own, with only the two language files copied from the source tree, so that
        // rewriting them does not touch the shared home.
        QTemporaryDir home;
        QDir(home.path()).mkpath("database");
        QDir(home.path()).mkpath("language");
        const QString languages = qEnvironmentVariable("ORV_SOURCE_DIR") + "/resources/language/";
        for (const char *f : {"FrmConsola.sil", "FrmMain.sil"})
            QFile::copy(languages + f, home.path() + "/language/" + f);
        ProgramPaths::setHome(home.path());
        // Starts from two languages, Español with flag 0 and English with flag 1, with language 1
        // current.
        TFrmLanguages dlg({{QStringLiteral("Español"), 0}, {"English", 1}}, 1);
        ModalAnswer add;
        add.action = [](QWidget *w) {
            QCOMPARE(w->objectName(), QStringLiteral("FrmnLanguages"));
            w->findChild<QLineEdit *>("EditNombre")->setText(QStringLiteral("Català"));
            w->findChild<QComboBox *>("PTFlagIco")->setCurrentIndex(12);
            w->findChild<QPushButton *>("BtnOK")->click();
        };
        add.arm();
        dlg.findChild<QPushButton *>("BtnAdd")->click();
        QCOMPARE(dlg.idiomas().size(), 3);
        QCOMPARE(dlg.idiomas().last(), (QPair<QString, int>{QStringLiteral("Català"), 12}));
        // OK on the editor writes every language file and config.ini.
        dlg.findChild<QPushButton *>("BtnOK")->click();
        for (const char *f : {"FrmConsola.sil", "FrmMain.sil"}) {
            Translator t;
            QVERIFY(t.loadFile(home.path() + "/language/" + f));
            QCOMPARE(t.languageNames().size(), 3);
            // Language 3 is the new one. Its texts are empty, so "Atencion" falls back to the
            // Spanish text.
            t.setLanguage(3);
            QCOMPARE(t.str("Atencion"), QStringLiteral("Atención"));   // an empty new text falls back
        }
        QCOMPARE(IniFile(ProgramPaths::configIni()).keyNames("Languages").size(), 3);

        TFrmLanguages del(dlg.idiomas(), 1);
        boxes_.clear();
        // Three presses delete from the end. The hook confirms the first two questions, and the
        // third press is refused because one language must remain.
        for (int i = 0; i < 3; ++i)
            del.findChild<QPushButton *>("BtnDel")->click();   // confirmed by the hook
        QCOMPARE(del.idiomas().size(), 1);
        QCOMPARE(del.idiomas().first().first, QStringLiteral("Español"));
        QCOMPARE(boxes_.size(), 3);   // two questions and the refusal of the last
        // Restores the shared home, which the later tests use.
        ProgramPaths::setHome(home_.path());
    }

    // A built-in flag chosen for a language in the editor, opened from the general page of the
    // program: config.ini stores its number and the language list shows its picture, also after
    // the program starts again.
    void languageFlag()
    {
        orvtest::TestDb t(DbEngine::SQLite, orvtest::TestDb::Seeded);
        const FlagsImageList flags = FlagsImageList::delPrograma();
        // The list position of the "Reino Unido" flag. It must be above 1, so it differs from the
        // flags 0 and 1 that the two languages already had.
        const int gb = int(flags.nombres().indexOf(QStringLiteral("Reino Unido")));
        QVERIFY(gb > 1);
        const QImage picture = flags.imagen(gb);
        // Turns an item's 16×16 icon into ARGB32, so two pictures compare pixel by pixel whatever
        // format each was made in.
        auto shown = [](QComboBox *c, int i) { return c->itemIcon(i).pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32); };
        // What the windows showed is checked once they are closed (a failed check inside a modal
        // window would leave it open).
        QString offered;
        int data = -1;
        QImage spanish, english;
        {
            Program p(t);
            QVERIFY(p.started);
            // Three nested answers: the options window arms the language editor, and the editor
            // arms the name dialog, each one just before the click that opens the next.
            ModalAnswer opciones, editor, nombre;
            nombre.action = [gb, &offered](QWidget *w) {
                auto *combo = w->findChild<QComboBox *>("PTFlagIco");
                offered = combo->itemText(gb);
                combo->setCurrentIndex(gb);
                w->findChild<QPushButton *>("BtnOK")->click();
            };
            editor.action = [&nombre](QWidget *w) {
                auto *list = w->findChild<QTreeWidget *>("PTListView");
                // Item 1 is English. BtnMod opens its name dialog, and BtnOK then saves the
                // editor.
                list->setCurrentItem(list->topLevelItem(1));
                nombre.arm();
                w->findChild<QPushButton *>("BtnMod")->click();
                w->findChild<QPushButton *>("BtnOK")->click();
            };
            opciones.action = [&](QWidget *w) {
                auto *pt = w->findChild<QComboBox *>("PTIdioma");
                spanish = shown(pt, 0);
                editor.arm();
                w->findChild<QPushButton *>("BtnLanguages")->click();
                // Read after the editor has closed, so PTIdioma has already been refilled with the
                // new flag number and picture.
                data = pt->itemData(1).toInt();
                english = shown(pt, 1);
                static_cast<QDialog *>(w)->reject();
            };
            opciones.arm();
            p.frm->findChild<QCommandLinkButton *>("JvLabel1")->click();
            QCOMPARE(nombre.seen, QStringList{"FrmnLanguages"});
        }
        QCOMPARE(offered, QStringLiteral("Reino Unido"));
        QCOMPARE(spanish, flags.imagen(0).convertToFormat(QImage::Format_ARGB32));   // Español=0
        QCOMPARE(data, gb);
        QCOMPARE(english, picture.convertToFormat(QImage::Format_ARGB32));
        // config.ini stores the flag's number under the language's name. The -1 default would show
        // up if the key were missing.
        QCOMPARE(IniFile(ProgramPaths::configIni()).readInt("Languages", "English", -1), gb);

        // A second program on the same database and config.ini, which must read the flag back from
        // config.ini.
        Program again(t);
        QVERIFY(again.started);
        ModalAnswer reopened;
        QString caption;
        english = {};
        reopened.action = [&](QWidget *w) {
            auto *pt = w->findChild<QComboBox *>("PTIdioma");
            caption = pt->itemText(1);
            english = shown(pt, 1);
            static_cast<QDialog *>(w)->reject();
        };
        reopened.arm();
        again.frm->findChild<QCommandLinkButton *>("JvLabel1")->click();
        QCOMPARE(reopened.seen, QStringList{"FrmOpciones"});
        QCOMPARE(caption, QStringLiteral("English"));
        QCOMPARE(english, picture.convertToFormat(QImage::Format_ARGB32));
        // Leaves English at flag 1 for the tests that run after this one.
        IniFile(ProgramPaths::configIni()).writeInt("Languages", "English", 1);
    }

    void loginCancelled()
    {
        FakeLogin login;
        // The fake login reports a cancelled login.
        login.ok = false;
        TFrmConsola frm(login);
        QVERIFY(!frm.iniciar());
        // No options window is created when the login is cancelled.
        QVERIFY(!frm.opciones());
    }

    void operatorsWindow_data() { orvtest::addEngineRows(); }
    void operatorsWindow()
    {
        ORV_TEST_DB_CONTENT(t, orvtest::TestDb::Seeded);
        OperadoresRepo repo(t.db());
        // The administrator is stored with no rights at all. The window must still show every
        // right checked and must not allow deleting it.
        repo.guardar(true, AdminName, "", "", Derechos67(NumDerechos, false));
        TFrmOperadores w(t.db(), 1);
        w.show();
        QCOMPARE(w.seleccionado(), AdminName);
        QCOMPARE(w.marcados(), Derechos67(NumDerechos, true));   // ADMIN shows every right
        QVERIFY(!w.findChild<QToolButton *>("ToolTrash")->isEnabled());
        // A name of blanks typed: refused with a box, still editing, nothing stored.
        const int operadores = t.db().scalar("SELECT COUNT(*) FROM operadores").toInt();
        w.findChild<QToolButton *>("ToolAdd")->click();
        QTest::keyClicks(w.findChild<QLineEdit *>("EditLogin"), "   ");
        boxes_.clear();
        w.findChild<QToolButton *>("ToolSave")->click();
        QCOMPARE(boxes_.size(), 1);
        QCOMPARE(w.modo(), TFrmOperadores::Modo::Nuevo);
        QCOMPARE(t.db().scalar("SELECT COUNT(*) FROM operadores").toInt(), operadores);
        w.findChild<QToolButton *>("ToolCancel")->click();
        // A new operator through the link below the list; a name with a quote.
        auto *crear = w.findChild<QPushButton *>("JvLabel11");
        QCOMPARE(crear->text(), QStringLiteral("Crear un nuevo operador"));
        QTest::mouseClick(crear, Qt::LeftButton);
        QCOMPARE(w.modo(), TFrmOperadores::Modo::Nuevo);
        // Quotes in both name and password, which must be stored and selected back unchanged.
        w.findChild<QLineEdit *>("EditLogin")->setText("O'Neil");
        w.findChild<QLineEdit *>("EditPass")->setText("x'1");
        w.findChild<QLineEdit *>("EditPass_1")->setText("x'1");
        w.findChild<QPushButton *>("BtnAll1")->click();
        w.findChild<QToolButton *>("ToolSave")->click();
        QCOMPARE(w.modo(), TFrmOperadores::Modo::Ver);
        QCOMPARE(w.seleccionado(), QStringLiteral("O'Neil"));
        Derechos67 expected(NumDerechos, false);
        // BtnAll1 checks rights 30 to 40, eleven of them, and only those.
        for (int i = 30; i < 41; ++i)
            expected[i] = true;
        QCOMPARE(w.marcados(), expected);
        // Passwords that differ: refused, still editing.
        boxes_.clear();
        w.findChild<QToolButton *>("ToolMod")->click();
        // Only the confirmation is changed, so the two passwords differ and the save is refused.
        w.findChild<QLineEdit *>("EditPass_1")->setText("other");
        w.findChild<QToolButton *>("ToolSave")->click();
        QCOMPARE(boxes_.size(), 1);
        QCOMPARE(w.modo(), TFrmOperadores::Modo::Modificar);
        w.findChild<QToolButton *>("ToolCancel")->click();
        // Delete (confirmed by the hook): the first operator is selected again.
        w.findChild<QToolButton *>("ToolTrash")->click();
        // The hook answers Yes to this question, so the operator is deleted and the selection
        // falls back to the administrator.
        QCOMPARE(boxes_.last().text, QStringLiteral("¿Desea eliminar el operador O'Neil ?"));
        QCOMPARE(boxes_.last().buttons, MessageBox::Buttons::YesNo);
        QCOMPARE(w.seleccionado(), AdminName);
        QVERIFY(!repo.existe("O'Neil"));
    }

    // Pictures of the main window and of two pages, to look at (ORV_SCREENSHOT_DIR, else /tmp).
    void pictures()
    {
        orvtest::TestDb t(DbEngine::SQLite, orvtest::TestDb::Seeded);
        // One fixed tariff added directly, so the pages pictured show a row.
        t.db().exec("INSERT INTO tarifas (NOM, COS_HORA, COS_MIN, TIPO) VALUES ('Normal', 20000, 5000, 0)");
        Program p(t);
        TFrmConsola &frm = *p.frm;
        QVERIFY(p.started);
        // Pictures go to ORV_SCREENSHOT_DIR when it is set, otherwise to /tmp. Saving the main
        // window's picture must succeed.
        const QString dir = qEnvironmentVariable("ORV_SCREENSHOT_DIR", QStringLiteral("/tmp"));
        QVERIFY(QDir().mkpath(dir));
        QVERIFY(frm.grab().save(dir + "/parametros-main.png"));
        for (const char *link : {"JvLabel1", "JvLabel4", "JvLabel7"}) {
            ModalAnswer a;
            // Each page is pictured and then rejected, so nothing is saved.
            a.action = [dir, link](QWidget *w) {
                w->grab().save(dir + "/parametros-" + link + ".png");
                static_cast<QDialog *>(w)->reject();
            };
            a.arm();
            frm.findChild<QCommandLinkButton *>(link)->click();
            QCOMPARE(a.seen.size(), 1);
        }
        TFrmOperadores ops(t.db(), 1);
        ops.show();
        QVERIFY(ops.grab().save(dir + "/parametros-operadores.png"));
    }
};

QTEST_MAIN(TstParametrosWindow)
#include "tst_parametros_window.moc"
