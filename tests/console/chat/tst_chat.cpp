// Chat end to end: texts from a station client over loopback reach the message queue in order
// through the station timer; the operator's texts, typed in the chat window, reach the client in
// order as "MSG" lines with their line breaks removed. The queue's entries blink, keep their
// unread texts and hand them to the chat window when opened.
#include <QtTest>
#include <QPlainTextEdit>
#include <QPushButton>
#include "console/protocol/ServidorPuestos.h"
#include <QTcpSocket>
#include <QTextEdit>
#include <QTreeWidget>
#include "common/StationClient.h"
#include "common/AltaPuestos.h"
#include "common/TestDb.h"
#include "console/chat/ColaMensajes.h"
#include "console/app/PuestosSubsystems.h"
#include "console/stations/StationModel.h"
#include "console/protocol/StationProtocol.h"
#include "console/app/StationProtocolConsole.h"
#include "console/chat/ui/TFrmColaMensajes.h"
#include "console/chat/ui/TFrmMen.h"
#include "shared/tariffs/Tarifas.h"
#include "common/FakeClock.h"

using namespace orv;

class TstChat : public QObject {
    Q_OBJECT
private slots:
    void bothWaysInOrder_data() { orvtest::addEngineRows(); }
    void bothWaysInOrder();
    void queueEntries();
};

void TstChat::bothWaysInOrder()
{
    ORV_TEST_DB_CONTENT(b, orvtest::TestDb::Seeded);
    FakeClock clock{QDateTime(QDate(2026, 1, 5), QTime(10, 0))};
    QTemporaryDir logs;
    PuestosSubsystems subs([&] { return &b.db(); }, &clock, logs.path());
    subs.createStationLists();
    QObject ventana;
    StationProtocol *proto = InstalarProtocolo(subs, new StationProtocol(subs.puestos(), &ventana));
    ColaMensajes cola(subs.puestos());
    subs.puestos().setChat(&cola);
    TFrmColaMensajes frm(cola, 1);
    ServidorPuestos server;
    QObject::connect(&server, &ServidorPuestos::conexionNueva, [&](ConexionPuesto *c) { subs.clientConnected(c); });
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    TTareaCliente *p1 = orvtest::altaPuesto(subs.puestos(), 1);
    orvtest::StationClient c(QStringLiteral("PC1"), QStringLiteral("10.0.0.1"), server.serverPort());
    QVERIFY(c.conectado());
    auto dice = [&](const QString &l) {
        const qint64 antes = proto->mensajesProcesados();
        c.dice(l);
        return QTest::qWaitFor([&] { return proto->mensajesProcesados() > antes; }, 3000);
    };

    // two texts before the station timer runs: both reach the queue, in order
    QVERIFY(dice(QStringLiteral("MSG\tHola")));
    QVERIFY(dice(QStringLiteral("MSG\t¿Me\tayudas? #9 gracias")));
    clock.advanceMs(1000);
    subs.timerPuestos();
    const Conversacion *e = cola.conversacion(1);
    QVERIFY(e);
    QCOMPARE(e->Pendientes, (QStringList{QStringLiteral("Hola"), QStringLiteral("¿Me\tayudas? #9 gracias")}));
    QCOMPARE(e->Parpadeo, ColaMensajes::TicksParpadeo);
    QCOMPARE(frm.lista()->topLevelItemCount(), 1);
    QCOMPARE(frm.lista()->topLevelItem(0)->text(0), QStringLiteral("01"));

    // opened from the queue: two received blocks, the entry cleared and no longer blinking
    frm.lista()->setCurrentItem(frm.lista()->topLevelItem(0));
    frm.JvListViewMensajesDblClick();
    TFrmMen *w = frm.ventana(1);
    QVERIFY(w);
    const QString conversacion = w->editUp()->toPlainText();
    QVERIFY(conversacion.indexOf(u"Hola") < conversacion.indexOf(u"ayudas? #9 gracias"));
    QCOMPARE(conversacion.count(QStringLiteral("Recibido")), 2);
    QVERIFY(cola.conversacion(1)->Pendientes.isEmpty());
    QCOMPARE(cola.conversacion(1)->Parpadeo, 0);

    // the operator answers twice; blanks are not sent; line breaks never reach the wire
    w->editDown()->setPlainText(QStringLiteral("   "));
    QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("BtnOK")), Qt::LeftButton);
    QVERIFY(p1->ChatEnviar.isEmpty());
    w->editDown()->setPlainText(QStringLiteral("Un momento\r\nvoy"));
    QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("BtnOK")), Qt::LeftButton);
    QVERIFY(w->editDown()->toPlainText().isEmpty());
    w->editDown()->setPlainText(QStringLiteral("OFF\t1\nya"));
    QTest::keyClick(w->editDown(), Qt::Key_Return);
    QCOMPARE(p1->ChatEnviar.size(), 2);
    QCOMPARE(w->editUp()->toPlainText().count(QStringLiteral("Enviado")), 2);
    for (int i = 0; i < 3; ++i) {
        const auto antes = c.lineas().size();
        p1->Ping();
        QVERIFY(QTest::qWaitFor([&] { return c.lineas().size() > antes; }, 3000));
    }
    QCOMPARE(c.lineas().at(0), QStringLiteral("MSG\tUn momento voy"));
    QCOMPARE(c.lineas().at(1), QStringLiteral("MSG\tOFF\t1 ya"));
    QVERIFY(c.lineas().at(2).startsWith(u"PING\t"));

    // a text while the station's chat window is the active one goes straight into it
    cola.setPuestoActivo([] { return 1; });
    QVERIFY(dice(QStringLiteral("MSG\tvale")));
    subs.timerPuestos();
    QVERIFY(w->editUp()->toPlainText().endsWith(u"vale"));
    QVERIFY(cola.conversacion(1)->Pendientes.isEmpty());
    QCOMPARE(cola.conversacion(1)->Parpadeo, 0);
}

void TstChat::queueEntries()
{
    orvtest::TestDb base(DbEngine::SQLite, orvtest::TestDb::Seeded);
    TarifasCache tarifas;
    FakeClock clock{QDateTime(QDate(2026, 1, 5), QTime(9, 5))};
    StationModel model([&base] { return &base.db(); }, tarifas, &clock);
    orvtest::altaPuesto(model, 7);
    ColaMensajes cola(model);
    TFrmColaMensajes frm(cola, 1);

    // a text for a station without an entry creates it and blinks it; the blink ends on picture 0
    cola.MensajeRecibido(7, QStringLiteral("uno"));
    QCOMPARE(cola.conversacion(7)->titulo(), QStringLiteral("07"));
    QTreeWidgetItem *entrada = frm.lista()->topLevelItem(0);
    cola.Parpadear();
    QCOMPARE(cola.conversacion(7)->Imagen, 1);
    // the entry blinks in place, so a double click in the middle of a blink still reaches it
    QCOMPARE(frm.lista()->topLevelItem(0), entrada);
    QVERIFY(entrada->font(0).bold());
    cola.Parpadear();
    QCOMPARE(cola.conversacion(7)->Imagen, 0);
    for (int i = 0; i < ColaMensajes::TicksParpadeo; ++i)
        cola.Parpadear();
    QCOMPARE(cola.conversacion(7)->Parpadeo, 0);
    QCOMPARE(cola.conversacion(7)->Imagen, 0);

    // starting a conversation from the station actions: no blinking, the waiting text stays
    cola.MensajeRecibido(7, QStringLiteral("dos"));
    frm.IniciarConversacion(7);
    QCOMPARE(cola.conversacion(7)->Parpadeo, 0);
    QCOMPARE(cola.conversacion(7)->Pendientes.size(), 2);
    QVERIFY(frm.ventana(7)->editUp()->toPlainText().isEmpty());

    // Esc hides the window; opening it again shows the same window with its blocks
    TFrmMen *w = frm.ventana(7);
    w->MostrarRecibido(QStringLiteral("antes"));
    QTest::keyClick(w, Qt::Key_Escape);
    QVERIFY(!w->isVisible());
    QCOMPARE(frm.MuestraConversacion(7, {}), w);
    QVERIFY(w->isVisible());
    QVERIFY(w->editUp()->toPlainText().contains(u"antes"));

    // sending updates the entry's time; a station that does not exist gets nothing
    clock.setNow(QDateTime(QDate(2026, 1, 5), QTime(11, 30)));
    QVERIFY(cola.EnviarMensaje(7, QStringLiteral("hola")));
    QCOMPARE(cola.conversacion(7)->Hora, QLocale().toString(QTime(11, 30), QLocale::ShortFormat));
    QVERIFY(!cola.EnviarMensaje(8, QStringLiteral("hola")));

    // deleting the conversation destroys its window
    frm.lista()->setCurrentItem(frm.lista()->topLevelItem(0));
    QPointer<TFrmMen> guard(w);
    frm.BorrarConversacionClick();
    QVERIFY(guard.isNull());
    QVERIFY(cola.conversaciones().isEmpty());
}

QTEST_MAIN(TstChat)
#include "tst_chat.moc"
