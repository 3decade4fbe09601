// The built console under floods from one client: chat texts as fast as the socket takes them,
// administrator mode switched thousands of times, and more connections than one address may hold.
// Its memory, its daily log and its descriptors stay bounded, and a station that behaves keeps
// getting its line every second (never more than 1.5 s apart).
//
// ORV_TEST_FLOOD_MS (default 5000) sets how long the chat flood lasts; the benchmark runs two
// minutes.
#include "common/ConsolaProceso.h"
#include <QDate>
#include <QElapsedTimer>
#include <QTcpSocket>
#include <QtTest>
#include <sys/resource.h>
#include <unistd.h>

using namespace orv;
using namespace orvtest;

namespace {

qint64 rssKb(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &l : f.readAll().split('\n'))
        if (l.startsWith("VmRSS:"))
            return l.mid(6).trimmed().split(' ').first().toLongLong();
    return -1;
}

int descriptores(qint64 pid)
{
    return QDir(QStringLiteral("/proc/%1/fd").arg(pid)).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System).size();
}

// User and system CPU time of a process so far, in ms.
qint64 cpuMs(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray s = f.readAll();
    // The fields after the command's closing parenthesis; utime and stime are the 14th and 15th.
    const QList<QByteArray> campos = s.mid(s.lastIndexOf(')') + 2).split(' ');
    if (campos.size() < 13)
        return -1;
    return (campos.at(11).toLongLong() + campos.at(12).toLongLong()) * 1000 / ::sysconf(_SC_CLK_TCK);
}

} // namespace

class TstConsoleFloods : public QObject {
    Q_OBJECT
private slots:
    void floodsStayBounded();
    void descriptorLimitReached();
};

void TstConsoleFloods::floodsStayBounded()
{
    QString missing;
    if (!programsBuilt(&missing))
        QSKIP(qPrintable(missing));
    Venue venue;
    const QString made = venue.make();
    QVERIFY2(made.isEmpty(), qPrintable(made));
    const quint16 port = freePort();
    Console console(venue, port);
    QVERIFY2(console.waitListening(), console.err().constData());
    const qint64 pid = console.p.processId();
    Oyente buena(port, "PC04", "192.168.1.104");
    buena.dice("ACK\t");
    QVERIFY(QTest::qWaitFor([&] { return buena.cuenta() >= 2; }, 10000));
    const qint64 rssAntes = rssKb(pid);
    const int fdAntes = descriptores(pid);

    // Chat texts as fast as the connection takes them.
    const int floodMs = [] {
        bool ok = false;
        const int v = qEnvironmentVariableIntValue("ORV_TEST_FLOOD_MS", &ok);
        return ok && v > 0 ? v : 5000;
    }();
    const qint64 desde = buena.ahora();
    {
        QTcpSocket flood;
        flood.connectToHost(QHostAddress::LocalHost, port);
        QVERIFY(flood.waitForConnected(3000));
        QByteArray bloque;
        for (int i = 0; i < 32; ++i)
            bloque += "PC03\t192.168.1.103\tMSG\t" + QByteArray(1000, 'x') + "\r";
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < floodMs) {
            if (flood.bytesToWrite() < (1 << 20))
                flood.write(bloque);
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        // Administrator mode switched thousands of times.
        for (int i = 0; i < 3000; ++i)
            flood.write("PC03\t192.168.1.103\tADM\rPC03\t192.168.1.103\tFINADM\r");
        QVERIFY(QTest::qWaitFor([&] { return flood.bytesToWrite() == 0; }, 10000));
        QTest::qWait(1500);
    }
    const qint64 rssDespues = rssKb(pid);
    qInfo("memory %lld kB before, %lld kB after the floods", rssAntes, rssDespues);
    QVERIFY2(rssDespues - rssAntes < 60 * 1024, qPrintable(QString::number(rssDespues - rssAntes)));
    const QString log = venue.home() + "/database/" + QDate::currentDate().toString("yyyyMMdd") + ".log";
    const QFileInfo li(log);
    qInfo("daily log: %lld bytes", li.exists() ? li.size() : 0);
    QVERIFY(li.size() < 25 * 200);

    // More connections than one address may hold: the console keeps its descriptors and a
    // station that connects afterwards is served.
    std::vector<std::unique_ptr<QTcpSocket>> muchas;
    for (int i = 0; i < 700; ++i) {
        auto s = std::make_unique<QTcpSocket>();
        s->connectToHost(QHostAddress::LocalHost, port);
        muchas.push_back(std::move(s));
    }
    QTest::qWait(2000);
    const int fd = descriptores(pid);
    qInfo("descriptors %d before, %d with 700 connections attempted", fdAntes, fd);
    QVERIFY2(fd < fdAntes + 600, qPrintable(QString::number(fd)));
    QTest::qWait(1000);
    const qint64 hueco = buena.mayorHueco(desde);
    qInfo("longest gap of the well-behaved station: %lld ms", hueco);
    QVERIFY2(hueco <= 1500, qPrintable(QString::number(hueco)));
    muchas.clear();
    Station otra(port, "PC05", "192.168.1.105", "ack\nwait 20000\n", venue.home());
    QVERIFY2(otra.waitFor(QRegularExpression("< PING \\| LIBRE"), 10000), qPrintable(otra.heard()));
    QVERIFY(console.terminate());
}

// More connections than the console has descriptors (a hard limit of 1,024 it cannot raise): it
// stops accepting at the limit instead of spinning, the station already connected keeps its line
// every second, and once the connections go a new station is served.
void TstConsoleFloods::descriptorLimitReached()
{
    QString missing;
    if (!programsBuilt(&missing))
        QSKIP(qPrintable(missing));
    rlimit propio{};
    ::getrlimit(RLIMIT_NOFILE, &propio);
    if (propio.rlim_max < 4096)
        QSKIP("This test needs more than 1,100 descriptors of its own");
    propio.rlim_cur = propio.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &propio);
    Venue venue;
    const QString made = venue.make();
    QVERIFY2(made.isEmpty(), qPrintable(made));
    const quint16 port = freePort();
    Console console(venue, port, {}, [] {
        const rlimit r{1024, 1024};
        ::setrlimit(RLIMIT_NOFILE, &r);
    });
    QVERIFY2(console.waitListening(), console.err().constData());
    const qint64 pid = console.p.processId();
    Oyente buena(port, "PC04", "192.168.1.104");
    buena.dice("ACK\t");
    QVERIFY(QTest::qWaitFor([&] { return buena.cuenta() >= 2; }, 10000));
    const qint64 desde = buena.ahora();

    // 1,100 connections from four loopback addresses (each under the per-address bound).
    std::vector<std::unique_ptr<QTcpSocket>> muchas;
    for (int i = 0; i < 1100; ++i) {
        auto s = std::make_unique<QTcpSocket>();
        s->bind(QHostAddress(QStringLiteral("127.0.1.%1").arg(1 + i % 4)));
        s->connectToHost(QHostAddress::LocalHost, port);
        muchas.push_back(std::move(s));
        if (i % 50 == 0)
            QCoreApplication::processEvents();
    }
    QTest::qWait(2000);
    const qint64 cpu0 = cpuMs(pid);
    QElapsedTimer reloj;
    reloj.start();
    QTest::qWait(4000);
    const qint64 cpu = cpuMs(pid) - cpu0;
    const int fd = descriptores(pid);
    qInfo("at the limit: %d descriptors, %lld ms of CPU in %lld ms", fd, cpu, reloj.elapsed());
    QVERIFY2(fd <= 1024, qPrintable(QString::number(fd)));
    QVERIFY2(cpu < reloj.elapsed() / 4, qPrintable(QString::number(cpu)));
    const qint64 hueco = buena.mayorHueco(desde);
    qInfo("longest gap of the connected station: %lld ms", hueco);
    QVERIFY2(hueco <= 1500, qPrintable(QString::number(hueco)));

    // The connections go: a new station connects and is served.
    muchas.clear();
    Station otra(port, "PC05", "192.168.1.105", "ack\nwait 20000\n", venue.home());
    QVERIFY2(otra.waitFor(QRegularExpression("< PING \\| LIBRE"), 10000), qPrintable(otra.heard()));
    QVERIFY(console.terminate());
}

QTEST_GUILESS_MAIN(TstConsoleFloods)
#include "tst_console_floods.moc"
