#pragma once
// A small venue for the listing tests, the same on both engines: six tickets around midnight of
// 10 and 11 March 2026 by three operator spellings (one with a quote), their lines (articles,
// station sessions, a voucher), two accounts and a prepaid code with movements written by the
// account store, two articles with stock entries. The expected totals in the tests are worked out by hand from this table.
#include "shared/accounts/Cuentas.h"
#include "shared/db/Database.h"
#include <QDateTime>

namespace listingfixture {

inline QDateTime at(int day, int h, int m, int s, int ms = 0)
{
    return QDateTime(QDate(2026, 3, day), QTime(h, m, s, ms));
}

inline qint64 ticket(orv::Database &db, const QString &num, const QDateTime &when, qint64 importe, const QString &op,
                     const QString &obs = {})
{
    const QVariant t = db.dialect().dateTimeValue(when);
    return db.insertReturning(
                 QStringLiteral("INSERT INTO ticket (NUM_TICKET, FECHA, HORA, IMPORTE, NPUESTO, MODO, CONTA, OPERADOR, "
                                "OBSERVACIONES) VALUES (?, ?, ?, ?, 0, '', 0, ?, ?)"),
                 {num, t, t, QVariant::fromValue<qlonglong>(importe), op, obs}, QStringLiteral("ID_TICK"))
        .toLongLong();
}

inline void line(orv::Database &db, qint64 idTick, int idArt, double cant, qint64 precio, qint64 importe,
                 const QString &articulo, const QString &codigo, int bono)
{
    db.exec(QStringLiteral("INSERT INTO lintick (ID_TICK, ID_ART, IMPORTE, CANT, PRECIO, ARTICULO, CODIGO, BONO, IDTAX) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, 1)"),
            {idTick, idArt, QVariant::fromValue<qlonglong>(importe), cant, QVariant::fromValue<qlonglong>(precio), articulo,
             codigo, bono});
}

// Movements are written by the account store, as the console writes them; only their stamp (the
// server's now) is moved to the fixture's day.
inline void redate(orv::Database &db, const QDateTime &when)
{
    const QVariant t = db.dialect().dateTimeValue(when);
    db.exec(QStringLiteral("UPDATE movcuentas SET FECHA = ?, HORA = ? WHERE ID = (SELECT MAX(ID) FROM movcuentas)"), {t, t});
}

inline void moneyMovement(orv::Database &db, const QString &cuenta, const QDateTime &when, qint64 ant, qint64 fin)
{
    orv::CuentasStore([&db] { return &db; })
        .Update_Mov_Cuenta(cuenta, QString(), QStringLiteral("x"), orv::Money::fromRaw(ant), orv::Money::fromRaw(fin - ant),
                           orv::Money::fromRaw(fin), false);
    redate(db, when);
}

inline void timeMovement(orv::Database &db, const QString &cuenta, const QDateTime &when, qint64 ant, qint64 fin)
{
    orv::CuentasStore([&db] { return &db; })
        .Update_Mov_Ti_Cuenta(cuenta, QString(), QStringLiteral("x"), qAbs(fin - ant), ant, fin, false, fin < ant);
    redate(db, when);
}

// A top-up writes the copies sold ("10"), a printed job the pages taken ("-6").
inline void copiesMovement(orv::Database &db, const QString &cuenta, const QDateTime &when, int ant, int fin)
{
    orv::CuentasStore([&db] { return &db; })
        .Update_Mov_Copias_Cuenta(cuenta, QString(), QStringLiteral("x"), QString::number(fin - ant), ant, fin, false);
    redate(db, when);
}

struct Ids {
    qint64 cafe = 0, te = 0;
};

// Money in 1/10000 units: 12.50 is 125000.
inline Ids fill(orv::Database &db)
{
    Ids ids;
    db.exec(QStringLiteral("INSERT INTO familias (familia) VALUES ('Bebidas')"));
    db.exec(QStringLiteral("INSERT INTO familias (familia) VALUES ('Infusiones')"));
    ids.cafe = db.insertReturning(QStringLiteral("INSERT INTO articulos (CODIGO, ARTICULO, PRECIO, Stock, id_fam) "
                                                 "VALUES ('CAFE', 'Café solo', 12500, 20, 1)"), {}, QStringLiteral("ID")).toLongLong();
    ids.te = db.insertReturning(QStringLiteral("INSERT INTO articulos (CODIGO, ARTICULO, PRECIO, Stock, id_fam) "
                                               "VALUES (?, 'Té verde', 10000, 5, 2)"), {QStringLiteral("T'E")},
                                QStringLiteral("ID")).toLongLong();
    db.exec(QStringLiteral("INSERT INTO bonos (CODIGO, DESCRIPCION, PRECIO, TIEMPO_BONO) "
                           "VALUES ('B1H', 'Bono 1 hora', 50000, 60)"));

    // T1 #999  10 Mar 09:15  ANA        12.50: 2 x CAFE 1.25 = 2.50, session 10.00
    const qint64 t1 = ticket(db, QStringLiteral("999"), at(10, 9, 15, 0), 125000, QStringLiteral("ANA"));
    line(db, t1, int(ids.cafe), 2, 12500, 25000, QStringLiteral("Café solo"), QStringLiteral("CAFE"), 0);
    line(db, t1, -1, 1, 100000, 100000, QStringLiteral("Sesión puesto 3"), QString(), 0);
    // T2 #1000 10 Mar 22:30  O'Brien     5.00: voucher B1H
    const qint64 t2 = ticket(db, QStringLiteral("1000"), at(10, 22, 30, 0), 50000, QStringLiteral("O'Brien"));
    line(db, t2, 0, 1, 50000, 50000, QStringLiteral("Bono 1 hora"), QStringLiteral("B1H"), 1);
    // T3 #1001 11 Mar 05:59:59.400 ANA   3.00: 2 x CAFE 1.50
    const qint64 t3 = ticket(db, QStringLiteral("1001"), at(11, 5, 59, 59, 400), 30000, QStringLiteral("ANA"));
    line(db, t3, int(ids.cafe), 2, 15000, 30000, QStringLiteral("Café solo"), QStringLiteral("CAFE"), 0);
    // T4 #1002 11 Mar 06:00:01 ana       7.00: session
    const qint64 t4 = ticket(db, QStringLiteral("1002"), at(11, 6, 0, 1), 70000, QStringLiteral("ana"));
    line(db, t4, -1, 1, 70000, 70000, QStringLiteral("Sesión puesto 4"), QString(), 0);
    // T5 #1003 12 Mar 00:00:00 ANA       1.00: 1 x T'E
    const qint64 t5 = ticket(db, QStringLiteral("1003"), at(12, 0, 0, 0), 10000, QStringLiteral("ANA"));
    line(db, t5, int(ids.te), 1, 10000, 10000, QStringLiteral("Té verde"), QStringLiteral("T'E"), 0);
    // T6 #998  9 Mar 23:59:59.999 ANA    4.00: session
    const qint64 t6 = ticket(db, QStringLiteral("998"), at(9, 23, 59, 59, 999), 40000, QStringLiteral("ANA"));
    line(db, t6, -1, 1, 40000, 40000, QStringLiteral("Sesión puesto 1"), QString(), 0);

    // Accounts: ADA (10.00), ZOE (5.00), the prepaid code P1 (never listed).
    const QVariant alta = db.dialect().dateTimeValue(at(1, 10, 0, 0));
    for (const auto &[login, tipo, credito] : {std::tuple{"ZOE", "0", 50000}, std::tuple{"ADA", "2", 100000},
                                               std::tuple{"P1", "9", 0}})
        db.exec(QStringLiteral("INSERT INTO cuentas (Login, Pass, Nombre, Tipo, Credito, BonoTiempo, BonoCopias, Alta, Ultima) "
                               "VALUES (?, 'x', ?, ?, ?, 3600, 10, ?, ?)"),
                {QString::fromLatin1(login), QStringLiteral("Holder ") + QString::fromLatin1(login), QString::fromLatin1(tipo),
                 QVariant::fromValue<qlonglong>(credito), alta, alta});
    // ZOE's money: 10.00 -> 5.00 (a charge), 5.00 -> 8.00 (a credit); time 3600 -> 1800 (a session)
    // and 1800 -> 5400 (a voucher); copies 0 -> 10 (a voucher) and 10 -> 4 (a printed job).
    moneyMovement(db, QStringLiteral("ZOE"), at(10, 10, 0, 0), 100000, 50000);
    moneyMovement(db, QStringLiteral("ZOE"), at(10, 11, 0, 0), 50000, 80000);
    timeMovement(db, QStringLiteral("ZOE"), at(10, 12, 0, 0), 3600, 1800);
    timeMovement(db, QStringLiteral("ZOE"), at(11, 9, 0, 0), 1800, 5400);
    copiesMovement(db, QStringLiteral("ZOE"), at(11, 12, 0, 0), 0, 10);
    copiesMovement(db, QStringLiteral("ZOE"), at(11, 13, 0, 0), 10, 4);
    moneyMovement(db, QStringLiteral("P1"), at(10, 10, 0, 0), 0, 10000);

    // Stock entries: CAFE +10 and +5 on the 10th, T'E +3 on the 11th.
    for (const auto &[art, when, qty] : {std::tuple{ids.cafe, at(10, 8, 0, 0), 10.0}, std::tuple{ids.cafe, at(10, 12, 0, 0), 5.0},
                                         std::tuple{ids.te, at(11, 9, 0, 0), 3.0}}) {
        const QVariant t = db.dialect().dateTimeValue(when);
        db.exec(QStringLiteral("INSERT INTO movtpv (ID_ART, FECHA, HORA, STOCK_MOV, OPERADOR, Num_Tick) VALUES (?, ?, ?, ?, 'ANA', '')"),
                {art, t, t, qty});
    }
    return ids;
}

} // namespace listingfixture
