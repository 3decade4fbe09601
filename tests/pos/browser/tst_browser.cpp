// The ticket browser on both engines: a day, from a day on and every day, in ID_TICK order (the
// console's tickets included), read a page at a time by the grid's model.
#include <QtTest>
#include "common/TestDb.h"
#include "pos/browser/BrowserTickets.h"
#include "shared/db/Database.h"
#include "shared/tickets/TicketService.h"

using namespace orv;

class TstBrowser : public QObject {
    Q_OBJECT
private slots:
    void vistas_data() { orvtest::addEngineRows(); }
    void vistas();
    void ticketsAnadidosConLaListaAbierta_data() { orvtest::addEngineRows(); }
    void ticketsAnadidosConLaListaAbierta();
};

void TstBrowser::vistas()
{
    ORV_TEST_DB_CONTENT(t, orvtest::TestDb::Seeded);
    const QDate d0(2026, 3, 1);
    // 3 tickets a day over 200 days, the last one of each day just before midnight.
    {
        Transaction tx(t.db());
        for (int day = 0; day < 200; ++day)
            for (const QTime &h : {QTime(0, 0), QTime(12, 0), QTime(23, 59, 59)}) {
                const QVariant f = t.db().dialect().dateTimeValue(QDateTime(d0.addDays(day), h));
                t.db().exec("INSERT INTO ticket (num_ticket, fecha, hora, importe, npuesto, modo, conta, operador) "
                            "VALUES (?, ?, ?, ?, 0, '', 1, 'x')",
                            {QString::number(day * 3), f, f, Dialect::moneyValue(Money::fromUnits(day))});
            }
        tx.commit();
    }
    BrowserTickets b(t.db());
    using V = BrowserTickets::Vista;
    QCOMPARE(b.contar(V::ConFecha, d0.addDays(10)), 3);
    QCOMPARE(b.contar(V::DesdeFecha, d0.addDays(190)), 30);
    QCOMPARE(b.contar(V::Todas, {}), 600);
    const QList<FilaTicket> dia = b.pagina(V::ConFecha, d0.addDays(10), 0, -1);   // the whole view
    QCOMPARE(dia.size(), 3);
    QVERIFY(dia.at(0).idTick < dia.at(1).idTick);
    QCOMPARE(dia.at(2).fecha.time(), QTime(23, 59, 59));

    ModeloTickets m;
    m.abrir(&b, V::Todas, {});
    QCOMPARE(m.rowCount(), 600);
    QCOMPARE(m.fila(599)->importe, Money::fromUnits(199));
    QCOMPARE(m.fila(250)->numero, QStringLiteral("249"));
    // Pages of the second half are read from the end: the same rows, in order.
    for (int desde : {0, 301, 400, 590})
        QCOMPARE(b.pagina(V::Todas, {}, desde, 20, 600).constFirst().idTick, b.pagina(V::Todas, {}, desde, 20).constFirst().idTick);
    QCOMPARE(b.pagina(V::Todas, {}, 590, 20, 600).size(), 10);
    QCOMPARE(b.pagina(V::Todas, {}, 590, 20, 600).constLast().idTick, m.fila(599)->idTick);
    QVERIFY(!m.fila(600));
    QCOMPARE(m.data(m.index(0, 1)).toString(), QStringLiteral("01/03/2026"));
    m.abrir(&b, V::ConFecha, d0.addDays(500));
    QCOMPARE(m.rowCount(), 0);
    QVERIFY(!m.fila(0));
}

// Another program records tickets while the list is open: every ticket of the list is still shown
// once, in order, whichever page is read afterwards.
void TstBrowser::ticketsAnadidosConLaListaAbierta()
{
    ORV_TEST_DB_CONTENT(t, orvtest::TestDb::Seeded);
    TicketService consola(t.db(), QStringLiteral("consola"));
    QList<int> ids;
    {
        Transaction tx(t.db());
        for (int i = 0; i < 1000; ++i)
            ids << consola.EmitirTicket(Money::fromUnits(1), 1, ModoContador, false).idTick;
        tx.commit();
    }
    BrowserTickets b(t.db());
    ModeloTickets m;
    m.abrir(&b, BrowserTickets::Vista::ConFecha, QDate::currentDate());
    QCOMPARE(m.rowCount(), 1000);
    QCOMPARE(m.fila(999)->idTick, ids.last());   // the browser opens on the last ticket
    auto otro = t.connect();
    TicketService tpv(*otro, QStringLiteral("tpv"));
    for (int i = 0; i < 3; ++i)
        tpv.EmitirTicket(Money::fromUnits(2), 0, QString(), true);
    QList<int> vistos;
    for (int row = 0; row < m.rowCount(); ++row)
        vistos << m.fila(row)->idTick;
    QCOMPARE(vistos, ids);
    // Opened again, the new tickets are there.
    m.abrir(&b, BrowserTickets::Vista::ConFecha, QDate::currentDate());
    QCOMPARE(m.rowCount(), 1003);
}

QTEST_GUILESS_MAIN(TstBrowser)
#include "tst_browser.moc"
