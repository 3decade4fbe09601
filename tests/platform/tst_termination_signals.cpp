// The system's requests to end reach the program as a Qt signal on its event loop, and the
// handlers that were there before come back when the catcher goes.
#include "platform/ui/TerminationSignals.h"
#include <QSignalSpy>
#include <QtTest>
#include <csignal>

using namespace orv;

class TstTerminationSignals : public QObject {
    Q_OBJECT
private slots:
    void signalsArriveOnTheEventLoop()
    {
        TerminationSignals catcher;
        QVERIFY(catcher.active());
        QSignalSpy spy(&catcher, &TerminationSignals::terminationRequested);
        for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
            spy.clear();
            QCOMPARE(::raise(sig), 0);   // the process lives on: the handler only passes it on
            QCOMPARE(spy.count(), 0);    // nothing runs inside the handler itself
            QVERIFY(spy.wait(2000));
            QCOMPARE(spy.count(), 1);
            QCOMPARE(spy.at(0).at(0).toInt(), sig);
        }
    }

    void previousHandlersComeBack()
    {
        struct sigaction ignore = {}, before = {}, now = {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        QCOMPARE(::sigaction(SIGHUP, &ignore, &before), 0);
        {
            TerminationSignals catcher;
            QVERIFY(catcher.active());
            // a second one while the first lives leaves the signals to the first
            TerminationSignals second;
            QVERIFY(!second.active());
            QCOMPARE(::sigaction(SIGHUP, nullptr, &now), 0);
            QVERIFY(now.sa_handler != SIG_IGN);
        }
        QCOMPARE(::sigaction(SIGHUP, nullptr, &now), 0);
        QVERIFY(now.sa_handler == SIG_IGN);
        ::sigaction(SIGHUP, &before, nullptr);

        // and a new catcher works after the old one is gone
        TerminationSignals again;
        QVERIFY(again.active());
        QSignalSpy spy(&again, &TerminationSignals::terminationRequested);
        ::raise(SIGTERM);
        QVERIFY(spy.wait(2000));
    }
};

QTEST_GUILESS_MAIN(TstTerminationSignals)
#include "tst_termination_signals.moc"
