// Wake-on-LAN: the 102-byte packet from every way of writing a MAC, the packet received on a
// loopback socket (never the local network), the stations a wake pass reads on both engines, and
// the wake dialog sending to an address the test chose.
#include <QtTest>
#include <QUdpSocket>
#include <QNetworkDatagram>
#include <QSqlRecord>
#include <QTreeWidget>
#include <QPushButton>
#include "common/TestDb.h"
#include "console/admin/ui/TFrmWol.h"
#include "console/admin/WolPaquete.h"
#include "platform/ProgramPaths.h"
#include "shared/db/Database.h"

using namespace orv;

namespace {

QByteArray esperado(const QByteArray &mac6)
{
    QByteArray p(6, char(0xFF));
    for (int i = 0; i < 16; ++i)
        p += mac6;
    return p;
}

void puesto(Database &db, int n, const QVariant &ip, const QVariant &mac, int grupo)
{
    db.query(QStringLiteral("INSERT INTO puestos (npuesto, ip, host, mac, grupo) VALUES (?, ?, ?, ?, ?)"))
        .bind(n).bind(ip).bind(QStringLiteral("PC%1").arg(n)).bind(mac).bind(grupo).exec();
}

} // namespace

class TstWol : public QObject {
    Q_OBJECT
private slots:
    void paquete_data();
    void paquete();
    void recibidoEnLoopback();
    void direccionQueNoEs();
    void destinos_data() { orvtest::addEngineRows(); }
    void destinos();
    void dialogo();
};

void TstWol::paquete_data()
{
    QTest::addColumn<QString>("mac");
    QTest::addColumn<QByteArray>("bytes");   // the six MAC bytes; empty: no packet
    const QByteArray m = QByteArray::fromHex("001a2b3c4d01");
    QTest::newRow("hyphens") << "00-1A-2B-3C-4D-01" << m;
    QTest::newRow("colons") << "00:1a:2b:3c:4d:01" << m;
    QTest::newRow("bare") << "001A2B3C4D01" << m;
    QTest::newRow("extra characters ignored") << "00-1A-2B-3C-4D-01-FF" << m;
    QTest::newRow("unreadable pair gives 0") << "ZZ-1A-2B-3C-4D-01" << QByteArray::fromHex("001a2b3c4d01");
    QTest::newRow("ten digits: nothing") << "00-1A-2B-3C-4D" << QByteArray();
    QTest::newRow("empty: nothing") << "" << QByteArray();
}

void TstWol::paquete()
{
    QFETCH(QString, mac);
    QFETCH(QByteArray, bytes);
    const QByteArray p = PaqueteWol(mac);
    if (bytes.isEmpty()) {
        QVERIFY(p.isEmpty());
        QVERIFY(!EnviarWOL(mac, QStringLiteral("127.0.0.1"), 9));
        return;
    }
    QCOMPARE(p.size(), 102);
    QCOMPARE(p, esperado(bytes));
}

void TstWol::recibidoEnLoopback()
{
    QUdpSocket rx;
    QVERIFY(rx.bind(QHostAddress::LocalHost, 0));
    QVERIFY(EnviarWOL(QStringLiteral("00-1A-2B-3C-4D-07"), QStringLiteral("127.0.0.1"), rx.localPort()));
    QVERIFY(QTest::qWaitFor([&] { return rx.hasPendingDatagrams(); }, 3000));
    const QNetworkDatagram d = rx.receiveDatagram();
    QCOMPARE(d.data(), esperado(QByteArray::fromHex("001a2b3c4d07")));
    QVERIFY(!rx.hasPendingDatagrams());   // one datagram
}

void TstWol::direccionQueNoEs()
{
    // A host name is not looked up and nothing goes anywhere.
    QVERIFY(!EnviarWOL(QStringLiteral("00-1A-2B-3C-4D-07"), QStringLiteral("pc01.example"), 9));
    QVERIFY(!EnviarWOL(QStringLiteral("00-1A-2B-3C-4D-07"), QStringLiteral("10.0.0.300"), 9));
}

void TstWol::destinos()
{
    ORV_TEST_DB_CONTENT(t, orvtest::TestDb::Seeded);
    Database &db = t.db();
    db.query(QStringLiteral("INSERT INTO Grupos (ID, Nombre) VALUES (?, ?)")).bind(1).bind(QStringLiteral("Sala")).exec();
    db.query(QStringLiteral("INSERT INTO Grupos (ID, Nombre) VALUES (?, ?)")).bind(2).bind(QString()).exec();
    puesto(db, 3, QStringLiteral("10.0.0.3"), QStringLiteral("00-1A-2B-3C-4D-03"), 1);
    puesto(db, 1, QStringLiteral("10.0.0.1"), QVariant(), 1);
    puesto(db, 2, QStringLiteral("10.0.0.2"), QStringLiteral("00-1A-2B-3C-4D-02"), 2);
    db.exec(QStringLiteral("UPDATE opciones SET Host = ?"), {0});

    auto numeros = [](const QList<DestinoWol> &l) {
        QList<int> r;
        for (const DestinoWol &d : l)
            r << d.npuesto;
        return r;
    };
    QList<DestinoWol> l = DestinosWol(db, 0, 0);
    QCOMPARE(numeros(l), (QList<int>{1, 2, 3}));
    QVERIFY(l[0].mac.isEmpty());
    QCOMPARE(l[2].mac, QStringLiteral("00-1A-2B-3C-4D-03"));
    QCOMPARE(l[2].direccion, QStringLiteral("10.0.0.3"));
    QCOMPARE(numeros(DestinosWol(db, 0, 1)), (QList<int>{1, 3}));
    // a group without a name, or one that does not exist: every station
    QCOMPARE(numeros(DestinosWol(db, 0, 2)), (QList<int>{1, 2, 3}));
    QCOMPARE(numeros(DestinosWol(db, 0, 9)), (QList<int>{1, 2, 3}));
    QCOMPARE(numeros(DestinosWol(db, 2, 0)), (QList<int>{2}));
    QVERIFY(DestinosWol(db, 42, 0).isEmpty());
    // host mode: broadcast
    db.exec(QStringLiteral("UPDATE opciones SET Host = ?"), {1});
    QVERIFY(DestinosWol(db, 3, 0).at(0).direccion.isEmpty());
}

void TstWol::dialogo()
{
    // The dialog sends one packet per station with a MAC, here to loopback whatever the station's
    // address, and lists the station without one as failed.
    QUdpSocket rx;
    QVERIFY(rx.bind(QHostAddress::LocalHost, 0));
    const quint16 port = rx.localPort();
    // With the shipped texts, whatever blanks they end in.
    ProgramPaths::setHome(qEnvironmentVariable("ORV_SOURCE_DIR") + QStringLiteral("/resources"));
    TFrmWol dlg(1, false);
    ProgramPaths::setHome({});
    QStringList direcciones;
    dlg.setDestinos([] {
        return QList<DestinoWol>{{1, QString(), QStringLiteral("10.0.0.1")},
                                 {2, QStringLiteral("00:1A:2B:3C:4D:02"), QString()},
                                 {3, QStringLiteral("00:1A:2B:3C:4D:03"), QString()}};
    });
    dlg.setEnviar([&](const QString &mac, const QString &dir) {
        direcciones << dir;
        // Station 3's packet cannot be sent: the list says so, not that it has no address.
        return mac.endsWith(QLatin1String("03")) ? false : EnviarWOL(mac, QStringLiteral("127.0.0.1"), port);
    });
    dlg.findChild<QPushButton *>(QStringLiteral("BtnOK"))->click();
    QVERIFY(QTest::qWaitFor([&] { return rx.hasPendingDatagrams(); }, 3000));
    QCOMPARE(rx.receiveDatagram().data(), esperado(QByteArray::fromHex("001a2b3c4d02")));
    QCOMPARE(direcciones, (QStringList{QString(), QString()}));
    QTreeWidget *tree = dlg.arbol();
    QCOMPARE(tree->topLevelItemCount(), 2);
    QCOMPARE(tree->topLevelItem(0)->childCount(), 3);
    QCOMPARE(tree->topLevelItem(0)->child(0)->text(0), QStringLiteral("Sin dirección MAC: puesto 1..."));
    QCOMPARE(tree->topLevelItem(0)->child(1)->text(0), QStringLiteral("Paquete enviado al puesto 2: 00:1A:2B:3C:4D:02..."));
    QCOMPARE(tree->topLevelItem(0)->child(2)->text(0), QStringLiteral("No se pudo enviar al puesto 3: 00:1A:2B:3C:4D:03..."));
    QVERIFY(!dlg.findChild<QPushButton *>(QStringLiteral("BtnOK"))->isEnabled());
}

QTEST_MAIN(TstWol)
#include "tst_wol.moc"
