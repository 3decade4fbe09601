// station-sim as a program against a stand-in console on a loopback port: the lines a script
// sends, the console's lines it prints, the load mode's report, and the loopback-only rule.
#include <QtTest>
#include <QSet>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

class TstStationSim : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void scriptSendsLinesAndPrintsAnswers();
    void loadModeReportsLateAndMissingLines();
    void refusesRemoteConsole();
    void loadModeStationsEachFromOwnAddress();

private:
    QString programa_;
};

void TstStationSim::initTestCase()
{
    programa_ = qEnvironmentVariable("ORV_BIN_DIR") + QStringLiteral("/station-sim");
    if (!QFileInfo::exists(programa_))
        QSKIP("station-sim is not built");
}

void TstStationSim::scriptSendsLinesAndPrintsAnswers()
{
    QTcpServer consola;
    QVERIFY(consola.listen(QHostAddress::LocalHost, 0));
    QByteArray recibido;
    connect(&consola, &QTcpServer::newConnection, this, [&] {
        QTcpSocket *s = consola.nextPendingConnection();
        s->write("PING\tLIBRE\t\r");
        connect(s, &QTcpSocket::readyRead, s, [s, &recibido] {
            recibido += s->readAll();
            if (recibido.contains("CLI\t"))
                s->write("NOCLI\t1\r");
        });
    });
    QTemporaryDir dir;
    QFile script(dir.filePath(QStringLiteral("s.txt")));
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("# a comment\nlogin ana secret\nchat 5 \xe2\x82\xac\nprint Laser 7 doc.pdf 3 2\nadm\nraw FINADM\\tX\nwait 300\nquit\n");
    script.close();
    QProcess p;
    p.start(programa_, {"--port", QString::number(consola.serverPort()), "--name", "PC03", "--ip", "10.0.0.3",
                        "--script", script.fileName()});
    QVERIFY(p.waitForStarted());
    QVERIFY(QTest::qWaitFor([&] { return p.state() == QProcess::NotRunning; }, 5000));
    const QString salida = QString::fromUtf8(p.readAllStandardOutput());
    QCOMPARE(p.exitCode(), 0);
    QCOMPARE(recibido, QByteArray("PC03\t10.0.0.3\tCLI\tana\tsecret\r\n"
                                  "PC03\t10.0.0.3\tMSG\t5 \x80\r\n"
                                  "PC03\t10.0.0.3\tIMPPAU\tLaser\t7\tdoc.pdf\t3\t2\r\n"
                                  "PC03\t10.0.0.3\tADM\r\n"
                                  "PC03\t10.0.0.3\tFINADM\tX\r\n"));
    QVERIFY2(salida.contains(QStringLiteral("< PING | LIBRE | ")), qPrintable(salida));
    QVERIFY2(salida.contains(QStringLiteral("< NOCLI | 1")), qPrintable(salida));
}

void TstStationSim::loadModeReportsLateAndMissingLines()
{
    // A stand-in console that pings every station every 100 ms, except the one named
    // 10.200.0.2, which it never answers.
    QTcpServer consola;
    QVERIFY(consola.listen(QHostAddress::LocalHost, 0));
    QList<QPointer<QTcpSocket>> clientes;
    QSet<QTcpSocket *> mudos;
    connect(&consola, &QTcpServer::newConnection, this, [&] {
        QTcpSocket *s = consola.nextPendingConnection();
        clientes << s;
        connect(s, &QTcpSocket::readyRead, s, [s, &mudos] {
            const QByteArray d = s->readAll();
            if (d.contains("10.200.0.2\t"))
                mudos.insert(s);
            if (d.contains("CLI\t"))
                s->write("NOCLI\t2\r");
        });
    });
    QTimer ping;
    connect(&ping, &QTimer::timeout, this, [&] {
        for (const auto &c : clientes)
            if (c && !mudos.contains(c.data()))
                c->write("PING\tLIBRE\t\r");
    });
    ping.start(100);
    QProcess p;
    p.start(programa_, {"--port", QString::number(consola.serverPort()), "--stations", "3", "--seconds", "2",
                        "--interval-ms", "100", "--login-every", "1"});
    QVERIFY(p.waitForStarted());
    QVERIFY(QTest::qWaitFor([&] { return p.state() == QProcess::NotRunning; }, 15000));
    const QString salida = QString::fromUtf8(p.readAllStandardOutput());
    QCOMPARE(p.exitCode(), 0);
    QVERIFY2(salida.contains(QStringLiteral("stations 3 connected 3")), qPrintable(salida));
    // the silent station: about 20 lines missing; the other two get their lines. Whether an
    // answered line counts as late depends on the machine's load at 100 ms, so only the silent
    // station's report is exact.
    const auto total = QRegularExpression(QStringLiteral("stations-with-late-or-missing (\\d+)")).match(salida);
    QVERIFY2(total.hasMatch() && total.captured(1).toInt() >= 1, qPrintable(salida));
    // (it still gets the answers to its logins)
    const auto fila = QRegularExpression(QStringLiteral("station 10\\.200\\.0\\.2 lines \\d+ late \\d+ missing (\\d+)")).match(salida);
    QVERIFY2(fila.hasMatch() && fila.captured(1).toInt() >= 15, qPrintable(salida));
    // the two answered stations bring about 40 lines between them
    const auto lineas = QRegularExpression(QStringLiteral("lines (\\d+) late")).match(salida);
    QVERIFY2(lineas.hasMatch() && lineas.captured(1).toInt() >= 20, qPrintable(salida));
    QRegularExpression logins(QStringLiteral("logins (\\d+) answered (\\d+)"));
    const auto m = logins.match(salida);
    QVERIFY2(m.hasMatch() && m.captured(1).toInt() >= 4 && m.captured(2).toInt() >= 2, qPrintable(salida));
}

void TstStationSim::refusesRemoteConsole()
{
    QProcess p;
    p.start(programa_, {"--host", "192.0.2.1", "--port", "2229"});
    QVERIFY(p.waitForFinished(5000));
    QCOMPARE(p.exitCode(), 2);
    QVERIFY(p.readAllStandardError().contains("loopback"));
    // --help lists the commands typed once connected, beside the options.
    QProcess help;
    help.start(programa_, {"--help"});
    QVERIFY(help.waitForFinished(5000));
    const QByteArray ayuda = help.readAllStandardOutput();
    for (const char *c : {"--port", "login LOGIN PASSWORD", "logout", "chat TEXT", "print PRINTER", "quit"})
        QVERIFY2(ayuda.contains(c), c);
}

// Each simulated station connects from its own loopback address, so a console's limit of
// connections per address meets one connection each; --shared-address puts them all on one.
void TstStationSim::loadModeStationsEachFromOwnAddress()
{
    for (const bool shared : {false, true}) {
        QTcpServer consola;
        // Room for all of them at once, as a console for a large venue has.
        consola.setMaxPendingConnections(1000);
        consola.setListenBacklogSize(1000);
        QVERIFY(consola.listen(QHostAddress::LocalHost, 0));
        QList<QHostAddress> origenes;
        connect(&consola, &QTcpServer::newConnection, this, [&] {
            while (QTcpSocket *s = consola.nextPendingConnection())
                origenes << s->peerAddress();
        });
        QStringList args{"--port", QString::number(consola.serverPort()), "--stations", "300", "--seconds", "1",
                         "--interval-ms", "200"};
        if (shared)
            args << QStringLiteral("--shared-address");
        QProcess p;
        p.start(programa_, args);
        QVERIFY(p.waitForStarted());
        QVERIFY(QTest::qWaitFor([&] { return p.state() == QProcess::NotRunning; }, 30000));
        QCOMPARE(p.exitCode(), 0);
        QCOMPARE(origenes.size(), 300);
        const QSet<QHostAddress> distintos(origenes.begin(), origenes.end());
        QCOMPARE(distintos.size(), shared ? 1 : 300);
        for (const QHostAddress &a : distintos)
            QVERIFY2(a.isLoopback(), qPrintable(a.toString()));
        if (!shared)
            QVERIFY(distintos.contains(QHostAddress(QStringLiteral("127.1.1.44"))));   // station 300
    }
}

QTEST_GUILESS_MAIN(TstStationSim)
#include "tst_station_sim.moc"
