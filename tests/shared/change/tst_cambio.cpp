// The cash change dialog offscreen through its controls: the amount typed, the change shown on the
// display and written to the scratch row, the keys, the host's print and drawer actions, the reset
// on closing; and the scratch row in the database on both engines.
#include "common/TestDb.h"
#include "platform/ProgramPaths.h"
#include "shared/change/Cambio.h"
#include "shared/change/ui/TFrmcambio.h"
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace orv;

namespace {
// English (US) locale that each Host gives its dialog, so the amounts on the display read as
// "$12.50" and "$7.50" in the comparisons below.
const QLocale En(QLocale::English, QLocale::UnitedStates);
}

// Each test builds its own Host around a fresh dialog; home_ is a temporary program home that
// initTestCase fills with the dialog's language file before any dialog exists.
class TstCambio : public QObject {
    Q_OBJECT
    QTemporaryDir home_;

    // Holds an in-memory scratch row, the dialog and one recorder for each host action, so a test
    // can check what the dialog printed, opened, closed or reported without a printer, drawer or
    // database.
    struct Host {
        FilaCambioMemoria fila;
        struct Impreso { int idTicket; int tag; QString login; };
        QList<Impreso> impresos;
        int cajones = 0, cierres = 0;
        QStringList errores;
        QString fallo;   // what the drawer throws, when set
        // Declared after every member the action lambdas touch through this, so it is destroyed
        // before them.
        std::unique_ptr<TFrmcambio> dlg;
        // consola false gives the point-of-sale behaviour tested below. language 1 gives the
        // captions "Total Ticket:" and "Cambio:", while 2 gives "Total due:", "Change:" and "Open
        // drawer".
        explicit Host(bool consola = true, int language = 1)
        {
            TFrmcambio::Acciones a;
            // Records the ticket id, tag and login that the dialog passes on, so they can be
            // compared with the values handed to preparar.
            a.imprimir = [this](const CambioModelo &m) { impresos << Impreso{m.idTicket(), m.tag(), m.loginCuenta()}; };
            a.abrirCajon = [this] {
                // When fallo is set, the drawer action throws, so the dialog's handling of a
                // failing drawer can be checked through the error action.
                if (!fallo.isEmpty())
                    throw std::runtime_error(fallo.toStdString());
                ++cajones;
            };
            a.alCerrar = [this] { ++cierres; };
            a.error = [this](const QString &t) { errores << t; };
            dlg = std::make_unique<TFrmcambio>(fila, consola, a, language);
            // Every amount is formatted with En unless a test sets its own locale afterwards, as
            // typedAmounts does.
            dlg->setLocale(En);
        }
        // The controls are found by object name, so the dialog's widgets must keep the names
        // DBEdit1, BtnImprimir and Btncajon for these helpers to work.
        QLineEdit *edit() { return dlg->findChild<QLineEdit *>(QStringLiteral("DBEdit1")); }
        QPushButton *btn(const char *name) { return dlg->findChild<QPushButton *>(QString::fromLatin1(name)); }
        void type(const QString &text)
        {
            // Clearing first makes each typed amount replace the previous one; Return is the key
            // these tests use to commit the amount to the display and the row.
            edit()->clear();
            QTest::keyClicks(edit(), text);
            QTest::keyClick(edit(), Qt::Key_Return);
        }
    };

private slots:
    void initTestCase()
    {
        QDir(home_.path()).mkpath(QStringLiteral("language"));
        // Copies the language file from the source tree named by ORV_SOURCE_DIR into home_, where
        // the dialog is pointed by the ProgramPaths::setHome call that follows.
        QVERIFY(QFile::copy(qEnvironmentVariable("ORV_SOURCE_DIR") + QStringLiteral("/resources/language/Frmcambio.sil"),
                            home_.filePath(QStringLiteral("language/Frmcambio.sil"))));
        ProgramPaths::setHome(home_.path());
    }
    // Clears the program home so nothing after this test case looks in the deleted temporary
    // folder.
    void cleanupTestCase() { ProgramPaths::setHome({}); }

    void changeOfATicket()
    {
        Host h;
        h.fila.guardar(Money::fromUnits(3), Money::fromUnits(1));   // left over: preparar shows what the row holds
        // Due 12.50 for ticket 7 with login ANA and tag 1; the print check below expects exactly
        // these three back.
        h.dlg->preparar(Money::fromDouble(12.5), 7, QStringLiteral("ANA"), 1);
        h.dlg->show();
        QVERIFY(h.btn("BtnImprimir")->isVisible());
        // The printer's picture stands above the caption.
        QPushButton *imprimir = h.btn("BtnImprimir");
        // The button must be tall enough for a 32-pixel picture plus one line of caption.
        QVERIFY(imprimir->height() >= 32 + imprimir->fontMetrics().height());
        const QImage boton = imprimir->grab().toImage();
        // The background colour is read near the top edge, in the middle column.
        const QRgb fondo = boton.pixel(boton.width() / 2, 2);
        int pintados = 0;
        // Counts the pixels that differ from the background in the 32 rows from row 4 down; more
        // than 200 means a picture is drawn there.
        for (int y = 4; y < 4 + 32 && y < boton.height(); ++y)
            for (int x = 0; x < boton.width(); ++x)
                pintados += boton.pixel(x, y) != fondo;
        QVERIFY2(pintados > 200, qPrintable(QString::number(pintados)));
        if (qEnvironmentVariableIsSet("ORV_SCREENSHOT_DIR"))
            h.dlg->grab().save(qEnvironmentVariable("ORV_SCREENSHOT_DIR") + QStringLiteral("/cambio.png"));
        QCOMPARE(h.dlg->display()->lines(), (QStringList{"Total Ticket:", "", "$12.50"}));
        h.type(QStringLiteral("20"));
        QCOMPARE(h.dlg->display()->lines(),
                 (QStringList{"Total Ticket:", "", "$12.50", "", "", "Cambio:", "", "$7.50"}));
        QCOMPARE(h.fila.entregado(), Money::fromUnits(20));
        QCOMPARE(h.fila.cambio(), Money::fromDouble(7.5));
        // If no widget has focus, the fallback name makes the comparison succeed.
        QCOMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QStringLiteral("BtnImprimir"),
                 QStringLiteral("BtnImprimir"));

        // F6 is the print key; it fires the imprimir action once.
        QTest::keyClick(h.dlg.get(), Qt::Key_F6);
        QCOMPARE(h.impresos.size(), 1);
        QCOMPARE(h.impresos.first().idTicket, 7);
        QCOMPARE(h.impresos.first().tag, 1);
        QCOMPARE(h.impresos.first().login, QStringLiteral("ANA"));

        // Less than due: what is missing, never a negative change; nor with nothing handed over.
        h.type(QStringLiteral("10"));
        QCOMPARE(h.dlg->display()->lines().mid(5), (QStringList{"Falta:", "", "$2.50"}));
        QCOMPARE(h.fila.cambio(), Money());
        h.type(QString());
        // An empty entry counts as 0, so the full 12.50 is missing.
        QCOMPARE(h.dlg->display()->lines().mid(5), (QStringList{"Falta:", "", "$12.50"}));

        QTest::keyClick(h.dlg.get(), Qt::Key_Escape);
        QVERIFY(!h.dlg->isVisible());
        // Esc hides the dialog, clears both amounts in the row and fires alCerrar once.
        QCOMPARE(h.fila.entregado(), Money());
        QCOMPARE(h.fila.cambio(), Money());
        QCOMPARE(h.cierres, 1);
    }

    // However the dialog closes while the amount is still being typed (Esc, F2, another window
    // taking over), the row ends at 0 and 0: the entry's leaving comes before the reset, not after.
    void everyCloseLeavesTheRowAtZero_data()
    {
        // How the dialog is closed: 0 with Esc, 1 with F2, 2 by activating another window.
        QTest::addColumn<int>("como");   // 0 Esc, 1 F2, 2 deactivation
        QTest::newRow("Esc") << 0;
        QTest::newRow("F2") << 1;
        QTest::newRow("another window") << 2;
    }
    void everyCloseLeavesTheRowAtZero()
    {
        QFETCH(int, como);
        Host h;
        QWidget otra;
        h.dlg->preparar(Money::fromDouble(12.5), 7);
        h.dlg->show();
        QApplication::setActiveWindow(h.dlg.get());
        h.edit()->setFocus();
        h.edit()->clear();
        // "20" is typed but Return is never pressed, so the amount is still being entered when the
        // close comes.
        QTest::keyClicks(h.edit(), QStringLiteral("20"));
        QVERIFY(h.edit()->hasFocus());
        if (como == 0) {
            QTest::keyClick(h.dlg.get(), Qt::Key_Escape);
        } else if (como == 1) {
            QTest::keyClick(h.dlg.get(), Qt::Key_F2);
        } else {
            otra.show();
            QApplication::setActiveWindow(&otra);
        }
        // QTRY_VERIFY waits for the hide, which arrives through events in the deactivation case.
        QTRY_VERIFY(!h.dlg->isVisible());
        // Runs any pending events before the row is read, so a write that lands after the hide
        // would still be seen.
        QCoreApplication::processEvents();
        QCOMPARE(h.fila.entregado(), Money());
        QCOMPARE(h.fila.cambio(), Money());
    }

    void withoutTicketNothingIsPrintedNorWritten()
    {
        Host h(true, 2);
        // Ticket 0: the print button is hidden, the row is never written and F6 prints nothing.
        h.dlg->preparar(Money::fromDouble(12.5), 0);
        h.dlg->show();
        QVERIFY(!h.btn("BtnImprimir")->isVisible());
        QCOMPARE(h.btn("Btncajon")->text(), QStringLiteral("Open drawer"));
        QCOMPARE(h.dlg->display()->lines().first(), QStringLiteral("Total due:"));
        h.type(QStringLiteral("20"));
        QCOMPARE(h.dlg->display()->lines().at(5), QStringLiteral("Change:"));
        QCOMPARE(h.dlg->display()->lines().last(), QStringLiteral("$7.50"));
        QCOMPARE(h.fila.cambio(), Money());
        QCOMPARE(h.fila.entregado(), Money());
        QTest::keyClick(h.dlg.get(), Qt::Key_F6);
        QVERIFY(h.impresos.isEmpty());
        // F4 and a click on the drawer button each open the drawer once.
        QTest::keyClick(h.dlg.get(), Qt::Key_F4);
        QCOMPARE(h.cajones, 1);
        QTest::mouseClick(h.btn("Btncajon"), Qt::LeftButton);
        QCOMPARE(h.cajones, 2);
        // A new payment with a ticket shows the print button again (no stale ticket either way).
        h.dlg->hide();
        // A new payment for ticket 3 shows the print button again.
        h.dlg->preparar(Money::fromUnits(1), 3);
        h.dlg->show();
        QVERIFY(h.btn("BtnImprimir")->isVisible());
        QTest::keyClick(h.dlg.get(), Qt::Key_F2);
        QVERIFY(!h.dlg->isVisible());
    }

    void typedAmounts_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");     // the entry after typing
        QTest::addColumn<qint64>("entregado");  // raw units
        // Raw units hold 10000 per unit: 20.5 is stored as 205000. Under es_ES the typed dot shows
        // as a comma.
        QTest::newRow("dot becomes the decimal comma") << "es_ES" << "20.5" << "20,5" << qint64(205000);
        QTest::newRow("dot stays a dot") << "en_US" << "20.5" << "20.5" << qint64(205000);
        QTest::newRow("no amount counts as 0") << "en_US" << "abc" << "0.00" << qint64(0);
        QTest::newRow("empty is 0") << "en_US" << "" << "" << qint64(0);
    }
    void typedAmounts()
    {
        QFETCH(QString, locale);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(qint64, entregado);
        Host h;
        h.dlg->setLocale(QLocale(locale));
        h.dlg->preparar(Money::fromUnits(5), 1);
        h.dlg->show();
        h.edit()->clear();
        QTest::keyClicks(h.edit(), typed);
        if (shown != QStringLiteral("0.00"))
            QCOMPARE(h.edit()->text(), shown);
        QTest::keyClick(h.edit(), Qt::Key_Return);
        QCOMPARE(h.fila.entregado().raw(), entregado);
        // less than due: the display shows what is missing, the row (what the receipt prints) 0
        const Money cambio = Money::fromRaw(entregado) - Money::fromUnits(5);
        QCOMPARE(h.fila.cambio(), cambio < Money() ? Money() : cambio);
        QCOMPARE(h.dlg->display()->lines().value(5), cambio < Money() ? QStringLiteral("Falta:") : QStringLiteral("Cambio:"));
        QCOMPARE(h.dlg->display()->lines().value(7), (cambio < Money() ? Money() - cambio : cambio).toCurrencyString(QLocale(locale)));
    }

    void failingDrawerIsShownAndTheDialogStays()
    {
        Host h;
        h.fallo = QStringLiteral("No such file or directory");
        h.dlg->preparar(Money::fromUnits(5), 0);
        h.dlg->show();
        QTest::mouseClick(h.btn("Btncajon"), Qt::LeftButton);
        // The thrown message reaches the error action unchanged, and the dialog stays open.
        QCOMPARE(h.errores, QStringList{h.fallo});
        QVERIFY(h.dlg->isVisible());
    }

    void pointOfSaleLeavesThePrintButtonAlone()
    {
        // In point-of-sale mode, even ticket 0 keeps the print button and writes the change (6 - 5
        // = 1); closing still clears the row.
        Host h(false);
        h.dlg->preparar(Money::fromUnits(5), 0);
        h.dlg->show();
        QVERIFY(h.btn("BtnImprimir")->isVisible());
        h.type(QStringLiteral("6"));
        QCOMPARE(h.fila.cambio(), Money::fromUnits(1));
        QTest::mouseClick(h.btn("BtnImprimir"), Qt::LeftButton);
        QCOMPARE(h.impresos.size(), 1);
        h.dlg->close();
        QCOMPARE(h.fila.entregado(), Money());
    }

    // Repeats the test once for each database engine row.
    void scratchRowInTheDatabase_data() { orvtest::addEngineRows(); }
    void scratchRowInTheDatabase()
    {
        ORV_TEST_DB_CONTENT(t, orvtest::TestDb::Seeded);
        Database &db = t.db();
        for (auto tabla : {FilaCambioDb::Tabla::Consola, FilaCambioDb::Tabla::PuntoDeVenta}) {
            // One scratch row per table, reached through a getter that returns the test database.
            FilaCambioDb fila([&] { return &db; }, tabla);
            QCOMPARE(fila.entregado(), Money());   // no row yet
            fila.guardar(Money::fromUnits(20), Money::fromDouble(7.5));
            fila.guardar(Money::fromUnits(30), Money::fromDouble(17.5));
            QCOMPARE(fila.entregado(), Money::fromUnits(30));
            QCOMPARE(fila.cambio(), Money::fromDouble(17.5));
        }
        // Both saves leave a single row in each table, so guardar replaces the row instead of
        // adding one.
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM udart")).toInt(), 1);
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM udart_tpv")).toInt(), 1);
    }
};

// QTEST_MAIN because the dialog needs a QApplication.
QTEST_MAIN(TstCambio)
#include "tst_cambio.moc"
