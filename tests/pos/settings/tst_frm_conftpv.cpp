// The settings window through its controls, opened from the sale window's settings button: the
// header over the pages, the next ticket number, the codes of printer.ini, the receipt header;
// Cancel changes nothing.
#include <QtTest>
#include <QDir>
#include <QListWidget>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QTableWidget>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include "../sale/PosFixture.h"
#include "common/TestDb.h"
#include "platform/IniFile.h"
#include "platform/MessageBox.h"
#include "platform/RawPrinter.h"
#include "platform/ProgramPaths.h"
#include "platform/Translator.h"
#include "pos/sale/ui/TFrmTPV.h"
#include "pos/settings/ui/TFrmconftpv.h"
#include "shared/db/Database.h"
#include "shared/options/Options.h"
#include "shared/tickets/TicketService.h"

using namespace orv;

using postest::alAparecer;
using postest::hijo;

// cleanup clears the home folder that each test points at its temporary directory, so no later
// test sees it.
class TstFrmConfTPV : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { ProgramPaths::setHome({}); }
    void desdeLaVentana();
    void tasaRepetida_data() { orvtest::addEngineRows(); }
    void tasaRepetida();
};

void TstFrmConfTPV::desdeLaVentana()
{
    QStringList mensajes;
    // Every message box is answered Ok at once and its text kept, so no box blocks the test and
    // the refusal text can be checked later.
    MessageBox::setHook([&](const MessageBox::Request &r) {
        mensajes << r.text;
        return MessageBox::Answer::Ok;
    });
    orvtest::TestDb t(DbEngine::SQLite, orvtest::TestDb::Seeded);
    postest::catalogo(t.db());
    // The counter at 120 makes the dialog open with 120 as the last ticket and 121 as the next.
    t.db().exec("UPDATE contador SET num_ticket = 120");
    // The programs' folder of this test: the sale window's printer.ini is its database/printer.ini.
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("database"));
    ProgramPaths::setHome(dir.path());
    const QString ini = dir.filePath(QStringLiteral("database/printer.ini"));
    std::shared_ptr<Database> db(t.connect().release());
    ConexionTPV c;
    c.login = [](bool) { return true; };
    QString operador = QStringLiteral("ADMIN");
    // The lambda reads operador by reference, so changing the variable later changes the operator
    // the sale window sees on the next click.
    c.operador = [&] { return operador; };
    c.database = [db] { return db; };
    TFrmTPV frm(c);
    QSignalSpy spy(&frm, &TFrmTPV::startFinished);
    frm.show();
    QVERIFY(spy.wait(5000));
    auto *opciones = frm.findChild<QToolButton *>(QStringLiteral("Btn_opciones"));

    // Cancel: nothing written. The header over the pages names the page shown.
    alAparecer([](QWidget *d) {
        auto *paginas = hijo<QListWidget>(d, "TreeView1");
        QCOMPARE(hijo<QLabel>(d, "JvHeaderPanel")->text(), paginas->item(0)->text());
        QVERIFY(hijo<QLabel>(d, "JvHeaderPanel")->isVisible());
        // Clicking the centre of the second page's entry must move the header to that page's name;
        // the click after it returns to the first page.
        QTest::mouseClick(paginas->viewport(), Qt::LeftButton, {}, paginas->visualItemRect(paginas->item(1)).center());
        QCOMPARE(hijo<QLabel>(d, "JvHeaderPanel")->text(), paginas->item(1)->text());
        QVERIFY(paginas->item(0)->text() != paginas->item(1)->text());
        QTest::mouseClick(paginas->viewport(), Qt::LeftButton, {}, paginas->visualItemRect(paginas->item(0)).center());
        if (qEnvironmentVariableIsSet("ORV_SCREENSHOT_DIR"))
            d->grab().save(qEnvironmentVariable("ORV_SCREENSHOT_DIR") + QStringLiteral("/conftpv-es.png"));
        // A next number of 500 is typed and then cancelled: the counter must stay at 120 and
        // printer.ini must still not exist.
        hijo<QSpinBox>(d, "SpinEdit2")->setValue(500);
        hijo<QPushButton>(d, "btnCancelar")->click();
    });
    opciones->click();
    QCOMPARE(TicketService(t.db()).UltimoNumTicket(), 120);
    QVERIFY(!QFile::exists(ini));

    alAparecer([](QWidget *d) {
        // SpinEdit1 shows the last ticket issued, SpinEdit2 the next one.
        QCOMPARE(hijo<QSpinBox>(d, "SpinEdit1")->value(), 120);
        QCOMPARE(hijo<QSpinBox>(d, "SpinEdit2")->value(), 121);
        QVERIFY(hijo<QRadioButton>(d, "RadioCash1")->isChecked());
        hijo<QSpinBox>(d, "SpinEdit2")->setValue(200);
        // Edit1 holds the cut code and Edit16 the drawer code, as the reads of corte and cajon
        // below confirm.
        hijo<QLineEdit>(d, "Edit1")->setText(QStringLiteral("29"));
        hijo<QLineEdit>(d, "Edit16")->setText(QStringLiteral("27"));
        hijo<QPlainTextEdit>(d, "Re_Txt_1")->setPlainText(QStringLiteral("Bar 'Pepe'"));
        hijo<QPushButton>(d, "btnOK")->click();
    });
    opciones->click();
    // A next number of 200 is stored as a last number of 199.
    QCOMPARE(TicketService(t.db()).UltimoNumTicket(), 199);
    QCOMPARE(loadOptions(t.db()).TEXTO_TICK, QStringLiteral("Bar 'Pepe'"));
    const CodigosImpresora codes = CodigosImpresora::leer(ini);
    QCOMPARE(codes.corte.at(0), char(29));
    QCOMPARE(codes.cajon.at(0), char(27));

    // The ticket printer typed as a file path (no printer installed here), read back as typed.
    const QString archivo = dir.filePath(QStringLiteral("tickets.txt"));
    alAparecer([&archivo](QWidget *d) {
        auto *caja = hijo<QComboBox>(d, "cbPrinters");
        // The printer box must be editable; selecting its text first makes the typed path replace
        // it instead of adding to it.
        QVERIFY(caja->isEditable());
        caja->setFocus();
        caja->lineEdit()->selectAll();
        QTest::keyClicks(caja->lineEdit(), archivo);
        hijo<QPushButton>(d, "btnOK")->click();
    });
    opciones->click();
    // The stored name is compared after trimming, so only the typed path itself has to match.
    QCOMPARE(loadOptions(t.db()).impresoratick_tpv.trimmed(), archivo);
    QString mostrada;
    // Reopening reads what the box shows, then cancels so nothing is saved a second time.
    alAparecer([&mostrada](QWidget *d) {
        mostrada = hijo<QComboBox>(d, "cbPrinters")->currentText();
        hijo<QPushButton>(d, "btnCancelar")->click();
    });
    opciones->click();
    QCOMPARE(mostrada, archivo);

    // An operator without TPVCONF is refused with the message, the window does not open.
    operador = QStringLiteral("ana");
    opciones->click();
    // Exactly one message is expected, and it starts with the operator's name followed by a blank
    // line.
    QCOMPARE(mensajes.size(), 1);
    QVERIFY(mensajes.at(0).startsWith(QStringLiteral("ana:\n\n")));
    // The hook is cleared before the optional English screenshot, which opens the window directly.
    MessageBox::setHook({});

    if (qEnvironmentVariableIsSet("ORV_SCREENSHOT_DIR")) {
        // The same window in English, with the shipped language files.
        ProgramPaths::setHome(qEnvironmentVariable("ORV_SOURCE_DIR") + QStringLiteral("/resources"));
        // The sale window's language file set to language 2 is handed straight to the settings
        // window, built here without the sale window or a permission check.
        Translator venta(QStringLiteral("FrmTPV"));
        venta.setLanguage(2);
        TFrmconftpv w(t.db(), ini, venta);
        w.show();
        QVERIFY(w.grab().save(qEnvironmentVariable("ORV_SCREENSHOT_DIR") + QStringLiteral("/conftpv-en.png")));
        // The home folder goes back to empty so the temporary one is not used after the
        // screenshot.
        ProgramPaths::setHome({});
    }
}

// A tax type named like an existing one is refused with a message and the dialog stays open with
// what was typed; another name is then added.
void TstFrmConfTPV::tasaRepetida()
{
    QStringList mensajes;
    MessageBox::setHook([&](const MessageBox::Request &r) {
        mensajes << r.text;
        return MessageBox::Answer::Ok;
    });
    ORV_TEST_DB_CONTENT(t, orvtest::TestDb::Seeded);
    postest::catalogo(t.db());
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("database"));
    ProgramPaths::setHome(dir.path());
    std::shared_ptr<Database> db(t.connect().release());
    ConexionTPV c;
    c.login = [](bool) { return true; };
    c.operador = [] { return QStringLiteral("ADMIN"); };
    c.database = [db] { return db; };
    TFrmTPV frm(c);
    QSignalSpy spy(&frm, &TFrmTPV::startFinished);
    frm.show();
    QVERIFY(spy.wait(5000));
    bool seguiaAbierto = false;
    int filas = 0;
    // The outer handler runs on the settings window and arms a second watch inside it for the tax
    // dialog that Btn9_1 opens.
    alAparecer([&](QWidget *conf) {
        alAparecer([&](QWidget *d) {
            auto *ok = d->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
            hijo<QLineEdit>(d, "EditNombre")->setText(QStringLiteral("IVA 21"));
            ok->click();
            // After the refused OK, the dialog must still be visible and still hold "IVA 21".
            seguiaAbierto = d->isVisible() && hijo<QLineEdit>(d, "EditNombre")->text() == QStringLiteral("IVA 21");
            // A new name is then accepted on the second OK, which closes the dialog.
            hijo<QLineEdit>(d, "EditNombre")->setText(QStringLiteral("IVA 4"));
            ok->click();
        });
        hijo<QPushButton>(conf, "Btn9_1")->click();
        // The grid's row count is read while the settings window is still open, right after the
        // add.
        filas = hijo<QTableWidget>(conf, "DBGridTasas")->rowCount();
        // The settings window is cancelled, yet "IVA 4" must still be found in tasas, so the tax
        // is stored when its own dialog is accepted.
        hijo<QPushButton>(conf, "btnCancelar")->click();
    });
    frm.findChild<QToolButton *>(QStringLiteral("Btn_opciones"))->click();
    MessageBox::setHook({});
    QVERIFY(seguiaAbierto);
    // Only the duplicate refusal may have raised a message, exactly once.
    QCOMPARE(mensajes, QStringList{QStringLiteral("Ya existe un impuesto con ese nombre.")});
    QCOMPARE(filas, 3);
    QCOMPARE(t.db().scalar("SELECT COUNT(*) FROM tasas WHERE nombre = 'IVA 4'").toInt(), 1);
}

QTEST_MAIN(TstFrmConfTPV)
#include "tst_frm_conftpv.moc"
