// Closes the database refuses: kept in the journal, shown once (and the notice taken back once
// they are applied), retried with back-off without holding the stations, applied exactly once;
// the journal applied at the next start, also when the crash came after the commit or after a
// later close of the station whose entry never reached the disk; sessions begun while the
// database refuses them kept in the journal and back at their stations after a crash. Both
// engines, through the console's subsystems and the station protocol over loopback.
#include "common/CarpetaSinEscritura.h"
#include "common/ConsolaLoopback.h"
#include "shared/db/Disponibilidad.h"
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace orv;
using S = StationState;

namespace {

Ttarifas fija()
{
    Ttarifas t;
    t.Nombre = QStringLiteral("Fija");
    t.CosHora = Money::fromUnits(3);
    t.CosMin = Money::fromRaw(5000);
    return t;
}

void venue(Database &db)
{
    db.exec(QStringLiteral("UPDATE opciones SET cad_cue = 2, host = 0"));
    for (const char *login : {"ANA", "EVA"})
        db.exec(QStringLiteral("INSERT INTO cuentas (login, pass, tipo, tarifa, credito, bonotiempo, bloquear, desactivada, "
                               "intropass, nomodpass, id_level) VALUES (?, 'SECRET', '0', 'Fija', 500000, 0, 0, 0, 0, 0, 3)"),
                {QString::fromLatin1(login)});
    for (int n = 1; n <= 2; ++n)
        db.exec(QStringLiteral("INSERT INTO puestos (npuesto, ip, host, estado, libre, volumen) VALUES (?, ?, ?, 11, '0', 0)"),
                {n, QStringLiteral("10.0.0.%1").arg(n), QStringLiteral("PC%1").arg(n)});
}

struct Consola : orvtest::ConsolaLoopback {
    explicit Consola(orvtest::TestDb &b) : ConsolaLoopback(b, fija()) { subs.createStations(); }
    void tick(std::int64_t ms = 1000)
    {
        clock.advanceMs(ms);
        subs.timerPuestos();
    }
    Money credito(const QString &login)
    {
        return Dialect::toMoney(db().scalar(QStringLiteral("SELECT credito FROM cuentas WHERE login = ?"), {login}));
    }
    int movimientos(const QString &login)
    {
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM movcuentas WHERE cuenta = ?"), {login}).toInt();
    }
    int diario() { return QDir(subs.carpetaCierres()).entryList({QStringLiteral("*.cierre")}).size(); }
    int filas() { return QDir(subs.carpetaCierres()).entryList({QStringLiteral("*.puesto")}).size(); }
    // What the journal holds now, copied aside: what a crash at this moment leaves on disk.
    void copiarDiario(const QString &destino)
    {
        QDir().mkpath(destino);
        for (const QString &f : QDir(subs.carpetaCierres()).entryList(QDir::Files))
            QFile::copy(subs.carpetaCierres() + QLatin1Char('/') + f, destino + QLatin1Char('/') + f);
    }
    // Started again on the database as it is and on that journal.
    void reiniciar(const QString &copia)
    {
        QDir(subs.carpetaCierres()).removeRecursively();
        copiarDiarioDe(copia);
        model().DestruirLista();
        for (const char *login : {"ANA", "EVA"})
            while (subs.cuentas().CuentaEnUso(QString::fromLatin1(login)))
                subs.cuentas().QuitarCuentaEnUso(QString::fromLatin1(login));
        subs.createStationLists();
        subs.createStations();
    }
    void copiarDiarioDe(const QString &origen)
    {
        QDir().mkpath(subs.carpetaCierres());
        for (const QString &f : QDir(origen).entryList(QDir::Files))
            QFile::copy(origen + QLatin1Char('/') + f, subs.carpetaCierres() + QLatin1Char('/') + f);
    }
};

// Another program holding the write lock (SQLite) or the stations' and accounts' tables
// (PostgreSQL; they are still read).
void bloquear(Database &otra)
{
    if (otra.engine() == DbEngine::SQLite) {
        otra.exec(QStringLiteral("BEGIN IMMEDIATE"));
    } else {
        otra.exec(QStringLiteral("BEGIN"));
        otra.exec(QStringLiteral("LOCK TABLE puestos, cuentas IN EXCLUSIVE MODE"));
    }
}

// Holds the journal's worker before each batch of disk work until that batch is let through.
struct Compuerta {
    std::mutex m;
    std::condition_variable cv;
    int permisos = 0;
    int esperando = 0;
    void pasar()
    {
        std::unique_lock<std::mutex> l(m);
        ++esperando;
        cv.wait(l, [this] { return permisos > 0; });
        --permisos;
        --esperando;
    }
    void permitir(int n)
    {
        {
            std::lock_guard<std::mutex> l(m);
            permisos += n;
        }
        cv.notify_all();
    }
    bool retenido()
    {
        std::lock_guard<std::mutex> l(m);
        return esperando > 0;
    }
};

// Whatever a test's end, the worker is let go before the console goes.
struct AbrirAlFinal {
    Compuerta &c;
    ~AbrirAlFinal() { c.permitir(1000); }
};

} // namespace

class TstCierresPendientes : public QObject {
    Q_OBJECT
private slots:
    void refusedClosesWaitAndApplyOnce_data() { orvtest::addEngineRows(); }
    void refusedClosesWaitAndApplyOnce();
    void journalAtStartAppliedOnce_data() { orvtest::addEngineRows(); }
    void journalAtStartAppliedOnce();
    void closesWaitForTheDisk_data() { orvtest::addEngineRows(); }
    void closesWaitForTheDisk();
    void aSaleAtTheStationTakesItsCloseAlong_data() { orvtest::addEngineRows(); }
    void aSaleAtTheStationTakesItsCloseAlong();
    void sessionsBegunWhileRefusedComeBack_data() { orvtest::addEngineRows(); }
    void sessionsBegunWhileRefusedComeBack();
    void aJournalThatCannotBeWrittenChargesNothingTwice_data() { orvtest::addEngineRows(); }
    void aJournalThatCannotBeWrittenChargesNothingTwice();
};

void TstCierresPendientes::refusedClosesWaitAndApplyOnce()
{
    ORV_TEST_DB_CONTENT(b, orvtest::TestDb::Seeded);
    venue(b.db());
    Consola c(b);
    QCOMPARE(c.model().count(), 2);
    TTareaCliente *p1 = c.model().at(0);
    auto c1 = c.cliente(1);
    auto c2 = c.cliente(2);
    QVERIFY(c.dice(*c1, QStringLiteral("CLI\tANA\tSECRET")));
    QVERIFY(c.dice(*c2, QStringLiteral("CLI\tEVA\tSECRET")));
    QCOMPARE(p1->Estado, S::Contador);
    c.tick();
    c.tick(30 * 60 * 1000);
    const Money coste = p1->Coste;
    QVERIFY(coste > Money());

    auto otra = b.connect();
    bloquear(*otra);
    // The logout is answered at once, without the whole busy timeout, and the station is free.
    QElapsedTimer reloj;
    reloj.start();
    QVERIFY(c.dice(*c1, QStringLiteral("CLINO\t")));
    QVERIFY2(reloj.elapsed() < 1500, qPrintable(QString::number(reloj.elapsed())));
    QCOMPARE(p1->Estado, S::Libre);
    QVERIFY(p1->Cuenta.isEmpty());
    QCOMPARE(c.model().cierresPendientes().size(), std::size_t(1));
    // Tried once its entry is on disk.
    QTRY_COMPARE(c.diario(), 1);
    QTRY_VERIFY(c.model().fallandoDesde().isValid());
    QCOMPARE(c.subs.avisos().aperturas(), 1);
    QVERIFY(c.subs.avisos().abierto(AvisosConsola::Cierres));
    // A second close meanwhile waits behind it, without another notice; ticks stay short.
    QVERIFY(c.dice(*c2, QStringLiteral("CLINO\t")));
    QCOMPARE(c.model().cierresPendientes().size(), std::size_t(2));
    for (int i = 0; i < 6; ++i) {
        reloj.restart();
        c.tick();
        QVERIFY2(reloj.elapsed() < 700, qPrintable(QString::number(reloj.elapsed())));
    }
    QCOMPARE(c.model().cierresPendientes().size(), std::size_t(2));
    QCOMPARE(c.subs.avisos().aperturas(), 1);
    // A new session at the freed station is not saved as running while its close waits.
    QVERIFY(c.dice(*c1, QStringLiteral("CLI\tANA\tSECRET")));
    QCOMPARE(p1->Estado, S::Contador);
    otra->exec(QStringLiteral("ROLLBACK"));
    QCOMPARE(c.credito(QStringLiteral("ANA")), Money::fromUnits(50));

    // The database takes writes again: both closes are applied at the next retry, once, and the
    // notice that spoke of them goes.
    for (int i = 0; i < 5 && !c.model().cierresPendientes().empty(); ++i)
        c.tick(2000);
    QCOMPARE(c.model().cierresPendientes().size(), std::size_t(0));
    QVERIFY(!c.model().fallandoDesde().isValid());
    QVERIFY(!c.subs.avisos().abierto(AvisosConsola::Cierres));
    QCOMPARE(c.subs.avisos().aperturas(), 1);
    QTRY_COMPARE(c.diario(), 0);
    QCOMPARE(c.movimientos(QStringLiteral("ANA")), 1);
    QCOMPARE(c.movimientos(QStringLiteral("EVA")), 1);
    QCOMPARE(c.credito(QStringLiteral("ANA")), Money::fromUnits(50) - coste);
    // The row of station 1 is its current session (ANA again), station 2's is free.
    QCOMPARE(c.db().scalar(QStringLiteral("SELECT cuenta FROM puestos WHERE npuesto = 1")).toString(), QStringLiteral("ANA"));
    QCOMPARE(c.db().scalar(QStringLiteral("SELECT cuenta FROM puestos WHERE npuesto = 2")).toString(), QString());
    for (int i = 0; i < 5; ++i)
        c.tick(5000);
    QCOMPARE(c.movimientos(QStringLiteral("ANA")), 1);
}

void TstCierresPendientes::journalAtStartAppliedOnce()
{
    // A crash inside the transaction (nothing committed) and one after the commit (the journal
    // still holds the close): at the next start each close is owed exactly once, and the session
    // saved as running does not come back.
    ORV_TEST_DB_CONTENT(b, orvtest::TestDb::Seeded);
    venue(b.db());
    QTemporaryDir aparte;
    int esperado = 0;
    for (const char *momento : {"dentro", "despues"}) {
        QString copia;
        {
            Consola c(b);
            TTareaCliente *p1 = c.model().at(0);
            auto c1 = c.cliente(1);
            QVERIFY(c.dice(*c1, QStringLiteral("CLI\tANA\tSECRET")));
            c.tick();
            c.tick(10 * 60 * 1000);
            c.model().TimerAutoGuardarTimer();   // saved as running
            QCOMPARE(c.db().scalar(QStringLiteral("SELECT cuenta FROM puestos WHERE npuesto = 1")).toString(),
                     QStringLiteral("ANA"));
            // The crash: an exception at that moment rolls back what is not committed; the
            // journal file is kept aside before the close removes it.
            c.model().setPuntoCierre([&](const char *p) {
                const QStringList f = QDir(c.subs.carpetaCierres()).entryList({QStringLiteral("*.cierre")});
                if (!f.isEmpty() && copia.isEmpty()) {
                    copia = aparte.filePath(f.first());
                    QFile::copy(c.subs.carpetaCierres() + QLatin1Char('/') + f.first(), copia);
                }
                if (qstrcmp(p, momento) == 0 && qstrcmp(p, "dentro") == 0)
                    throw std::runtime_error("crash");
            });
            QVERIFY(c.dice(*c1, QStringLiteral("CLINO\t")));
            QCOMPARE(p1->Estado, S::Libre);
            if (qstrcmp(momento, "despues") == 0)
                ++esperado;
            QTRY_COMPARE(c.movimientos(QStringLiteral("ANA")), esperado);
            QTRY_VERIFY(!copia.isEmpty());
            c.model().setPuntoCierre({});
            // As after a power cut: the station's row is whatever was committed.
        }
        QVERIFY(!copia.isEmpty());
        // What the disk held at the crash.
        const QString carpeta = QFileInfo(copia).absolutePath();
        Q_UNUSED(carpeta);
        {
            Consola c(b);
            // Put the journal back as the crash left it.
            QDir().mkpath(c.subs.carpetaCierres());
            QDir(c.subs.carpetaCierres()).removeRecursively();
            QDir().mkpath(c.subs.carpetaCierres());
            QVERIFY(QFile::copy(copia, c.subs.carpetaCierres() + QLatin1Char('/') + QFileInfo(copia).fileName()));
            c.model().DestruirLista();
            c.subs.cuentas().QuitarCuentaEnUso(QStringLiteral("ANA"));
            c.subs.createStationLists();
            c.subs.createStations();
            if (qstrcmp(momento, "dentro") == 0)
                ++esperado;
            QCOMPARE(c.movimientos(QStringLiteral("ANA")), esperado);
            QCOMPARE(c.diario(), 0);
            TTareaCliente *p1 = c.model().at(0);
            QCOMPARE(p1->Estado, S::Libre);
            QVERIFY(p1->Cuenta.isEmpty());
            QVERIFY(!c.subs.cuentas().CuentaEnUso(QStringLiteral("ANA")));
            QCOMPARE(c.db().scalar(QStringLiteral("SELECT cuenta FROM puestos WHERE npuesto = 1")).toString(), QString());
        }
        QFile::remove(copia);
    }
    QCOMPARE(esperado, 2);
}

void TstCierresPendientes::closesWaitForTheDisk()
{
    // The journal's disk held: a logout is answered at once and the station is free, but its
    // close waits, and so does the row of the next session there. A station's closes are applied
    // only once none of them is still on its way to the disk, then in order in one pass; an
    // earlier entry still on disk behind a later applied close is known by the station's mark.
    ORV_TEST_DB_CONTENT(b, orvtest::TestDb::Seeded);
    venue(b.db());
    Compuerta compuerta;
    Consola c(b);
    AbrirAlFinal abrir{compuerta};
    c.model().setPuntoDiario([&](const char *) { compuerta.pasar(); });
    const QString carpeta = c.subs.carpetaCierres();
    QStringList alAplicar;   // the journal's entries at each close's transaction
    c.model().setPuntoCierre([&](const char *p) {
        if (qstrcmp(p, "dentro") == 0)
            alAplicar << QDir(carpeta).entryList({QStringLiteral("*.cierre")}).join(QLatin1Char(','));
    });
    const auto fila = [&] {
        return c.db().scalar(QStringLiteral("SELECT cuenta FROM puestos WHERE npuesto = 1")).toString();
    };
    TTareaCliente *p1 = c.model().at(0);
    auto c1 = c.cliente(1);
    QVERIFY(c.dice(*c1, QStringLiteral("CLI\tANA\tSECRET")));
    c.tick();
    c.tick(10 * 60 * 1000);
    const Money costeAna = p1->Coste;
    QElapsedTimer reloj;
    reloj.start();
    QVERIFY(c.dice(*c1, QStringLiteral("CLINO\t")));
    QVERIFY2(reloj.elapsed() < 1000, qPrintable(QString::number(reloj.elapsed())));
    QCOMPARE(p1->Estado, S::Libre);
    QTRY_VERIFY(compuerta.retenido());
    for (int i = 0; i < 3; ++i) {
        reloj.restart();
        c.tick();
        QVERIFY2(reloj.elapsed() < 700, qPrintable(QString::number(reloj.elapsed())));
    }
    QCOMPARE(c.model().cierresPendientes().size(), std::size_t(1));
    QCOMPARE(c.movimientos(QStringLiteral("ANA")), 0);
    // EVA at the same station meanwhile: her session runs, its row waits for ANA's close; then
    // she leaves too.
    QVERIFY(c.dice(*c1, QStringLiteral("CLI\tEVA\tSECRET")));
    QCOMPARE(p1->Estado, S::Contador);
    QCOMPARE(fila(), QStringLiteral("ANA"));
    c.tick();
    c.tick(5 * 60 * 1000);
    QVERIFY(c.dice(*c1, QStringLiteral("CLINO\t")));
    QCOMPARE(c.model().cierresPendientes().size(), std::size_t(2));

    // ANA's entry is on disk, EVA's not yet: ANA's close would write the row as free, so it waits.
    compuerta.permitir(1);
    QTRY_VERIFY(compuerta.retenido());
    QTRY_COMPARE(c.diario(), 1);
    c.tick();
    QCOMPARE(c.movimientos(QStringLiteral("ANA")), 0);
    QCOMPARE(fila(), QStringLiteral("ANA"));

    // EVA's is on disk: both closes are applied, ANA's first, while both entries are still there.
    compuerta.permitir(1);
    QTRY_COMPARE(c.movimientos(QStringLiteral("EVA")), 1);
    QCOMPARE(c.movimientos(QStringLiteral("ANA")), 1);
    QCOMPARE(alAplicar.size(), 2);
    QCOMPARE(alAplicar.at(0).split(QLatin1Char(',')).size(), 2);
    QCOMPARE(alAplicar.at(1), alAplicar.at(0));

    compuerta.permitir(1000);
    QTRY_COMPARE(c.diario(), 0);
    QCOMPARE(fila(), QString());
    QCOMPARE(c.credito(QStringLiteral("ANA")), Money::fromUnits(50) - costeAna);
    for (int i = 0; i < 3; ++i)
        c.tick(5000);
    QCOMPARE(c.movimientos(QStringLiteral("ANA")), 1);
    QCOMPARE(c.movimientos(QStringLiteral("EVA")), 1);
}

void TstCierresPendientes::aSaleAtTheStationTakesItsCloseAlong()
{
    // A prepaid session sold at a station a moment after its logout, while that close still
    // waits for the disk: the sale waits for the disk too, and the close is applied in the sale's
    // transaction, so the new session's row is never written before the close that freed the
    // station (a crash between the two would lose that close).
    ORV_TEST_DB_CONTENT(b, orvtest::TestDb::Seeded);
    venue(b.db());
    Compuerta compuerta;
    Consola c(b);
    AbrirAlFinal abrir{compuerta};
    c.model().setPuntoDiario([&](const char *) { compuerta.pasar(); });
    TTareaCliente *p1 = c.model().at(0);
    auto c1 = c.cliente(1);
    QVERIFY(c.dice(*c1, QStringLiteral("CLI\tANA\tSECRET")));
    c.tick();
    c.tick(10 * 60 * 1000);
    const Money coste = p1->Coste;
    QVERIFY(c.dice(*c1, QStringLiteral("CLINO\t")));
    QTRY_VERIFY(compuerta.retenido());
    QCOMPARE(c.movimientos(QStringLiteral("ANA")), 0);

    // The disk answers a moment later, while the sale waits for it.
    std::thread disco([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        compuerta.permitir(1000);
    });
    SeleccionPuesto sp;
    sp.NPuesto = 1;
    sp.Segundos = 3600;
    sp.Importe = Money::fromUnits(3);
    c.subs.sesionTickets().AbrirSesionesPuestos({sp}, 2, QStringLiteral("Fija"), false, Money::fromUnits(3));
    disco.join();
    QCOMPARE(p1->Estado, S::Prepago);
    // Committed with the sale: ANA charged, the row the new session's.
    QCOMPARE(c.movimientos(QStringLiteral("ANA")), 1);
    QVERIFY(c.db().scalar(QStringLiteral("SELECT seg_prepago FROM puestos WHERE npuesto = 1")).toLongLong() > 0);
    QCOMPARE(c.db().scalar(QStringLiteral("SELECT cuenta FROM puestos WHERE npuesto = 1")).toString(), QString());
    QVERIFY(c.model().cierresPendientes().empty());
    QTRY_COMPARE(c.diario(), 0);
    QCOMPARE(c.credito(QStringLiteral("ANA")), Money::fromUnits(50) - coste);
    for (int i = 0; i < 3; ++i)
        c.tick(5000);
    QCOMPARE(c.movimientos(QStringLiteral("ANA")), 1);
}

void TstCierresPendientes::sessionsBegunWhileRefusedComeBack()
{
    // While another program holds the database, ANA's session at station 1 ends and EVA begins
    // one there, and station 2 is opened on the counter: nothing of it reaches the database. A
    // crash then: at the start (the database still held) ANA's close is owed, EVA is back at
    // station 1 with the time she had at the last minute's save, station 2 on the counter; once
    // the database takes writes, each is charged once and the rows hold the sessions.
    ORV_TEST_DB_CONTENT(b, orvtest::TestDb::Seeded);
    venue(b.db());
    QTemporaryDir aparte;
    Money costeAna;
    auto otra = b.connect();
    {
        Consola c(b);
        TTareaCliente *p1 = c.model().at(0);
        TTareaCliente *p2 = c.model().at(1);
        auto c1 = c.cliente(1);
        QVERIFY(c.dice(*c1, QStringLiteral("CLI\tANA\tSECRET")));
        c.tick();
        c.tick(10 * 60 * 1000);
        costeAna = p1->Coste;
        bloquear(*otra);
        QVERIFY(c.dice(*c1, QStringLiteral("CLINO\t")));
        QVERIFY(c.dice(*c1, QStringLiteral("CLI\tEVA\tSECRET")));
        QCOMPARE(p1->Estado, S::Contador);
        c.subs.sesionTickets().AbrirSesionesPuestos({SeleccionPuesto{2, -1, 100, 0, Money()}}, 1,
                                                    QStringLiteral("Fija"), false, Money());
        QCOMPARE(p2->Estado, S::Contador);
        c.tick();
        c.tick(5 * 60 * 1000);
        // The minute's save is refused too: the sessions as they are now go to the disk.
        c.model().TimerAutoGuardarTimer();
        QTRY_VERIFY(c.filas() >= 2);
        QTRY_COMPARE(c.diario(), 1);
        QVERIFY(c.model().VaciarDiario(5000));
        c.copiarDiario(aparte.path());
        QCOMPARE(c.movimientos(QStringLiteral("ANA")), 0);
    }
    {
        // Started again with the database still held.
        Consola c(b);
        c.reiniciar(aparte.path());
        TTareaCliente *p1 = c.model().at(0);
        TTareaCliente *p2 = c.model().at(1);
        QCOMPARE(p1->Estado, S::Contador);
        QCOMPARE(p1->Cuenta, QStringLiteral("EVA"));
        QCOMPARE(p1->Tiempo, std::int64_t(5 * 60 * 1000));
        QVERIFY(c.subs.cuentas().CuentaEnUso(QStringLiteral("EVA")));
        QVERIFY(!c.subs.cuentas().CuentaEnUso(QStringLiteral("ANA")));
        QCOMPARE(p2->Estado, S::Contador);
        QVERIFY(p2->Cuenta.isEmpty());
        QCOMPARE(p2->Tiempo, std::int64_t(5 * 60 * 1000));
        QCOMPARE(c.model().cierresPendientes().size(), std::size_t(1));
        QCOMPARE(c.db().scalar(QStringLiteral("SELECT cuenta FROM puestos WHERE npuesto = 1")).toString(), QStringLiteral("ANA"));

        otra->exec(QStringLiteral("ROLLBACK"));
        for (int i = 0; i < 5 && (!c.model().cierresPendientes().empty() || c.filas() > 0); ++i) {
            c.tick(2000);
            c.model().VaciarDiario(3000);
        }
        QCOMPARE(c.movimientos(QStringLiteral("ANA")), 1);
        QCOMPARE(c.credito(QStringLiteral("ANA")), Money::fromUnits(50) - costeAna);
        QCOMPARE(c.db().scalar(QStringLiteral("SELECT cuenta FROM puestos WHERE npuesto = 1")).toString(), QStringLiteral("EVA"));
        QCOMPARE(c.db().scalar(QStringLiteral("SELECT estado FROM puestos WHERE npuesto = 2")).toInt(), 22);
        QTRY_COMPARE(c.filas(), 0);
        QTRY_COMPARE(c.diario(), 0);
        auto c1 = c.cliente(1);
        QVERIFY(c.dice(*c1, QStringLiteral("CLINO\t")));
        QTRY_COMPARE(c.movimientos(QStringLiteral("EVA")), 1);
        // EVA paid for her whole session, the minutes before the crash included.
        QVERIFY(c.credito(QStringLiteral("EVA")) < Money::fromUnits(50));
        for (int i = 0; i < 3; ++i)
            c.tick(5000);
        QCOMPARE(c.movimientos(QStringLiteral("ANA")), 1);
        QCOMPARE(c.movimientos(QStringLiteral("EVA")), 1);
    }
}

void TstCierresPendientes::aJournalThatCannotBeWrittenChargesNothingTwice()
{
    // ANA's close at station 1 is committed, and at that moment the journal's folder can no longer
    // be written: its entry stays. EVA's session there ends next; her close cannot reach the disk
    // and is applied at once. After a crash, started again on that journal (still unwritable,
    // then writable again): ANA's entry is known as charged, nothing is charged again.
    ORV_TEST_DB_CONTENT(b, orvtest::TestDb::Seeded);
    venue(b.db());
    QTemporaryDir aparte;
    QString carpeta;
    struct Escribible {
        QString *carpeta;
        ~Escribible()
        {
            if (!carpeta->isEmpty())
                orvtest::carpetaSinEscritura(*carpeta, false);
        }
    } escribible{&carpeta};
    {
        Consola c(b);
        carpeta = c.subs.carpetaCierres();
        bool hecho = false;
        c.model().setPuntoCierre([&](const char *p) {
            if (qstrcmp(p, "despues") == 0 && !hecho) {
                hecho = true;
                orvtest::carpetaSinEscritura(carpeta, true);
            }
        });
        auto c1 = c.cliente(1);
        for (const char *login : {"ANA", "EVA"}) {
            QVERIFY(c.dice(*c1, QStringLiteral("CLI\t%1\tSECRET").arg(QString::fromLatin1(login))));
            c.tick();
            c.tick(10 * 60 * 1000);
            QVERIFY(c.dice(*c1, QStringLiteral("CLINO\t")));
            QTRY_COMPARE(c.movimientos(QString::fromLatin1(login)), 1);
        }
        if (orvtest::carpetaEscribible(carpeta))
            QSKIP("The journal's folder cannot be made unwritable here");
        QVERIFY(c.model().VaciarDiario(5000));
        QCOMPARE(c.diario(), 1);
        QVERIFY(c.model().tieneEntradaEnDiario(1));
        c.copiarDiario(aparte.path());
        QVERIFY(orvtest::carpetaSinEscritura(carpeta, false));
    }
    for (bool arreglada : {false, true}) {
        Consola c(b);
        carpeta = c.subs.carpetaCierres();
        QDir().mkpath(carpeta);
        c.copiarDiarioDe(aparte.path());
        if (!arreglada)
            QVERIFY(orvtest::carpetaSinEscritura(carpeta, true));
        c.model().DestruirLista();
        c.subs.createStationLists();
        c.subs.createStations();
        QCOMPARE(c.movimientos(QStringLiteral("ANA")), 1);
        QCOMPARE(c.movimientos(QStringLiteral("EVA")), 1);
        QCOMPARE(c.diario(), arreglada ? 0 : 1);
        QCOMPARE(c.model().at(0)->Estado, S::Libre);
        orvtest::carpetaSinEscritura(carpeta, false);
    }
}

QTEST_GUILESS_MAIN(TstCierresPendientes)
#include "tst_cierres_pendientes.moc"
