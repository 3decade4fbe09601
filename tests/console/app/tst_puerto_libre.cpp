// The port the process tests give a console: never one the system could hand to another
// program's listen or connection meanwhile, and free on every address the console listens on.
#include "common/ConsolaProceso.h"
#include <QtTest>

class TstPuertoLibre : public QObject {
    Q_OBJECT
private slots:
    void outsideTheSystemsOwnPorts()
    {
        const auto [primero, ultimo] = orvtest::puertosDelSistema();
        for (int i = 0; i < 20; ++i) {
            const quint16 port = orvtest::freePort();
            QVERIFY(port >= 1024);
            QVERIFY2(port < primero || port > ultimo, qPrintable(QString::number(port)));
            QTcpServer console;
            QVERIFY2(console.listen(QHostAddress::Any, port), qPrintable(console.errorString()));
        }
    }
};

QTEST_GUILESS_MAIN(TstPuertoLibre)
#include "tst_puerto_libre.moc"
