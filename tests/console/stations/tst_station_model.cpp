// The station timer over station records: every state's step, the close of
// an ended session (once), the alarms, the stops, the pings, driven by a fake clock.
#include <QtTest>
#include "common/StationVenue.h"
#include "console/stations/StationModel.h"
#include "shared/tariffs/Tarifas.h"
#include "common/FakeClock.h"
#include <QSqlRecord>
#include "shared/db/Database.h"

using namespace orv;
using orvtest::fija;
using orvtest::variable;
using S = StationState;
using orvtest::StationCall;

namespace {

Money raw(qint64 v) { return Money::fromRaw(v); }

// A model with a few tariffs and a fake clock; the recorder takes every piece's calls.
struct Venue : orvtest::StationVenue {
    Venue()
    {
        tarifas.CargarTarifa(fija(QStringLiteral("FIJA6"), 60000, 0));     // 6.00/h: 0.10 a minute
        tarifas.CargarTarifa(fija(QStringLiteral("FIJA7"), 70000, 0));     // 7.00/h
        tarifas.CargarTarifa(fija(QStringLiteral("FIJA2"), 20000, 0));     // 2.00/h
        tarifas.CargarTarifa(fija(QStringLiteral("MIN2"), 100, 20000));    // minimum 2.00
        tarifas.CargarTarifa(variable(QStringLiteral("VAR"), {{0, 10, raw(5000)}, {10, 20, raw(9000)}, {20, 30, raw(12000)}}));
    }
    void tick(int n = 1, int ms = 1000)
    {
        for (int i = 0; i < n; ++i) {
            clock.advanceMs(ms);
            model.TimerPuestosTimer();
        }
    }
    TTareaCliente *puesto(int n, int nivel = 2)
    {
        return orvtest::altaPuesto(model, n, {.nivel = nivel});
    }
    // A counter session opened and started by one tick.
    TTareaCliente *contador(int n, const QString &tarifa, const QString &cuenta = {}, Money pagado = {})
    {
        TTareaCliente *t = puesto(n);
        t->Estado = S::Contador;
        t->TipoTarifa = QStringLiteral("0");
        t->Tarifa = tarifa;
        t->Cuenta = cuenta;
        t->Pagado = pagado;
        if (!cuenta.isEmpty())
            t->SeguridadUsuario = 4;
        tick();
        return t;
    }
    QList<StationCall> calls(const char *name) const { return rec.callsNamed(QLatin1String(name)); }
};

// Refuses every charge while `refuse` holds, as a database that rolls the close back.
class ThrowingTickets : public StationTickets {
public:
    bool refuse = true;
    int ticketCalls = 0, chargeCalls = 0;
    void CerrarTicketContador(const QString &, const QString &, const QString &, const QString &, std::int64_t, Money,
                              int, const QString &) override
    {
        ++ticketCalls;
    }
    void CargarSesionCuenta(const QString &, const QString &, Money, Money, std::int64_t, std::int64_t, std::int64_t,
                            const QString &, const QString &) override
    {
        ++chargeCalls;
        if (refuse)
            throw DbError(QStringLiteral("charge refused"));
    }
};

class FailingLog : public StationLogSink {
public:
    int lines = 0;
    QString EscribirLog(int, const QString &, std::int64_t, std::int64_t, int, SessionLogEvent, const QString &) override
    {
        ++lines;
        return QStringLiteral("log folder not writable");
    }
};

class FakeLink : public StationLink {
public:
    QStringList calls;
    void ConstruirLinea(TTareaCliente &t) override { calls << QStringLiteral("build"); t.Linea = QStringLiteral("PING\tLIBRE\t"); }
    void EnviarLinea(TTareaCliente &t) override { calls << QStringLiteral("send ") + t.Linea; }
};

} // namespace

class TstStationModel : public QObject {
    Q_OBJECT
private slots:
    void estadoCodec_data();
    void estadoCodec();
    void counterClosedByOperator_data();
    void counterClosedByOperator();
    void prepaid60Seconds_data();
    void prepaid60Seconds();
    void cerrarAut_data();
    void cerrarAut();
    void lowCreditAlarm_data();
    void lowCreditAlarm();
    void counterWithoutAccount_data();
    void counterWithoutAccount();
    void tiempoRestante();
    void stop_data();
    void stop();
    void pausedAndFreeUse();
    void deactivatedStationDoesNotJump();
    void closeOnceWhenAStepFails();
    void closeAtOnce();
    void closeWaitsForTheConnection();
    void chatDetailAndRefresh();
    void removalDuringTick();
    void ping();
    void pingsOnOneTimer();
    void puestoSinSesion();
};

void TstStationModel::estadoCodec_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("anterior");
    QTest::addColumn<int>("estado");
    QTest::newRow("never used") << "11" << 0 << 0;
    QTest::newRow("counter opened from free") << "12" << 0 << 1;
    // The first digit is the previous state + 1, the second the state + 1.
    QTest::newRow("admin over a counter session") << "25" << 1 << 4;
    QTest::newRow("stopped counter") << "26" << 1 << 5;
    QTest::newRow("admin over free use") << "95" << 8 << 4;
    QTest::newRow("empty") << "" << 0 << 0;
    QTest::newRow("one digit") << "5" << 4 << 0;
    QTest::newRow("zero digit") << "05" << 0 << 4;
    QTest::newRow("letters") << "x9" << 0 << 8;
    QTest::newRow("three digits") << "123" << 0 << 1;
}

void TstStationModel::estadoCodec()
{
    QFETCH(QString, text);
    QFETCH(int, anterior);
    QFETCH(int, estado);
    const EstadoGuardado e = DecodificarEstado(text);
    QCOMPARE(toInt(e.anterior), anterior);
    QCOMPARE(toInt(e.estado), estado);
    auto digit = [](QChar c) { return c >= QLatin1Char('1') && c <= QLatin1Char('9'); };
    if (text.size() == 2 && digit(text.at(0)) && digit(text.at(1)))
        QCOMPARE(QString::number(CodificarEstado(e.anterior, e.estado)), text);
}

void TstStationModel::counterClosedByOperator_data()
{
    QTest::addColumn<QString>("cuenta");
    QTest::addColumn<qint64>("coste");   // raw, after 90 s at 6.00/h
    QTest::newRow("no account, ticket") << QString() << qint64(1500);
    QTest::newRow("account") << QStringLiteral("ANA") << qint64(1500);
}

void TstStationModel::counterClosedByOperator()
{
    QFETCH(QString, cuenta);
    QFETCH(qint64, coste);
    Venue v;
    TTareaCliente *t = v.contador(4, QStringLiteral("FIJA6"), cuenta, raw(50000));
    t->Ticket = QStringLiteral("000123");
    QCOMPARE(t->EstadoAnterior, S::Contador);
    v.tick(90);
    QCOMPARE(t->Tiempo, 90000);
    QCOMPARE(t->Coste.raw(), coste);
    v.clock.advanceMs(400);
    // The operator's close (keypad): free, the end triggered; the next tick closes.
    t->Estado = S::Libre;
    t->Finalizada = true;
    v.tick();

    const auto tickets = v.calls("CerrarTicketContador");
    QCOMPARE(tickets.size(), 1);
    QCOMPARE(tickets[0].args, (QVariantList{QStringLiteral("FIJA6"), QStringLiteral("0"), QStringLiteral("4"), cuenta,
                                            qint64(90), coste, 1, QStringLiteral("000123")}));
    const auto log = v.calls("EscribirLog");
    QCOMPARE(log.size(), 1);
    QCOMPARE(log[0].args, (QVariantList{4, cuenta, qint64(90), qint64(0), SessionLogModeCounter,
                                        int(SessionLogEvent::SessionEnded), QStringLiteral("000123")}));
    const auto charges = v.calls("CargarSesionCuenta");
    if (cuenta.isEmpty()) {
        QVERIFY(charges.isEmpty());
    } else {
        QCOMPARE(charges.size(), 1);
        QCOMPARE(charges[0].args, (QVariantList{cuenta, QStringLiteral("4"), qint64(50000), coste, qint64(0), qint64(90),
                                                qint64(0), QStringLiteral("000123"), QStringLiteral("0")}));
    }
    // Cleared, and the station's own security level is back.
    QCOMPARE(t->EstadoAnterior, S::Libre);
    QVERIFY(t->Cuenta.isEmpty() && t->Ticket.isEmpty() && t->Tarifa.isEmpty());
    QCOMPARE(t->Tiempo, 0);
    QCOMPARE(t->Coste, Money());
    QCOMPARE(t->SeguridadUsuario, 2);
    QVERIFY(!t->Finalizada);
    QVERIFY(v.rec.filas.contains(t->Indice));
    // Closed once.
    v.tick(3);
    QCOMPARE(v.rec.calls.size(), tickets.size() + log.size() + charges.size());
}

void TstStationModel::prepaid60Seconds_data()
{
    QTest::addColumn<QString>("cuenta");
    QTest::newRow("no account") << QString();
    QTest::newRow("time account") << QStringLiteral("BEA");
}

void TstStationModel::prepaid60Seconds()
{
    QFETCH(QString, cuenta);
    Venue v;
    v.model.setAlarmaPrepago(10);
    TTareaCliente *t = v.puesto(2);
    t->Estado = S::Prepago;
    t->SegPrepago = 60;
    t->CostePrepago = raw(10000);
    t->Cuenta = cuenta;
    t->TipoTarifa = cuenta.isEmpty() ? QStringLiteral("0") : QStringLiteral("2");
    t->Ticket = QStringLiteral("77");
    v.tick();   // opened: the countdown starts
    QCOMPARE(t->Tiempo, 60000);
    v.tick(50);
    QCOMPARE(t->Tiempo, 10000);
    QVERIFY(!t->Alarma);
    QCOMPARE(t->Coste, raw(10000));
    v.tick();
    QVERIFY(t->Alarma);   // under the 10 s threshold
    v.tick(9);
    QCOMPARE(t->Tiempo, 0);
    QCOMPARE(t->Estado, S::Prepago);
    v.tick();   // the first tick after reaching 0 ends it
    QCOMPARE(t->Estado, S::Libre);
    QVERIFY(t->Finalizada);
    QVERIFY(v.calls("EscribirLog").isEmpty());
    v.tick();   // and the next one closes it
    const auto log = v.calls("EscribirLog");
    QCOMPARE(log.size(), 1);
    QCOMPARE(log[0].args, (QVariantList{2, cuenta, qint64(60), qint64(0), SessionLogModePrepaid,
                                        int(SessionLogEvent::SessionEnded), QStringLiteral("77")}));
    QVERIFY(v.calls("CerrarTicketContador").isEmpty());
    const auto charges = v.calls("CargarSesionCuenta");
    QCOMPARE(charges.size(), cuenta.isEmpty() ? 0 : 1);
    if (!cuenta.isEmpty())   // 60 s of time credit, none left
        QCOMPARE(charges[0].args.mid(4, 2), (QVariantList{qint64(60), qint64(0)}));
}

void TstStationModel::cerrarAut_data()
{
    QTest::addColumn<QString>("tarifa");
    QTest::addColumn<bool>("fija");
    QTest::addColumn<int>("endSecond");
    QTest::addColumn<qint64>("coste");
    // 7.00/h: 1.0014 at 515 s is capped to the credit.
    QTest::newRow("fixed") << "FIJA7" << true << 515 << qint64(10000);
    // 0.50 to minute 10, 0.90 to 20, 1.20 after: at 19:30 the minutes round to 20 (1.20 > 1.00);
    // the cost stays 0.90.
    QTest::newRow("variable") << "VAR" << false << 1170 << qint64(9000);
}

void TstStationModel::cerrarAut()
{
    QFETCH(QString, tarifa);
    QFETCH(bool, fija);
    QFETCH(int, endSecond);
    QFETCH(qint64, coste);
    Venue v;
    TTareaCliente *t = v.contador(1, tarifa, QStringLiteral("CARLOS"), raw(10000));
    t->CerrarAut = true;
    t->TarifaFija = fija;
    int s = 0;
    while (t->Estado == S::Contador && s < 4000) {
        v.tick();
        ++s;
    }
    QCOMPARE(s, endSecond);
    QCOMPARE(t->Coste.raw(), coste);
    QVERIFY(t->Finalizada);
    QCOMPARE(t->PendingCommand, Comando::Ninguno);
    v.tick();
    const auto charges = v.calls("CargarSesionCuenta");
    QCOMPARE(charges.size(), 1);
    QCOMPARE(charges[0].args.at(3).toLongLong(), coste);
}

void TstStationModel::lowCreditAlarm_data()
{
    QTest::addColumn<bool>("cerrarAut");
    QTest::addColumn<qint64>("pagado");
    QTest::addColumn<bool>("alarma");
    // AlarmaCredito 2, the cost is the 2.00 minimum: 1.50 left.
    QTest::newRow("CerrarAut, 1.50 left") << true << qint64(35000) << true;
    QTest::newRow("no CerrarAut, 1.50 left") << false << qint64(35000) << false;
    QTest::newRow("CerrarAut, 2.00 left") << true << qint64(40000) << false;
}

void TstStationModel::lowCreditAlarm()
{
    QFETCH(bool, cerrarAut);
    QFETCH(qint64, pagado);
    QFETCH(bool, alarma);
    Venue v;
    v.model.setAlarmaCredito(Money::fromUnits(2));
    TTareaCliente *t = v.contador(1, QStringLiteral("MIN2"), QStringLiteral("DANI"), raw(pagado));
    t->CerrarAut = cerrarAut;
    t->TarifaFija = true;
    v.tick(5);
    QCOMPARE(t->Coste, raw(20000));
    QCOMPARE(t->Alarma, alarma);
    QCOMPARE(t->Estado, S::Contador);
}

void TstStationModel::counterWithoutAccount_data()
{
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<int>("cambioTarifa");
    QTest::addColumn<qint64>("coste");   // after 10 minutes, rounding step 0.05
    QTest::newRow("named tariff") << "0" << 0 << qint64(10000);          // 1.00
    QTest::newRow("bands") << "1" << 0 << qint64(3500);                  // 2.00/h band: 0.3333 -> 0.35
    QTest::newRow("bands, tariff kept") << "1" << 1 << qint64(10000);
    QTest::newRow("other kind") << "3" << 0 << qint64(0);
}

void TstStationModel::counterWithoutAccount()
{
    QFETCH(QString, tipo);
    QFETCH(int, cambioTarifa);
    QFETCH(qint64, coste);
    Venue v;
    v.tarifas.setPasoRedondeo(raw(500));
    v.tarifas.setFranjasHoy(0, {Tfranjas{0, QTime(0, 0), QTime(0, 0), QStringLiteral("FIJA2")}});
    v.model.setCambioTarifa(cambioTarifa);
    TTareaCliente *t = v.contador(1, QStringLiteral("FIJA6"));
    t->TipoTarifa = tipo;
    v.tick(600);
    QCOMPARE(t->Tiempo, 600000);
    QCOMPARE(t->Coste.raw(), coste);
    QVERIFY(v.rec.celdas.contains({t->Indice, 4}) && v.rec.celdas.contains({t->Indice, 5}));
}

void TstStationModel::tiempoRestante()
{
    // 3.00 of credit at 2.00/h buys 5400 s.
    Venue v;
    TTareaCliente *t = v.contador(1, QStringLiteral("FIJA2"), QStringLiteral("EVA"), raw(30000));
    v.tick();
    QCOMPARE(t->TiempoRestante, 5400000);
    // Time accounts cost nothing on the counter.
    t->TipoTarifa = QStringLiteral("2");
    v.tick();
    QCOMPARE(t->Coste, Money());
}

void TstStationModel::stop_data()
{
    QTest::addColumn<qint64>("intercambio");
    QTest::addColumn<int>("ticks");
    QTest::addColumn<bool>("back");
    QTest::newRow("5 minutes, 299 ticks") << qint64(300000) << 299 << false;
    QTest::newRow("5 minutes, 300 ticks") << qint64(300000) << 300 << true;
    QTest::newRow("no limit") << qint64(-1) << 1000 << false;
}

void TstStationModel::stop()
{
    QFETCH(qint64, intercambio);
    QFETCH(int, ticks);
    QFETCH(bool, back);
    Venue v;
    TTareaCliente *t = v.contador(3, QStringLiteral("FIJA6"));
    v.tick(10);
    // The stop action: the counter is held, the state to return to kept.
    t->EstadoAnterior = t->Estado;
    t->Estado = S::Detenido;
    t->TiempoIntercambio = intercambio;
    t->UltimoTick = v.clock.monotonicMs();
    t->PendingCommand = Comando::Msg;
    v.tick(ticks);
    const auto log = v.calls("EscribirLog");
    if (!back) {
        QCOMPARE(t->Estado, S::Detenido);
        QVERIFY(log.isEmpty());
        QCOMPARE(t->Tiempo, 10000);
        return;
    }
    QCOMPARE(t->Estado, S::Contador);
    QCOMPARE(t->TiempoIntercambio, -1);
    QCOMPARE(t->PendingCommand, Comando::Ninguno);
    QCOMPARE(log.size(), 1);
    QCOMPARE(log[0].args, (QVariantList{3, QString(), qint64(0), qint64(0), 1,
                                        int(SessionLogEvent::CounterResumed), QString()}));
    // The counter goes on from where it was held.
    v.tick();
    QCOMPARE(t->Tiempo, 11000);
}

void TstStationModel::pausedAndFreeUse()
{
    Venue v;
    TTareaCliente *p = v.puesto(1);
    p->Estado = S::Pausado;
    p->EstadoAnterior = S::Prepago;
    p->Cuenta = QStringLiteral("FEDE");
    p->SegPrepago = 600;
    p->Tiempo = 450400;
    p->Ticket = QStringLiteral("12");
    TTareaCliente *f = v.puesto(2);
    f->Estado = S::UsoLibre;
    f->Tiempo = 5000;
    f->Tarifa = QStringLiteral("X");
    v.tick();
    QVERIFY(p->Alarma);
    QCOMPARE(p->EstadoAnterior, S::Pausado);
    const auto log = v.calls("EscribirLog");
    QCOMPARE(log.size(), 1);
    QCOMPARE(log[0].args, (QVariantList{1, QStringLiteral("FEDE"), qint64(150), qint64(0), SessionLogModePrepaid,
                                        int(SessionLogEvent::SessionEnded), QString()}));
    QCOMPARE(f->EstadoAnterior, S::UsoLibre);
    QCOMPARE(f->Tiempo, 0);
    QVERIFY(f->Tarifa.isEmpty());
    v.tick();
    QVERIFY(!p->Alarma);   // blinks
    QCOMPARE(v.calls("EscribirLog").size(), 1);
    // Back from the pause: an account's time is its time credit.
    p->Estado = S::Prepago;
    p->SegPrepago = 120;
    v.tick();
    QCOMPARE(p->EstadoAnterior, S::Prepago);
    QCOMPARE(p->Tiempo, 120000);
}

void TstStationModel::deactivatedStationDoesNotJump()
{
    // A station created over a running counter session and deactivated: when it is activated
    // an hour later, the session counts from the record's creation, not from the machine's start.
    orvtest::TestDb base(DbEngine::SQLite, orvtest::TestDb::Seeded);
    FakeClock clock(QDateTime(QDate(2026, 1, 5), QTime(10, 0)), 5'000'000'000);
    TarifasCache tarifas(nullptr, &clock);
    orvtest::StationModelRecorder rec;
    StationModel model([&base] { return &base.db(); }, tarifas, &clock);
    rec.conectar(model);
    model.CrearLista();
    TTareaCliente *t = orvtest::altaPuesto(model, 1);
    t->Estado = S::Desactivado;
    t->EstadoAnterior = S::Contador;
    t->Tiempo = 60000;
    model.GuardarPuesto(*t);
    // The console starts again: the record is made from the saved row.
    model.CrearLista();
    t = model.CrearTareaPuesto(1, false);
    QCOMPARE(t->Estado, S::Desactivado);
    QCOMPARE(t->Tiempo, 60000);
    QCOMPARE(t->UltimoTick, clock.monotonicMs());
    clock.advanceMs(1000);
    model.TimerPuestosTimer();
    QVERIFY(rec.filas.contains(t->Indice));
    clock.advanceMs(3600000);
    t->Estado = S::Contador;   // activated
    model.TimerPuestosTimer();
    QCOMPARE(t->Tiempo, 60000 + 3601000);
}

void TstStationModel::closeOnceWhenAStepFails()
{
    Venue v;
    ThrowingTickets tickets;
    FailingLog log;
    v.model.setTickets(&tickets);
    v.model.setLog(&log);
    TTareaCliente *t = v.contador(3, QStringLiteral("FIJA6"), QStringLiteral("GEMA"), raw(50000));
    t->ChatRecibido << QStringLiteral("last words");
    v.tick(30);
    QCOMPARE(v.calls("MensajeRecibido").size(), 1);
    t->ChatRecibido << QStringLiteral("bye");
    t->Estado = S::Libre;
    v.model.CerrarSesionPendiente(*t);
    QCOMPARE(tickets.ticketCalls, 1);
    QCOMPARE(tickets.chargeCalls, 1);
    QCOMPARE(log.lines, 1);
    const QStringList errors = v.model.tomarErrores();
    QCOMPARE(errors.size(), 2);
    // The log line goes with the close's journal, before the charge is tried.
    QVERIFY2(errors[1].contains(QLatin1String("Puesto 3")) && errors[1].contains(QStringLiteral("La base de datos ha devuelto un error.")), qPrintable(errors[1]));
    QVERIFY(errors[0].contains(QLatin1String("log folder")));
    // The station is free and nothing is repeated.
    QCOMPARE(t->EstadoAnterior, S::Libre);
    QVERIFY(t->Cuenta.isEmpty());
    // A chat line that came with the session's end still reaches the queue.
    const auto chat = v.calls("MensajeRecibido");
    QCOMPARE(chat.size(), 2);
    QCOMPARE(chat[1].args, (QVariantList{3, QStringLiteral("bye")}));
    // Rolled back, the close waits and is tried again, without a second notice or log line.
    QCOMPARE(v.model.cierresPendientes().size(), std::size_t(1));
    v.tick(5);
    QVERIFY(tickets.chargeCalls > 1);
    QCOMPARE(tickets.ticketCalls, tickets.chargeCalls);
    QVERIFY(!v.model.hayErrores());
    // Once the charge goes through, the close is applied and not tried again.
    tickets.refuse = false;
    v.tick(5);
    QVERIFY(v.model.cierresPendientes().empty());
    const int charges = tickets.chargeCalls;
    v.tick(5);
    QCOMPARE(tickets.chargeCalls, charges);
    QCOMPARE(tickets.ticketCalls, charges);
    QCOMPARE(log.lines, 1);
    QVERIFY(!v.model.hayErrores());
}

void TstStationModel::closeAtOnce()
{
    Venue v;
    TTareaCliente *t = v.contador(1, QStringLiteral("FIJA6"), QStringLiteral("HUGO"), raw(50000));
    v.tick(20);
    QVERIFY(!v.model.CerrarSesionPendiente(*t));   // still running
    QVERIFY(v.model.FinalizarSesion(*t));
    QCOMPARE(t->Estado, S::Libre);
    QCOMPARE(v.calls("CargarSesionCuenta").size(), 1);
    QCOMPARE(v.calls("EscribirLog").size(), 1);
    QVERIFY(!v.model.FinalizarSesion(*t));
    v.tick(2);
    QCOMPARE(v.calls("CargarSesionCuenta").size(), 1);
    // A session opened but not yet started by a tick closes nothing.
    TTareaCliente *u = v.puesto(2);
    u->Estado = S::Contador;
    QVERIFY(v.model.FinalizarSesion(*u));
    QCOMPARE(v.calls("EscribirLog").size(), 1);
}

void TstStationModel::closeWaitsForTheConnection()
{
    // A session that ends while the model has no connection is kept, not dropped, and applied
    // once when the connection is there.
    orvtest::TestDb base(DbEngine::SQLite, orvtest::TestDb::Seeded);
    Database *db = &base.db();
    FakeClock clock;
    TarifasCache tarifas(nullptr, &clock);
    tarifas.CargarTarifa(fija(QStringLiteral("FIJA6"), 60000, 0));
    orvtest::StationModelRecorder rec;
    StationModel model([&db] { return db; }, tarifas, &clock);
    rec.conectar(model);
    model.CrearLista();
    const auto tick = [&](int n) {
        for (int i = 0; i < n; ++i) {
            clock.advanceMs(1000);
            model.TimerPuestosTimer();
        }
    };
    TTareaCliente *t = orvtest::altaPuesto(model, 1);
    db = nullptr;   // the connection is lost after the start
    t->Estado = S::Contador;
    t->TipoTarifa = QStringLiteral("0");
    t->Tarifa = QStringLiteral("FIJA6");
    t->Ticket = QStringLiteral("7");
    tick(60);
    QVERIFY(model.FinalizarSesion(*t, true));   // the keypad's close, which asks the session itself
    QCOMPARE(t->Estado, S::Libre);
    QCOMPARE(model.cierresPendientes().size(), std::size_t(1));
    QVERIFY(rec.callsNamed(QStringLiteral("CerrarTicketContador")).isEmpty());
    QCOMPARE(model.tomarErrores().size(), 1);
    db = &base.db();
    tick(5);
    QVERIFY(model.cierresPendientes().empty());
    const auto tickets = rec.callsNamed(QStringLiteral("CerrarTicketContador"));
    QCOMPARE(tickets.size(), 1);
    QCOMPARE(tickets[0].args.value(7).toString(), QStringLiteral("7"));
    tick(5);
    QCOMPARE(rec.callsNamed(QStringLiteral("CerrarTicketContador")).size(), 1);
    QVERIFY(!model.hayErrores());
}

void TstStationModel::chatDetailAndRefresh()
{
    Venue v;
    TTareaCliente *a = v.puesto(1);
    TTareaCliente *b = v.puesto(2);
    a->ChatRecibido << QStringLiteral("hola") << QStringLiteral("otra");
    a->RedibujarDetalle = true;
    b->RedibujarDetalle = true;
    v.tick();
    const auto chat = v.calls("MensajeRecibido");
    QCOMPARE(chat.size(), 2);
    QCOMPARE(chat[0].args, (QVariantList{1, QStringLiteral("hola")}));
    QCOMPARE(chat[1].args, (QVariantList{1, QStringLiteral("otra")}));
    QVERIFY(a->ChatRecibido.isEmpty() && !a->RedibujarDetalle);
    QVERIFY(v.rec.celdas.contains({1, 2}) && v.rec.celdas.contains({2, 2}));
    QCOMPARE(v.rec.habilitarAcciones, 0);   // nothing selected
    v.rec.seleccion = {2};
    b->RedibujarDetalle = true;
    a->RedibujarDetalle = true;
    v.tick();
    QCOMPARE(v.rec.habilitarAcciones, 1);   // once per tick
    // A counter's time cells alone do not refresh the actions.
    b->Estado = S::Contador;
    v.tick(3);
    QCOMPARE(v.rec.habilitarAcciones, 2);   // the opening redraws the row
}

void TstStationModel::removalDuringTick()
{
    Venue v;
    struct Remover : StationChat {
        StationModel *model = nullptr;
        void MensajeRecibido(int, const QString &t) override
        {
            if (t == QLatin1String("drop 2"))
                model->EliminarTarea(2);
            else
                model->DestruirLista();
        }
    } remover;
    remover.model = &v.model;
    v.model.setChat(&remover);
    TTareaCliente *a = v.puesto(1);
    TTareaCliente *b = v.puesto(2);
    v.puesto(3);
    a->ChatRecibido << QStringLiteral("drop 2");
    b->RedibujarDetalle = true;
    v.tick();
    QCOMPARE(v.model.count(), 2);
    QVERIFY(!v.rec.celdas.contains({2, 2}));   // removed before its turn
    a->ChatRecibido << QStringLiteral("all");
    v.tick();
    QCOMPARE(v.model.count(), 0);
    QVERIFY(!v.model.existeLista());
    v.tick();
}

void TstStationModel::ping()
{
    Venue v;
    FakeLink link;
    int intervalo = 2000;
    v.model.setLink(&link);
    v.model.setIntervaloPing([&] { return intervalo; });
    TTareaCliente *t = v.puesto(1);
    QVERIFY(t->Suspendida());
    const std::int64_t antes = RelojPing::ahora();
    t->Resume();
    QVERIFY(!t->Suspendida());
    QVERIFY(t->proximoPing() >= antes + 2000 && t->proximoPing() <= RelojPing::ahora() + 2000);
    const std::int64_t primero = t->proximoPing();
    t->Resume();   // running already: its moment stays
    QCOMPARE(t->proximoPing(), primero);
    t->Ping();
    QCOMPARE(link.calls, (QStringList{QStringLiteral("build"), QStringLiteral("send PING\tLIBRE\t")}));
    t->Suspend();
    QVERIFY(t->Suspendida());
    // Without the protocol the pings are only counted.
    v.model.setLink(nullptr);
    t->Ping();
    QCOMPARE(t->pingsSinEnlace(), 1);
    // Deactivated stations are not resumed.
    TTareaCliente *d = v.puesto(2);
    d->Estado = S::Desactivado;
    v.model.ReanudarTareas();
    QVERIFY(!t->Suspendida());
    QVERIFY(d->Suspendida());

    // A session opened since the station timer's last step is started before its first line is
    // built; a station the timer has stepped since is left to the timer.
    v.model.setLink(&link);
    TTareaCliente *s = v.puesto(3);
    v.tick();
    s->Estado = S::Contador;
    s->TipoTarifa = QStringLiteral("0");
    s->Tarifa = QStringLiteral("FIJA6");
    struct Visto : StationLink {
        S anterior = S::Libre;
        void ConstruirLinea(TTareaCliente &t) override { anterior = t.EstadoAnterior; }
        void EnviarLinea(TTareaCliente &) override {}
    } visto;
    v.model.setLink(&visto);
    s->Ping();
    QCOMPARE(visto.anterior, S::Contador);
    v.clock.advanceMs(5000);
    s->Ping();
    QCOMPARE(s->Tiempo, std::int64_t(0));
    v.tick();
    QCOMPARE(s->Tiempo, std::int64_t(6000));
}

// The stations share one timer: each keeps its own rhythm from its Resume(), a line is never sent
// before its moment, the interval is read anew for each period (a ping of 0 does not spin), and a
// station suspended or removed before its moment sends nothing.
void TstStationModel::pingsOnOneTimer()
{
    Venue v;
    struct Registro : StationLink {
        QList<std::pair<int, std::int64_t>> envios;   // station, when
        QList<std::int64_t> proximos;                 // the station's next moment at that ping
        void ConstruirLinea(TTareaCliente &t) override { t.Linea = QStringLiteral("PING\tLIBRE\t"); }
        void EnviarLinea(TTareaCliente &t) override
        {
            envios << std::pair{t.NPuesto, RelojPing::ahora()};
            proximos << t.proximoPing();
        }
    } link;
    int intervalo = 1000;
    v.model.setLink(&link);
    v.model.setIntervaloPing([&] { return intervalo; });
    TTareaCliente *a = v.puesto(1);
    TTareaCliente *b = v.puesto(2);
    TTareaCliente *c = v.puesto(3);
    a->Resume();
    const std::int64_t momentoA = a->proximoPing();
    QTest::qWait(300);
    b->Resume();
    c->Resume();
    const std::int64_t momentoB = b->proximoPing();
    QVERIFY(momentoB > momentoA);
    c->Suspend();
    v.model.EliminarTarea(3);
    intervalo = 0;
    QVERIFY(QTest::qWaitFor([&] { return link.envios.size() >= 2; }, 10000));
    QCOMPARE(link.envios.at(0).first, 1);
    QCOMPARE(link.envios.at(1).first, 2);
    QVERIFY(link.envios.at(0).second >= momentoA);
    QVERIFY(link.envios.at(1).second >= momentoB);
    // The next moment: one interval (at least the minimum) after the moment that was due, or
    // after the ping itself when a whole interval went by meanwhile.
    for (int i = 0; i < 2; ++i) {
        const std::int64_t debido = i == 0 ? momentoA : momentoB;
        const std::int64_t proximo = link.proximos.at(i);
        QVERIFY2(proximo == debido + TareaClienteEntorno::IntervaloMinimo
                     || proximo == link.envios.at(i).second + TareaClienteEntorno::IntervaloMinimo,
                 qPrintable(QString::number(proximo - debido)));
    }
    a->Suspend();
    const qsizetype hasta = link.envios.size();
    QVERIFY(QTest::qWaitFor([&] { return link.envios.size() > hasta; }, 10000));
    QTest::qWait(1200);
    for (qsizetype i = hasta; i < link.envios.size(); ++i)
        QCOMPARE(link.envios.at(i).first, 2);
    QVERIFY(a->Suspendida());
}

void TstStationModel::puestoSinSesion()
{
    Venue v;
    const QList<S> estados = {S::Libre, S::Contador, S::Prepago, S::Desactivado, S::Administrador,
                              S::Detenido, S::PingTarifa, S::Pausado, S::UsoLibre};
    for (int i = 0; i < estados.size(); ++i)
        v.puesto(i + 1)->Estado = estados[i];
    const QList<bool> sin = {true, false, false, true, true, false, false, true, true};
    for (int i = 0; i < estados.size(); ++i)
        QCOMPARE(v.model.PuestoSinSesion(i + 1), sin[i]);
    QVERIFY(v.model.PuestoSinSesion(99));
}

QTEST_GUILESS_MAIN(TstStationModel)
#include "tst_station_model.moc"
