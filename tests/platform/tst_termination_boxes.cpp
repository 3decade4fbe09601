// A termination request ends the program within moments whatever box is open: the box waiting
// when the request comes is put away, a box the close itself raises (a database error while the
// last state is saved) does not wait for a click, and a window that will not close does not keep
// the program alive.
#include "platform/MessageBox.h"
#include "platform/ui/TerminationSignals.h"
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QTimer>
#include <QtTest>
#include <csignal>

using namespace orv;

namespace {

class Ventana : public QMainWindow {
public:
    bool cierraConError = false;
    bool rehusa = false;
    int cierres = 0;
    bool cajaVuelta = false;

protected:
    void closeEvent(QCloseEvent *e) override
    {
        ++cierres;
        if (cierraConError) {
            MessageBox::error(this, QStringLiteral("the database is read-only"));
            cajaVuelta = true;
        }
        if (rehusa)
            e->ignore();
        else
            e->accept();
    }
};

} // namespace

class TstTerminationBoxes : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { MessageBox::setHook({}); }

    void endsWithABoxOpen_data()
    {
        QTest::addColumn<bool>("cajaAbierta");
        QTest::addColumn<bool>("cierraConError");
        QTest::addColumn<bool>("rehusa");
        QTest::newRow("box open") << true << false << false;
        QTest::newRow("box raised by the close") << false << true << false;
        QTest::newRow("both") << true << true << false;
        QTest::newRow("window refuses to close") << true << false << true;
    }

    void endsWithABoxOpen()
    {
        QFETCH(bool, cajaAbierta);
        QFETCH(bool, cierraConError);
        QFETCH(bool, rehusa);
        Ventana w;
        w.cierraConError = cierraConError;
        w.rehusa = rehusa;
        w.show();
        TerminationSignals termination;
        termination.closeOnRequest(&w);
        bool cajaCerrada = !cajaAbierta;
        if (cajaAbierta)
            QTimer::singleShot(50, &w, [&] {
                MessageBox::error(&w, QStringLiteral("lost connection to the server"));
                cajaCerrada = true;
            });
        QTimer::singleShot(400, [] { ::raise(SIGTERM); });
        // Should the program hang, the test still ends (and fails on the time).
        QTimer::singleShot(15000, [] { QCoreApplication::exit(1); });
        QElapsedTimer reloj;
        reloj.start();
        QCOMPARE(QCoreApplication::exec(), 0);
        QVERIFY2(reloj.elapsed() < 5000, qPrintable(QString::number(reloj.elapsed())));
        QVERIFY(cajaCerrada);
        QVERIFY(w.cierres >= 1);
        QCOMPARE(w.cajaVuelta, cierraConError);
    }
};

QTEST_MAIN(TstTerminationBoxes)
#include "tst_termination_boxes.moc"
