// The supervision lists on SQLite and PostgreSQL: today's movements and station tickets not yet
// accounted, their texts by kind, the order option, and marking one or all rows accounted.
#include <QtTest>
#include "common/TestDb.h"
#include "console/supervision/Supervision.h"
#include "common/FakeClock.h"
#include "shared/money/Money.h"

using namespace orv;

namespace {

// Fixed current instant for the FakeClock; every row below is dated by an offset from it, so
// "today" and the sort order follow from these offsets.
const QDateTime Hoy(QDate(2026, 3, 10), QTime(18, 30));

// Inserts one movcuentas row; saldos must hold six values in the column order listed below, passed
// through unchanged, so a null QVariant stores NULL. CONTA 0 leaves the row unaccounted.
void movimiento(Database &db, const QString &cuenta, int tipo, const QDateTime &cuando, const QVariantList &saldos,
                int conta = 0)
{
    const Dialect &d = db.dialect();
    // saldos: SALDO_ANT, SALDO_MOV, SALDO_FIN, SALDOTI_ANT_BONO, SALDOTI_MOV, SALDOTI_FIN_BONO
    db.exec(QStringLiteral("INSERT INTO movcuentas (CUENTA, TIPOMOV, FECHA, HORA, CONCEPTO, SALDO_ANT, SALDO_MOV, SALDO_FIN, "
                           "SALDOTI_ANT_BONO, SALDOTI_MOV, SALDOTI_FIN_BONO, CONTA) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {cuenta, tipo, d.dateTimeValue(cuando), d.timeOfDayValue(cuando.time()), QStringLiteral("Recarga"), saldos[0],
             saldos[1], saldos[2], saldos[3], saldos[4], saldos[5], conta});
}

// Inserts one station ticket with mode "Contador"; npuesto 0 is the point of sale, which the list
// leaves out.
void ticket(Database &db, int npuesto, const QString &num, const QDateTime &cuando, Money importe, int conta = 0)
{
    const Dialect &d = db.dialect();
    db.exec(QStringLiteral("INSERT INTO ticket (NUM_TICKET, FECHA, HORA, IMPORTE, NPUESTO, MODO, CONTA) VALUES (?, ?, ?, ?, ?, ?, ?)"),
            {num, d.dateTimeValue(cuando), d.timeOfDayValue(cuando.time()), Dialect::moneyValue(importe), npuesto,
             QStringLiteral("Contador"), conta});
}

// Whole currency units converted to the dialect's stored money value, so the rows match what Money
// formatting expects.
QVariant m(qint64 unidades) { return Dialect::moneyValue(Money::fromUnits(unidades)); }

} // namespace

class TstSupervision : public QObject {
    Q_OBJECT
private slots:
    // Each test runs once per engine row that addEngineRows adds.
    void movimientos_data() { orvtest::addEngineRows(); }
    void movimientos();
    void tickets_data() { orvtest::addEngineRows(); }
    void tickets();
};

void TstSupervision::movimientos()
{
    ORV_TEST_DB_CONTENT(t, orvtest::TestDb::Seeded);
    Database &db = t.db();
    const QVariant n;
    // Time-type movement with only the SALDOTI columns set; 3725 seconds is 1 h 2 min 5 s, shown
    // as "1:02:05".
    movimiento(db, "ANA", 0, Hoy.addSecs(-3600), {n, n, n, 3725, QStringLiteral("-600"), -5});
    movimiento(db, "LUIS", 1, Hoy.addSecs(-1800), {m(10), m(5), m(15), n, n, n});
    movimiento(db, "EVA", 1, Hoy.addSecs(-900), {n, m(5), m(5), n, n, n});
    movimiento(db, "COPIAS", 2, Hoy.addSecs(-60), {n, n, n, 10, QStringLiteral("2"), 8});
    // Dated a day earlier, so it is left out of today's list but still accounted by
    // ContabilizarMovimientos.
    movimiento(db, "AYER", 1, Hoy.addDays(-1), {m(1), m(1), m(2), n, n, n});
    // Already accounted (CONTA 1), so it never appears.
    movimiento(db, "YA", 1, Hoy, {m(1), m(1), m(2), n, n, n}, 1);
    FakeClock clock(Hoy);
    const QLocale loc(QLocale::Spanish, QLocale::Spain);
    Supervision s(db, &clock, loc);

    s.setOrdenAscendente(true);
    QList<FilaSupervision> r = s.Movimientos();
    // Six rows inserted, minus yesterday's and the accounted one.
    QCOMPARE(r.size(), 4);
    QCOMPARE(r[0].caption, QStringLiteral("ANA"));
    QCOMPARE(r[0].imagen, 2);
    QCOMPARE(r[0].columnas.mid(3), (QStringList{"1:02:05", "-600", "---"}));   // a negative balance
    QCOMPARE(r[0].columnas[0], loc.toString(Hoy.date(), QLocale::ShortFormat));
    // One hour before 18:30, printed from the stored time of day as is.
    QCOMPARE(r[0].columnas[1], QStringLiteral("17:30:00"));   // no time zone
    QCOMPARE(r[1].imagen, 3);
    QCOMPARE(r[1].columnas.size(), 6);
    QCOMPARE(r[1].columnas[3], Money::fromUnits(10).toCurrencyString(loc));
    QCOMPARE(r[2].columnas.size(), 3);   // money without a previous balance: date, time, concept only
    QCOMPARE(r[3].imagen, 15);
    QCOMPARE(r[3].columnas.mid(3), (QStringList{"10", "2", "8"}));

    s.setOrdenAscendente(false);
    r = s.Movimientos();
    // Descending puts the newest first: COPIAS at 60 seconds before now.
    QCOMPARE(r.first().caption, QStringLiteral("COPIAS"));
    QVERIFY(!s.ordenAscendente());

    s.ContabilizarMovimiento(r.first().dato);
    // Accounting by the row's dato removes just that row.
    QCOMPARE(s.Movimientos().size(), 3);
    // Every movement not yet accounted, of any day.
    s.ContabilizarMovimientos();
    // Zero left in the table confirms yesterday's row was marked too.
    QCOMPARE(s.Movimientos().size(), 0);
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM movcuentas WHERE CONTA = 0").toInt(), 0);
}

void TstSupervision::tickets()
{
    ORV_TEST_DB_CONTENT(t, orvtest::TestDb::Seeded);
    Database &db = t.db();
    ticket(db, 3, "00012", Hoy.addSecs(-600), Money::fromRaw(25000));
    ticket(db, 5, "00013", Hoy.addSecs(-60), Money::fromUnits(1));
    ticket(db, 0, "00014", Hoy, Money::fromUnits(7));              // point of sale
    ticket(db, 4, "00011", Hoy.addDays(-2), Money::fromUnits(3));  // older
    ticket(db, 6, "00010", Hoy, Money::fromUnits(3), 1);           // accounted
    FakeClock clock(Hoy);
    const QLocale loc(QLocale::English, QLocale::UnitedKingdom);
    Supervision s(db, &clock, loc);
    s.setOrdenAscendente(true);
    QList<FilaSupervision> r = s.TicketsPuestos();
    // Of five tickets, the point of sale's, the older one and the accounted one are dropped.
    QCOMPARE(r.size(), 2);
    QCOMPARE(r[0].caption, QStringLiteral("3"));
    QCOMPARE(r[0].imagen, 8);
    QCOMPARE(r[0].columnas[0], QStringLiteral("00012"));
    QCOMPARE(r[0].columnas[3], QStringLiteral("Contador"));
    QCOMPARE(r[0].columnas[4], Money::fromRaw(25000).toCurrencyString(loc));
    s.setOrdenAscendente(false);
    r = s.TicketsPuestos();
    // Station 5's ticket, 60 seconds old, is newer than station 3's at 600 seconds.
    QCOMPARE(r[0].caption, QStringLiteral("5"));
    s.ContabilizarTicket(r[0].dato);
    // Only station 3's ticket remains after station 5's is accounted.
    QCOMPARE(s.TicketsPuestos().size(), 1);
    QCOMPARE(db.scalar("SELECT CONTA FROM ticket WHERE NUM_TICKET = '00013'").toInt(), 1);
    // All: also the point of sale's and older tickets, which the list does not show.
    s.ContabilizarTickets();
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM ticket WHERE CONTA = 0").toInt(), 0);
}

// Runs without a GUI, since Supervision only reads and writes the database.
QTEST_GUILESS_MAIN(TstSupervision)
#include "tst_supervision.moc"
