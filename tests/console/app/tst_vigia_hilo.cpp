// The stall log of the console's main thread, under the console's own application object (its
// notify() times the events): a hold over the limit is written once with the step or the event
// that took the time, one outside the loop's turns as the loop's late waking; shorter work and
// time spent waiting write nothing.
#include "console/app/ui/ConsoleApplication.h"
#include "console/core/VigiaHilo.h"
#include <QtTest>
#include <QAbstractEventDispatcher>
#include <QThread>
#include <QTimer>

using namespace orv;

class TstVigiaHilo : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        lineas_.clear();
        vigia_ = std::make_unique<VigiaHilo>();
        vigia_->setSink([this](const QString &l) { lineas_ << l; });
    }
    void cleanup() { vigia_.reset(); }

    void holdNamesItsStep()
    {
        QTimer::singleShot(0, [] {
            const VigiaHilo::Paso paso("station timer");
            QThread::msleep(320);
        });
        QVERIFY(esperarLinea());
        QCOMPARE(lineas_.size(), 1);
        QVERIFY2(lineas_[0].contains(QRegularExpression("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} main thread held for \\d+ ms")),
                 qPrintable(lineas_[0]));
        QVERIFY2(lineas_[0].contains(QRegularExpression(", \\d+ ms of it in station timer")), qPrintable(lineas_[0]));
    }

    void holdOfAStartStep()
    {
        QTimer::singleShot(0, [] {
            const VigiaHilo::Paso paso("start step", "tables");
            QThread::msleep(250);
        });
        QVERIFY(esperarLinea());
        QCOMPARE(lineas_.size(), 1);
        QVERIFY2(lineas_[0].contains("in start step tables"), qPrintable(lineas_[0]));
    }

    // Without a step, the longest event and its receiver.
    void holdNamesItsEvent()
    {
        QTimer t;
        t.setObjectName("TimerAutoGuardar");
        t.setSingleShot(true);
        connect(&t, &QTimer::timeout, [] { QThread::msleep(260); });
        t.start(0);
        QVERIFY(esperarLinea());
        QCOMPARE(lineas_.size(), 1);
        QVERIFY2(lineas_[0].contains("longest event") && lineas_[0].contains("Timer to QTimer \"TimerAutoGuardar\""),
                 qPrintable(lineas_[0]));
    }

    // Many short events in one turn add up to a hold too.
    void manyShortEventsInOneTurn()
    {
        for (int i = 0; i < 30; ++i)
            QTimer::singleShot(0, [] { QThread::msleep(10); });
        QVERIFY(esperarLinea());
        QCOMPARE(lineas_.size(), 1);
        QVERIFY2(lineas_[0].contains(QRegularExpression("longest event \\d+ ms: ")), qPrintable(lineas_[0]));
    }

    // The loop serves the timers and sockets that woke it before it says it is awake: a hold
    // there (the station timer, a station's line) is a turn too.
    void holdInATimerOfAWaitingLoop()
    {
        QTimer t;
        t.setSingleShot(true);
        connect(&t, &QTimer::timeout, [] {
            const VigiaHilo::Paso paso("station timer");
            QThread::msleep(300);
        });
        t.start(150);
        QEventLoop loop;
        QTimer::singleShot(800, &loop, &QEventLoop::quit);
        loop.exec();
        QCOMPARE(lineas_.size(), 1);
        QVERIFY2(lineas_[0].contains(QRegularExpression("main thread held for \\d+ ms, \\d+ ms of it in station timer")),
                 qPrintable(lineas_[0]));
    }

    // Held where no turn of the loop sees it (here, as the loop is about to wait; for a venue, the
    // program not given the processor): the loop wakes late, and that is written.
    void holdOutsideATurnShowsAsLateWaking()
    {
        bool armado = false;
        QTimer::singleShot(250, [&] { armado = true; });
        connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this, [&] {
            if (armado) {
                armado = false;
                QThread::msleep(400);
            }
        }, Qt::DirectConnection);
        QEventLoop loop;
        QTimer::singleShot(900, &loop, &QEventLoop::quit);
        loop.exec();
        disconnect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this, nullptr);
        QCOMPARE(lineas_.size(), 1);
        QVERIFY2(lineas_[0].contains(QRegularExpression("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} main thread woke \\d+ ms late")),
                 qPrintable(lineas_[0]));
    }

    void shortWorkAndWaitingWriteNothing()
    {
        QTimer::singleShot(0, [] {
            const VigiaHilo::Paso paso("station line");
            QThread::msleep(60);
        });
        QTimer::singleShot(100, [] { QThread::msleep(60); });
        QTest::qWait(700);   // the loop waits most of this time: no hold
        QVERIFY2(lineas_.isEmpty(), qPrintable(lineas_.join('\n')));
    }

private:
    // The hold's line is written once the turn that held the thread has ended.
    bool esperarLinea() { return QTest::qWaitFor([this] { return !lineas_.isEmpty(); }, 10000); }

    std::unique_ptr<VigiaHilo> vigia_;
    QStringList lineas_;
};

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ConsoleApplication app(argc, argv);
    TstVigiaHilo t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_vigia_hilo.moc"
