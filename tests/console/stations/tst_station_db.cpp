// Station records and PUESTOS on SQLite and PostgreSQL: creation, the save and its round trip,
// the closing save's progress and volumes, restarts that do not bill the time the console was
// down, and a session's close as one transaction.
#include <QtTest>
#include "common/StationModelRecorder.h"
#include "common/TestDb.h"
#include "console/app/ConsoleStartup.h"
#include "console/grid/AccionesPuestos.h"
#include "console/app/PuestosSubsystems.h"
#include "console/stations/StationModel.h"
#include "shared/options/Options.h"
#include "shared/tariffs/Tarifas.h"
#include "common/FakeClock.h"

using namespace orv;
using S = StationState;

namespace {

// Builds a Money from its stored raw units, so tests can set and compare amounts exactly as the
// database keeps them; raw(60000) is the 6.00 an hour of restartDoesNotBill.
Money raw(qint64 v) { return Money::fromRaw(v); }

// A PUESTOS row with the values a new database gives, changed by `values`.
void insertPuesto(Database &db, int npuesto, const QVariantMap &values = {})
{
    // Default column values keyed by column name; the values map below overrides them, and a key
    // not listed here adds one more column to the insert.
    QVariantMap row{
        {QStringLiteral("npuesto"), npuesto},
        {QStringLiteral("ip"), QStringLiteral("10.0.0.%1").arg(npuesto)},
        {QStringLiteral("host"), QStringLiteral("PC%1").arg(npuesto)},
        {QStringLiteral("libre"), QStringLiteral("0")},
        {QStringLiteral("grupo"), 0},
        {QStringLiteral("NivelSeguridad"), 2},
        {QStringLiteral("estado"), 11},
        {QStringLiteral("sinconex"), QStringLiteral("0")},
        {QStringLiteral("tiempo"), 0},
        {QStringLiteral("tiempointercambio"), -1},
        {QStringLiteral("coste"), QVariant::fromValue(Money())},
        {QStringLiteral("seg_prepago"), QVariant::fromValue(Money())},
        {QStringLiteral("coste_prepago"), QVariant::fromValue(Money())},
        {QStringLiteral("pagado"), QVariant::fromValue(Money())},
        {QStringLiteral("cuenta"), QString()},
        {QStringLiteral("pass"), QString()},
        {QStringLiteral("SeguridadUsuario"), 2},
        {QStringLiteral("tipotarifa"), QString()},
        {QStringLiteral("tarifa"), QString()},
        {QStringLiteral("cerraraut"), false},
        {QStringLiteral("CreditoTiempo"), 0},
        {QStringLiteral("CreditoImpresion"), -1},
        {QStringLiteral("PausarImpresion"), true},
        {QStringLiteral("aci"), true},
        {QStringLiteral("volumen"), 32500},
        {QStringLiteral("ticket"), QString()},
    };
    // Each override replaces the default for its column. An empty map leaves the row as given
    // above.
    for (auto it = values.begin(); it != values.end(); ++it)
        row[it.key()] = it.value();
    // One placeholder for each column, counted after the overrides so the two lists always match
    // in length.
    QStringList marks(row.size(), QStringLiteral("?"));
    // The column list comes from row.keys(), and the loop below binds row's values. A QVariantMap
    // walks both in the same sorted key order, so each value lands on its own column.
    Query q = db.query(QStringLiteral("INSERT INTO puestos (%1) VALUES (%2)")
                           .arg(row.keys().join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
    // Values are bound by position in key order, never spliced into the SQL text, so quotes in a
    // value cannot change the statement.
    for (const QVariant &v : row)
        q.bind(v);
    q.exec();
}

// One console over a shared test database: a fake clock, a tariff cache on that clock, a model and
// a recorder of the model's signals. restart() stands for closing the console and starting a new
// one.
struct Venue {
    Database &db;
    FakeClock clock;
    // The cache reads time from the same fake clock as the model, so advancing the clock moves
    // both.
    TarifasCache tarifas{nullptr, &clock};
    orvtest::StationModelRecorder recorder;
    std::unique_ptr<StationModel> model;
    // The constructor starts the first console at once, so a Venue always holds a model.
    explicit Venue(Database &d) : db(d) { restart(); }
    // A new console on the same database.
    void restart()
    {
        // A console that is still there saves as at closing before it is replaced. Tests that set
        // model to nullptr first skip this save, which stands for a console killed without its
        // closing save.
        if (model)
            model->GuardarPuestosAlCerrar();
        // The new model gets the same database, tariffs and clock, so time keeps running across a
        // restart.
        model = std::make_unique<StationModel>([this] { return &db; }, tarifas, &clock);
        // Clearing and reconnecting leaves the recorder with only the new model's signals, e.g.
        // the accounts in use that roundTrip reads back.
        recorder.clear();
        recorder.conectar(*model);
        // Only the list is made here; each test then calls CrearTareasPuestos or CrearTareaPuesto
        // to load the stations.
        model->CrearLista();
    }
    orvtest::StationModelRecorder &rec() { return recorder; }
    // Each tick is one second of fake time and then one run of the station timer. In
    // restartDoesNotBill, tick(91) gives a counter at 90000 ms, because the first tick opens the
    // session.
    void tick(int n = 1)
    {
        for (int i = 0; i < n; ++i) {
            clock.advanceMs(1000);
            model->TimerPuestosTimer();
        }
    }
    // Reads straight from PUESTOS, so a check sees what is on disk and not the model's copy. The
    // column name is spliced into the SQL, so it must be a literal column name.
    QVariant column(int npuesto, const QString &col)
    {
        return db.scalar(QStringLiteral("SELECT %1 FROM puestos WHERE npuesto = ?").arg(col), {npuesto});
    }
};

} // namespace

// Each slot whose _data only calls addEngineRows runs against the engines those rows give; the
// other _data slots list the engine in each row themselves.
class TstStationDb : public QObject {
    Q_OBJECT
private slots:
    void roundTrip_data() { orvtest::addEngineRows(); }
    void roundTrip();
    void closeOfManyStations_data() { orvtest::addEngineRows(); }
    void closeOfManyStations();
    void restoredStates_data();
    void restoredStates();
    void creationDetails_data() { orvtest::addEngineRows(); }
    void creationDetails();
    void restartDoesNotBill_data() { orvtest::addEngineRows(); }
    void restartDoesNotBill();
    void heldAndSwappedSessionsKept_data() { orvtest::addEngineRows(); }
    void heldAndSwappedSessionsKept();
    void closingProgressAndVolume_data() { orvtest::addEngineRows(); }
    void closingProgressAndVolume();
    void closeIsOneTransaction_data() { orvtest::addEngineRows(); }
    void closeIsOneTransaction();
    void subsystemsStartAndClose_data() { orvtest::addEngineRows(); }
    void subsystemsStartAndClose();
    void consoleClose_data();
    void consoleClose();
    void consoleCloseOneStationFails_data() { orvtest::addEngineRows(); }
    void consoleCloseOneStationFails();
};

// Every saved field on station 1 is set, saved, read back by a new console and compared; station 2
// is left as inserted.
void TstStationDb::roundTrip()
{
    ORV_TEST_DB_CONTENT(t, orvtest::TestDb::Seeded);
    insertPuesto(t.db(), 1);
    insertPuesto(t.db(), 2);
    Venue v(t.db());
    v.model->CrearTareasPuestos(false);
    QCOMPARE(v.model->count(), 2);
    TTareaCliente *a = v.model->at(0);
    a->SinConexion = true;
    // A quote and SQL-like punctuation in the text fields must come back unchanged.
    a->Cuenta = QStringLiteral("O'NEIL");
    a->Pass = QStringLiteral("a'b\"c;--");
    a->SeguridadUsuario = 4;
    a->Tiempo = 90999;
    // Raw amounts include a negative one and one past nine digits to check that they are kept to
    // the raw unit.
    a->Coste = raw(12345);
    a->CostePrepago = raw(-5);
    a->Pagado = raw(1234567891);
    a->CerrarAut = true;
    a->CreditoTiempo = 3600;
    a->SegPrepago = 1800;
    a->Tarifa = QStringLiteral("FRANJAS");
    a->TipoTarifa = QStringLiteral("1");
    a->TiempoIntercambio = 120000;
    a->Aci = false;
    a->CreditoImpresion = 25;
    a->PausarImpresion = false;
    a->Ticket = QStringLiteral("000042");
    // A counter that is stopped is saved as one code, 26, checked below; restoredStates reads 26
    // back as the same pair.
    a->EstadoAnterior = S::Contador;
    a->Estado = S::Detenido;
    a->Volumen = 65000;
    v.model->GuardarPuestos();
    QCOMPARE(v.column(1, QStringLiteral("estado")).toInt(), 26);
    // 90999 ms is kept as 90 whole seconds, cut and not rounded, so the reload below gives 90000.
    QCOMPARE(v.column(1, QStringLiteral("tiempo")).toInt(), 90);   // whole seconds
    QCOMPARE(v.column(2, QStringLiteral("estado")).toInt(), 11);

    // No closing save here: the reload sees only what GuardarPuestos wrote.
    v.model = nullptr;
    v.restart();
    v.model->CrearTareasPuestos(false);
    TTareaCliente *b = v.model->BuscarPuesto(1);
    QVERIFY(b);
    QVERIFY(b->SinConexion);
    QCOMPARE(b->Cuenta, QStringLiteral("O'NEIL"));
    QCOMPARE(b->Pass, QStringLiteral("a'b\"c;--"));
    QCOMPARE(b->SeguridadUsuario, 4);
    QCOMPARE(b->Tiempo, 90000);
    QCOMPARE(b->Coste, raw(12345));
    QCOMPARE(b->CostePrepago, raw(-5));
    QCOMPARE(b->Pagado, raw(1234567891));
    QVERIFY(b->CerrarAut);
    QCOMPARE(b->CreditoTiempo, 3600);
    QCOMPARE(b->SegPrepago, 1800);
    QCOMPARE(b->Tarifa, QStringLiteral("FRANJAS"));
    QCOMPARE(b->TipoTarifa, QStringLiteral("1"));
    QCOMPARE(b->TiempoIntercambio, 120000);
    QVERIFY(!b->Aci);
    QCOMPARE(b->CreditoImpresion, 25);
    QVERIFY(!b->PausarImpresion);
    QCOMPARE(b->Ticket, QStringLiteral("000042"));
    QCOMPARE(b->EstadoAnterior, S::Contador);
    QCOMPARE(b->Estado, S::Detenido);
    // A stopped session read back is marked to restart its tick, as in the restoredStates rows
    // with reiniciar true.
    QVERIFY(b->ReiniciarTick);
    QCOMPARE(b->Volumen, 65000);
    // The restored account is reported as in use once the stations are made.
    QCOMPARE(v.rec().cuentasEnUso, QStringList{QStringLiteral("O'NEIL")});
    // Not kept across a restart.
    QVERIFY(!b->TarifaFija && !b->Alarma && !b->Finalizada && !b->TarifaActual);
    // Station 2 kept its inserted estado 11 and comes back free.
    QCOMPARE(v.model->BuscarPuesto(2)->Estado, S::Libre);
}

// The close of a large venue saves every station's own values (on a server they go as one batch).
void TstStationDb::closeOfManyStations()
{
    ORV_TEST_DB_CONTENT(t, orvtest::TestDb::Seeded);
    constexpr int Count = 300;
    {
        // The 300 inserts share one transaction and are committed together before the console
        // starts.
        Transaction tx(t.db());
        for (int n = 1; n <= Count; ++n)
            insertPuesto(t.db(), n);
        tx.commit();
    }
    Venue v(t.db());
    v.model->CrearTareasPuestos(false);
    QCOMPARE(v.model->count(), Count);
    for (int i = 0; i < Count; ++i) {
        TTareaCliente *p = v.model->at(i);
        // Station n gets n seconds and 10·n raw. With 300 stations the sums are 10·300·301/2 =
        // 451500 raw and 300·301/2 = 45150 seconds.
        p->Tiempo = qint64(p->NPuesto) * 1000;
        p->Coste = raw(p->NPuesto * 10);
        // Odd stations get an account with a non-ASCII letter; even ones get an empty account,
        // which is stored as NULL.
        p->Cuenta = p->NPuesto % 2 ? QStringLiteral("Ñ%1").arg(p->NPuesto) : QString();
        p->EstadoAnterior = S::Libre;
        p->Estado = S::Contador;
    }
    v.model->GuardarPuestosAlCerrar();
    QCOMPARE(t.db().scalar(QStringLiteral("SELECT SUM(coste) FROM puestos")).toLongLong(), qlonglong(10) * Count * (Count + 1) / 2);
    QCOMPARE(t.db().scalar(QStringLiteral("SELECT SUM(tiempo) FROM puestos")).toLongLong(), qlonglong(Count) * (Count + 1) / 2);
    QCOMPARE(v.column(299, QStringLiteral("cuenta")).toString(), QStringLiteral("Ñ299"));
    QVERIFY(v.column(300, QStringLiteral("cuenta")).isNull());
    // Every row must hold the single code for a counter whose previous state is free.
    QCOMPARE(t.db().scalar(QStringLiteral("SELECT COUNT(*) FROM puestos WHERE estado = ?"),
                           {CodificarEstado(S::Libre, S::Contador)}).toInt(), Count);
    // The close must leave no transaction open.
    QCOMPARE(t.db().transactionDepth(), 0);
}

// Each row gives a stored estado and libre flag, then the previous and current states, the restart
// flag and the state after administrator mode that a console should read from them.
void TstStationDb::restoredStates_data()
{
    QTest::addColumn<orv::DbEngine>("engine");
    QTest::addColumn<int>("estado");
    QTest::addColumn<QString>("libre");
    QTest::addColumn<int>("anterior");
    QTest::addColumn<int>("actual");
    QTest::addColumn<bool>("reiniciar");
    QTest::addColumn<int>("trasAdm");   // the state after administrator mode ends (-1: not in it)
    for (auto engine : {DbEngine::SQLite, DbEngine::PostgreSQL}) {
        const char *e = engine == DbEngine::SQLite ? "sqlite" : "postgres";
        // Names each row "<engine> <name>" and returns a pointer to the new row, so *row(...) can
        // take the chained values.
        auto row = [&](const char *name) { return &QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(e), QLatin1String(name)))); };
        *row("26 stopped counter") << engine << 26 << "0" << 1 << 5 << true << -1;
        *row("25 admin over a counter") << engine << 25 << "0" << 1 << 4 << false << 1;
        *row("33 prepaid") << engine << 33 << "0" << 2 << 2 << true << -1;
        *row("44 deactivated") << engine << 44 << "0" << 3 << 3 << false << -1;
        *row("95 admin over free use, station no longer free use") << engine << 95 << "0" << 0 << 4 << false << 0;
        *row("99 free use, station no longer free use") << engine << 99 << "0" << 8 << 0 << false << -1;
        *row("free use, admin") << engine << 15 << "1" << 8 << 4 << false << 8;
        *row("free use, 51") << engine << 51 << "1" << 4 << 8 << false << -1;
        *row("free use, counter") << engine << 12 << "1" << 0 << 8 << false << -1;
        *row("7 unreadable") << engine << 7 << "0" << 6 << 0 << false << -1;
    }
}

void TstStationDb::restoredStates()
{
    QFETCH(int, estado);
    QFETCH(QString, libre);
    QFETCH(int, anterior);
    QFETCH(int, actual);
    QFETCH(bool, reiniciar);
    QFETCH(int, trasAdm);
    ORV_TEST_DB_CONTENT(t, orvtest::TestDb::Seeded);
    // Station 7 gets a per-user security level, aci and print credit that differ from the
    // defaults, and an account. This shows which of these a free-use station resets.
    insertPuesto(t.db(), 7, {{QStringLiteral("estado"), estado}, {QStringLiteral("libre"), libre},
                             {QStringLiteral("aci"), false}, {QStringLiteral("CreditoImpresion"), 9},
                             {QStringLiteral("SeguridadUsuario"), 3}, {QStringLiteral("cuenta"), QStringLiteral("X")}});
    Venue v(t.db());
    // true asks for the one station read from its row.
    TTareaCliente *p = v.model->CrearTareaPuesto(7, true);
    QVERIFY(p);
    QCOMPARE(toInt(p->EstadoAnterior), anterior);
    QCOMPARE(toInt(p->Estado), actual);
    QCOMPARE(p->ReiniciarTick, reiniciar);
    // Only the row that reads back as 3 (the "44 deactivated" row) is suspended.
    QCOMPARE(p->Suspendida(), actual == 3);
    // A free-use station drops its stored per-user values for the defaults 2, aci on, print credit
    // -1 and printing paused. Any other station keeps 3, off and 9.
    if (libre == QLatin1String("1")) {
        QCOMPARE(p->SeguridadUsuario, 2);
        QVERIFY(p->Aci);
        QCOMPARE(p->CreditoImpresion, -1);
        QVERIFY(p->PausarImpresion);
    } else {
        QCOMPARE(p->SeguridadUsuario, 3);
        QVERIFY(!p->Aci);
        QCOMPARE(p->CreditoImpresion, 9);
    }
    // Rows with trasAdm >= 0 leave administrator mode and must land on that state after one tick.
    // For example "free use, admin" restores 8 and stays 8, and "95 admin over free use, station
    // no longer free use" restores 0.
    if (trasAdm >= 0) {
        // "FINADM": back to the state before administrator mode.
        p->Estado = p->EstadoAnterior;
        v.tick();
        QCOMPARE(toInt(p->Estado), trasAdm);
    }
}

void TstStationDb::creationDetails()
{
    ORV_TEST_DB_CONTENT(t, orvtest::TestDb::Seeded);
    // Station 3 points at the new group's ID. Station 1 points at ID+100, which matches no group,
    // so its Grupo comes back empty.
    const qlonglong grupo = t.db().insertReturning(QStringLiteral("INSERT INTO Grupos (Nombre) VALUES (?)"),
                                                   {QStringLiteral("Sala A")}, QStringLiteral("ID")).toLongLong();
    insertPuesto(t.db(), 3, {{QStringLiteral("grupo"), grupo}, {QStringLiteral("sinconex"), QStringLiteral("1")}});
    insertPuesto(t.db(), 1, {{QStringLiteral("grupo"), grupo + 100}});
    // 605000 raw is 60.5 s of prepaid time. Rounding half to even gives 60, checked below.
    insertPuesto(t.db(), 2, {{QStringLiteral("seg_prepago"), QVariant::fromValue(raw(605000))}});   // 60.5 s
    Venue v(t.db());
    // There is no row 99, so nothing is made.
    QVERIFY(!v.model->CrearTareaPuesto(99, true));
    // Station 3 was inserted first, yet the list starts at station 1; Indice counts from 1 in that
    // order.
    v.model->CrearTareasPuestos(true);
    QCOMPARE(v.model->count(), 3);
    // In the table's order, numbered from 1.
    QCOMPARE(v.model->at(0)->NPuesto, 1);
    QCOMPARE(v.model->at(2)->NPuesto, 3);
    QCOMPARE(v.model->at(2)->Indice, 3);
    QCOMPARE(v.model->at(2)->Grupo, QStringLiteral("Sala A"));
    QVERIFY(v.model->at(0)->Grupo.isEmpty());
    QVERIFY(v.model->at(2)->SinConexion);
    QVERIFY(!v.model->at(0)->SinConexion);
    // Shown offline until its client speaks, whatever the table kept.
    QVERIFY(v.model->at(0)->Desconectado());
    QCOMPARE(v.model->at(1)->SegPrepago, 60);   // half to even
    QCOMPARE(v.model->at(0)->IdPuesto, QStringLiteral("10.0.0.1"));
    // Stations made with true are not suspended. The later call with false leaves them suspended,
    // as checked after the restart.
    QVERIFY(!v.model->at(0)->Suspendida());
    QVERIFY(v.rec().cuentasEnUso.isEmpty());
    // Known by host name when the options say so.
    Opciones o = loadOptions(t.db());
    o.Host = true;
    o.alarmaprepago = 30;
    saveOptions(t.db(), o, {QStringLiteral("Host"), QStringLiteral("alarmaprepago")});
    v.restart();
    v.model->LeerOpciones();
    QCOMPARE(v.model->AlarmaPrepago(), 30);
    QVERIFY(v.model->Host());
    v.model->CrearTareasPuestos(false);
    QCOMPARE(v.model->BuscarPuesto(2)->IdPuesto, QStringLiteral("PC2"));
    QVERIFY(v.model->at(0)->Suspendida());
    // Without the options row the values read last stay.
    t.db().exec(QStringLiteral("DELETE FROM opciones"));
    v.model->LeerOpciones();
    QCOMPARE(v.model->AlarmaPrepago(), 30);
    QVERIFY(v.model->Host());
}

// Two stations: a running counter at 6.00 an hour and a stopped counter with a swap countdown. The
// console is then down for an hour.
void TstStationDb::restartDoesNotBill()
{
    ORV_TEST_DB_CONTENT(t, orvtest::TestDb::Seeded);
    insertPuesto(t.db(), 1);
    insertPuesto(t.db(), 2);
    Venue v(t.db());
    v.tarifas.CargarTarifa(Ttarifas{QStringLiteral("H6"), Ttarifas::Fija, raw(60000), Money(), {}});
    v.model->CrearTareasPuestos(false);
    TTareaCliente *c = v.model->at(0);
    c->Estado = S::Contador;
    c->TipoTarifa = QStringLiteral("0");
    c->Tarifa = QStringLiteral("H6");
    v.tick(91);   // opened, then 90 s
    QCOMPARE(c->Tiempo, 90000);
    TTareaCliente *d = v.model->at(1);
    d->EstadoAnterior = S::Contador;
    d->Estado = S::Detenido;
    d->TiempoIntercambio = 300000;
    // d's last tick is set to the current monotonic time before the autosave writes both stations.
    d->UltimoTick = v.clock.monotonicMs();
    v.model->TimerAutoGuardarTimer();

    // The console is down for an hour.
    v.model = nullptr;
    // The hour passes with no model, so no timer runs.
    v.clock.advanceMs(3600000);
    v.restart();
    v.model->CrearTareasPuestos(false);
    c = v.model->at(0);
    d = v.model->at(1);
    v.clock.advanceMs(700);   // the rest of the start
    // The first tick after resuming must count neither the hour nor the 700 ms of the start: c
    // keeps 90000 and d keeps 300000 and stays stopped.
    v.model->ReanudarTareas();
    v.tick();
    QCOMPARE(c->Tiempo, 90000);
    QCOMPARE(d->TiempoIntercambio, 300000);
    QCOMPARE(d->Estado, S::Detenido);
    // The next tick counts normally. c reaches 91000 and costs 91/3600 × 6.00 ≈ 0.1517, which to
    // the cent is 0.15, raw 1500. d's countdown drops by 1000 to 299000.
    v.tick();
    QCOMPARE(c->Tiempo, 91000);
    QCOMPARE(c->Coste, raw(1500));   // 91 s at 6.00/h, to the cent without an account
    QCOMPARE(d->TiempoIntercambio, 299000);
}

// A stop, a resume and a swap are on disk as they are made: a console killed right after (no
// autosave, no closing save) comes back with the session held, running, or at its new station.
void TstStationDb::heldAndSwappedSessionsKept()
{
    ORV_TEST_DB_CONTENT(t, orvtest::TestDb::Seeded);
    // Station 1 starts as a stored running counter (22, the code a resume writes below) with 600 s
    // on tariff H6.
    insertPuesto(t.db(), 1, {{QStringLiteral("estado"), 22}, {QStringLiteral("tiempo"), 600},
                             {QStringLiteral("tipotarifa"), QStringLiteral("0")}, {QStringLiteral("tarifa"), QStringLiteral("H6")}});
    insertPuesto(t.db(), 2);
    Venue v(t.db());
    // Drops the model without the closing save, as a killed console, and builds the stations again
    // from the table.
    auto matar = [&v] {
        v.model = nullptr;
        v.restart();
        v.model->CrearTareasPuestos(false);
    };
    v.model->CrearTareasPuestos(false);
    v.tick(3);
    // The stop is written at once: the row holds 26 without any save call.
    AccionesPuestos(*v.model, nullptr).DetenerPuestos({SeleccionPuesto{1, 0, 100, 0, Money()}}, 0);
    QCOMPARE(v.column(1, QStringLiteral("estado")).toInt(), 26);
    matar();
    QCOMPARE(v.model->at(0)->Estado, S::Detenido);
    QCOMPARE(v.model->at(0)->EstadoAnterior, S::Contador);

    AccionesPuestos(*v.model, nullptr).ReanudarPuestos({SeleccionPuesto{1, 0, 100, 0, Money()}});
    QCOMPARE(v.column(1, QStringLiteral("estado")).toInt(), 22);
    v.tick(2);
    const std::int64_t tiempo = v.model->at(0)->Tiempo;
    QVERIFY(AccionesPuestos(*v.model, nullptr).IntercambiarSesiones(1, 2));
    matar();
    QCOMPARE(v.model->at(0)->Estado, S::Libre);
    QCOMPARE(v.model->at(1)->Estado, S::Contador);
    QCOMPARE(v.model->at(1)->Tarifa, QStringLiteral("H6"));
    // The table keeps whole seconds, so the moved session comes back cut to the second; for
    // example 602400 ms reads back as 602000.
    QCOMPARE(v.model->at(1)->Tiempo, tiempo / 1000 * 1000);
}

void TstStationDb::closingProgressAndVolume()
{
    ORV_TEST_DB_CONTENT(t, orvtest::TestDb::Seeded);
    for (int n = 1; n <= 11; ++n)
        insertPuesto(t.db(), n, {{QStringLiteral("volumen"), 30000 + n}});
    Venue v(t.db());
    v.model->CrearTareasPuestos(false);
    // Station 1 is offline, so the closing save writes its volume as 0.
    v.model->at(0)->SinConexion = true;
    QList<int> begun, steps;
    int ended = 0;
    StationModel::Progreso p;
    p.begin = [&](int total) { begun << total; };
    // Every step must report the total of 11.
    p.step = [&](int done, int total) { QCOMPARE(total, 11); steps << done; };
    p.end = [&] { ++ended; };

    // The autosave shows nothing and keeps an offline station's volume.
    v.model->TimerAutoGuardarTimer();
    // A plain save with callbacks calls none of them and keeps station 1's stored volume 30001.
    v.model->GuardarPuestos(p);
    QVERIFY(begun.isEmpty() && steps.isEmpty() && ended == 0);
    QCOMPARE(v.column(1, QStringLiteral("volumen")).toInt(), 30001);

    // The closing save starts once with 11, steps 1 through 11 and ends once. It writes 0 for the
    // offline station and keeps 30002 for station 2.
    v.model->GuardarPuestosAlCerrar(p);
    QCOMPARE(begun, QList<int>{11});
    QCOMPARE(steps, (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    QCOMPARE(ended, 1);
    QCOMPARE(v.column(1, QStringLiteral("volumen")).toInt(), 0);
    QCOMPARE(v.column(2, QStringLiteral("volumen")).toInt(), 30002);

    // Ten stations show nothing.
    v.model->EliminarTarea(11);
    // With ten stations neither begin nor step is called, and end is not called again: the count
    // stays at 1.
    begun.clear();
    steps.clear();
    v.model->GuardarPuestosAlCerrar(p);
    QVERIFY(begun.isEmpty() && steps.isEmpty());
    QCOMPARE(ended, 1);
    // A new list clears the closing flag.
    v.model->CrearLista();
    v.model->CrearTareasPuestos(false);
    // The closing save set this flag; CrearLista and the new stations clear it.
    QVERIFY(!v.model->cerrando());
}

void TstStationDb::closeIsOneTransaction()
{
    ORV_TEST_DB_CONTENT(t, orvtest::TestDb::Seeded);
    insertPuesto(t.db(), 5);
    // The ticket is written, then the charge fails: neither stays.
    struct Tickets : StationTickets {
        Database *db = nullptr;
        void CerrarTicketContador(const QString &, const QString &, const QString &puesto, const QString &,
                                  std::int64_t, Money coste, int, const QString &ticket) override
        {
            db->exec(QStringLiteral("INSERT INTO ticket (NUM_TICKET, IMPORTE, NPUESTO, MODO) VALUES (?, ?, ?, 'CONTADOR')"),
                     {ticket, QVariant::fromValue(coste), puesto.toInt()});
        }
        void CargarSesionCuenta(const QString &, const QString &, Money, Money, std::int64_t, std::int64_t,
                                std::int64_t, const QString &, const QString &) override
        {
            if (falla)
                db->exec(QStringLiteral("UPDATE no_such_table SET x = 1"));
        }
        bool falla = true;
    } tickets;
    tickets.db = &t.db();
    Venue v(t.db());
    // tickets is declared before v, so it is destroyed after the model that points to it.
    v.model->setTickets(&tickets);
    v.model->CrearTareasPuestos(false);
    TTareaCliente *p = v.model->at(0);
    p->Estado = S::Contador;
    p->Cuenta = QStringLiteral("IVAN");
    p->Ticket = QStringLiteral("900");
    // Ten seconds of counter, then free: the next tick closes the session.
    v.tick(10);
    p->Estado = S::Libre;
    v.tick();
    // Refused: nothing of it stays, the station is cleared once, the close waits to be retried.
    const QStringList errors = v.model->tomarErrores();
    // Exactly one error, prefixed with the station number.
    QCOMPARE(errors.size(), 1);
    QVERIFY(errors[0].startsWith(QLatin1String("Puesto 5: ")));
    QCOMPARE(t.db().scalar(QStringLiteral("SELECT COUNT(*) FROM ticket")).toInt(), 0);
    QCOMPARE(t.db().transactionDepth(), 0);
    // The station is cleared and logged once even though the close was refused; the close itself
    // stays pending.
    QCOMPARE(p->EstadoAnterior, S::Libre);
    QCOMPARE(v.rec().callsNamed(QStringLiteral("EscribirLog")).size(), 1);
    QCOMPARE(v.model->cierresPendientes().size(), std::size_t(1));
    // Retries while it still fails report no new error.
    v.tick(2);
    QVERIFY(!v.model->hayErrores());
    // The next session's close waits behind it; both are applied, in order, once it is taken.
    p->Estado = S::Contador;
    v.tick(3);
    p->Estado = S::Libre;
    v.tick();
    // The second close queues behind the first, and neither ticket is written yet.
    QCOMPARE(v.model->cierresPendientes().size(), std::size_t(2));
    QCOMPARE(t.db().scalar(QStringLiteral("SELECT COUNT(*) FROM ticket")).toInt(), 0);
    // Once the charge succeeds, ticks are given in pairs, at most ten times, until the queue is
    // empty. Both tickets are then written.
    tickets.falla = false;
    for (int i = 0; i < 10 && !v.model->cierresPendientes().empty(); ++i)
        v.tick(2);
    QCOMPARE(v.model->cierresPendientes().size(), std::size_t(0));
    QCOMPARE(t.db().scalar(QStringLiteral("SELECT COUNT(*) FROM ticket")).toInt(), 2);
    QVERIFY(!v.model->hayErrores());
}

void TstStationDb::subsystemsStartAndClose()
{
    // The hooks the start sequence and the close call, and the log written to the day's file.
    ORV_TEST_DB_CONTENT(t, orvtest::TestDb::Seeded);
    // Three offline stations and one whose stored estado 44 reads back as deactivated in
    // restoredStates.
    for (int n = 1; n <= 3; ++n)
        insertPuesto(t.db(), n, {{QStringLiteral("sinconex"), QStringLiteral("1")}});
    insertPuesto(t.db(), 4, {{QStringLiteral("estado"), 44}});
    QTemporaryDir logs;
    // A fixed date, so the session log goes to that day's file.
    FakeClock clock(QDateTime(QDate(2026, 1, 5), QTime(9, 0)));
    PuestosSubsystems subs([&] { return &t.db(); }, &clock, logs.path());
    subs.setOperador([] { return QStringLiteral("ADMIN"); });
    QVERIFY(!subs.hasStationList());
    subs.createStationLists();
    subs.createStations();
    StartSettings s;
    s.AlarmaCredito = Money::fromUnits(2);
    s.CambioTarifa = 1;
    subs.startSettings(s);
    QCOMPARE(subs.puestos().AlarmaCredito(), Money::fromUnits(2));
    QCOMPARE(subs.stationCount(), 4);
    // Stations are made suspended; resumeStations releases them all but the deactivated fourth.
    QVERIFY(subs.puestos().at(0)->Suspendida());
    subs.resumeStations();
    QVERIFY(!subs.puestos().at(0)->Suspendida());
    QVERIFY(subs.puestos().at(3)->Suspendida());

    TTareaCliente *p = subs.puestos().at(1);
    // Station 2 prepaid for 2 s; five one-second ticks run it out. The log line shows 2 s, PREPAGO
    // and the operator set above.
    p->Estado = S::Prepago;
    p->SegPrepago = 2;
    for (int i = 0; i < 5; ++i) {
        clock.advanceMs(1000);
        subs.timerPuestos();
    }
    // The close's line is written once its journal entry is on disk.
    QVERIFY(subs.puestos().VaciarDiario(5000));
    const SessionLogContents log = LeerLog(subs.sessionLog().fileFor(QDate(2026, 1, 5)));
    QVERIFY2(log.opened, qPrintable(log.error));
    QCOMPARE(log.entries.size(), 1);
    QCOMPARE(log.entries[0].station, 2);
    QCOMPARE(log.entries[0].seconds, 2);
    QCOMPARE(log.entries[0].modeOrPrinter, QStringLiteral("PREPAGO"));
    QCOMPARE(log.entries[0].operatorName, QStringLiteral("ADMIN"));

    // A log that cannot be written is reported once, as a notice: the tick itself throws nothing.
    QFile blocker(logs.filePath(QStringLiteral("blocker")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The log folder would sit under a plain file, so it can never be made.
    PuestosSubsystems broken([&] { return &t.db(); }, &clock, logs.filePath(QStringLiteral("blocker/dir")));
    broken.createStationLists();
    broken.createStations();
    TTareaCliente *q = broken.puestos().at(0);
    // Free with a prepaid previous state, so the next tick closes a session and tries to log it.
    q->Estado = S::Libre;
    q->EstadoAnterior = S::Prepago;
    broken.timerPuestos();
    QVERIFY(broken.puestos().VaciarDiario(5000));
    // A second failing tick must not open the notice again: the open count stays the same and the
    // log notice stays open.
    const int abiertos = broken.avisos().aperturas();
    broken.timerPuestos();
    QCOMPARE(broken.avisos().aperturas(), abiertos);
    QVERIFY(broken.avisos().abierto(AvisosConsola::Registro));

    // The close saves as at closing: offline stations come back silent.
    subs.saveStation(0);
    // Saving one station as at closing writes volume 0 for offline station 1.
    QCOMPARE(t.db().scalar(QStringLiteral("SELECT volumen FROM puestos WHERE npuesto = 1")).toInt(), 0);
    // Abandoning drops the list: no list and no stations.
    subs.abandonStations();
    QVERIFY(!subs.hasStationList());
    QCOMPARE(subs.stationCount(), 0);
}

namespace {
// Console data with no tables, default options and tax id -1, so ConsoleStartup can shut down over
// the stations alone.
struct NoData : ConsoleData {
    void openTables() override {}
    StartOptions readOptions() override { return {}; }
    int generalTaxId(int) override { return -1; }
};
}

void TstStationDb::consoleClose_data()
{
    QTest::addColumn<orv::DbEngine>("engine");
    QTest::addColumn<int>("stations");
    QTest::addColumn<bool>("progress");
    // 11 and 10 stations on both sides of the limit above which progress is shown.
    QTest::newRow("sqlite 11") << DbEngine::SQLite << 11 << true;
    QTest::newRow("sqlite 10") << DbEngine::SQLite << 10 << false;
    QTest::newRow("postgres 11") << DbEngine::PostgreSQL << 11 << true;
}

void TstStationDb::consoleClose()
{
    // The console's close (the start sequence's shutdown) over the station model: every station
    // saved as at closing, the progress shown for more than ten.
    QFETCH(int, stations);
    QFETCH(bool, progress);
    ORV_TEST_DB_CONTENT(t, orvtest::TestDb::Seeded);
    for (int n = 1; n <= stations; ++n)
        insertPuesto(t.db(), n, {{QStringLiteral("sinconex"), n == 2 ? QStringLiteral("1") : QStringLiteral("0")}});
    QTemporaryDir logs;
    FakeClock clock;
    PuestosSubsystems subs([&] { return &t.db(); }, &clock, logs.path());
    subs.createStationLists();
    subs.createStations();
    // 42000 ms is saved as 42 seconds.
    subs.puestos().at(0)->Tiempo = 42000;
    NoData data;
    ConsoleStartup startup(subs, data);
    int begun = 0, steps = 0;
    ConsoleStartup::Progress p;
    p.begin = [&](int total) { ++begun; QCOMPARE(total, stations); };
    p.step = [&](int, int) { ++steps; };
    // The shutdown must succeed with no save errors. begin runs once with the station count only
    // when progress is shown.
    QVERIFY(startup.shutdown(p));
    QVERIFY(startup.saveErrors().isEmpty());
    QCOMPARE(begun, progress ? 1 : 0);
    QCOMPARE(steps, progress ? stations : 0);
    QCOMPARE(t.db().scalar(QStringLiteral("SELECT tiempo FROM puestos WHERE npuesto = 1")).toInt(), 42);
    // The online station keeps the inserted 32500, while offline station 2 gets 0.
    QCOMPARE(t.db().scalar(QStringLiteral("SELECT volumen FROM puestos WHERE npuesto = 1")).toInt(), 32500);
    QCOMPARE(t.db().scalar(QStringLiteral("SELECT volumen FROM puestos WHERE npuesto = 2")).toInt(), 0);
}

void TstStationDb::consoleCloseOneStationFails()
{
    // One station the database refuses rolls the closing transaction back; the others are then
    // saved one by one, the refusal is reported, and the progress still counts each station once.
    ORV_TEST_DB_CONTENT(t, orvtest::TestDb::Seeded);
    const int stations = 12;
    for (int n = 1; n <= stations; ++n)
        insertPuesto(t.db(), n);
    // A trigger refuses any update of station 5: RAISE(ABORT) on SQLite, a plpgsql function
    // raising an exception on PostgreSQL.
    if (t.db().engine() == DbEngine::SQLite) {
        t.db().exec(QStringLiteral("CREATE TRIGGER refuse5 BEFORE UPDATE ON puestos WHEN NEW.npuesto = 5 "
                                   "BEGIN SELECT RAISE(ABORT, 'station 5 refused'); END"));
    } else {
        t.db().exec(QStringLiteral("CREATE FUNCTION refuse5() RETURNS trigger AS $$ BEGIN "
                                   "IF NEW.npuesto = 5 THEN RAISE EXCEPTION 'station 5 refused'; END IF; "
                                   "RETURN NEW; END $$ LANGUAGE plpgsql"));
        t.db().exec(QStringLiteral("CREATE TRIGGER refuse5 BEFORE UPDATE ON puestos FOR EACH ROW "
                                   "EXECUTE FUNCTION refuse5()"));
    }
    QTemporaryDir logs;
    FakeClock clock;
    PuestosSubsystems subs([&] { return &t.db(); }, &clock, logs.path());
    subs.createStationLists();
    subs.createStations();
    // Every station holds 7 s to save.
    for (int i = 0; i < stations; ++i)
        subs.puestos().at(i)->Tiempo = 7000;
    NoData data;
    ConsoleStartup startup(subs, data);
    QList<int> done;
    ConsoleStartup::Progress p;
    // Only step is set; it must see 1 through 12 once each even though the stations are saved a
    // second time, one by one.
    p.step = [&](int d, int total) { done << d; QCOMPARE(total, stations); };
    QVERIFY(startup.shutdown(p));
    QList<int> expected;
    for (int n = 1; n <= stations; ++n)
        expected << n;
    QCOMPARE(done, expected);
    // One error, and its text starts with the database's refusal message.
    QCOMPARE(startup.saveErrors().size(), 1);
    QVERIFY2(startup.saveErrors().at(0).startsWith(QStringLiteral("La base de datos ha")), qPrintable(startup.saveErrors().at(0)));
    // Eleven rows hold 7 s, while station 5 keeps the 0 it was inserted with.
    QCOMPARE(t.db().scalar(QStringLiteral("SELECT COUNT(*) FROM puestos WHERE tiempo = 7")).toInt(), stations - 1);
    QCOMPARE(t.db().scalar(QStringLiteral("SELECT tiempo FROM puestos WHERE npuesto = 5")).toInt(), 0);
}

// The test runs with no GUI application.
QTEST_GUILESS_MAIN(TstStationDb)
#include "tst_station_db.moc"
