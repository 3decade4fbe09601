// The confirmed station actions over station records: the fields each one changes and the daily
// log lines it writes, the stations each keypad action collects, the session swap, and the
// stopped station that is deactivated and activated again.
#include <QtTest>
#include "common/StationVenue.h"
#include "console/grid/AccionesPuestos.h"
#include "shared/tariffs/Tarifas.h"
#include "platform/Clock.h"

using namespace orv;
using S = StationState;
using orvtest::StationCall;

namespace {

// Gives each test a fresh venue: the grid venue's model, grid, clock and call recorder, plus the
// actions under test bound to that model and grid.
struct Venue : orvtest::GridVenue {
    // Declared in the derived struct, so the base's model and grid are already constructed when
    // this member takes their addresses.
    AccionesPuestos acciones{model, &rejilla};
    // Selects rows (1-based) after showing the grid.
    void seleccionar(std::initializer_list<int> filas)
    {
        // Rebuilds the rows from the current stations first, so row numbers include stations added
        // since the grid was last shown.
        rejilla.MostrarPuestos();
        bool shift = false;
        // The first row is a plain click, which leaves only that row selected; each later one is a
        // shift click, which adds it. So seleccionar({1, 3}) selects exactly rows 1 and 3.
        for (int f : filas) {
            rejilla.SeleccionarFila(f, shift);
            shift = true;
        }
    }
    // Returns only the selected stations that the keypad action applies to, each with its task
    // index and percentage.
    QList<SeleccionPuesto> todos(AccionTeclado a)
    {
        return acciones.RecogerSeleccion(a);
    }
    // Only the recorded EscribirLog calls, in call order; their arguments follow the order listed
    // in detenerYReanudar.
    QList<StationCall> log() const { return rec.callsNamed(QStringLiteral("EscribirLog")); }
    // Moves the fake clock first so the model's timer sees exactly ms elapsed since the last tick.
    void tick(int ms = 1000)
    {
        clock.advanceMs(ms);
        model.TimerPuestosTimer();
    }
};

// Reduces a selection to its station numbers in order, so a whole collection can be compared in
// one QCOMPARE.
QList<int> numeros(const QList<SeleccionPuesto> &l)
{
    QList<int> r;
    for (const SeleccionPuesto &s : l)
        r << s.NPuesto;
    return r;
}

} // namespace

class TstAcciones : public QObject {
    Q_OBJECT
private slots:
    void recogida_data();
    void recogida();
    void detenerYReanudar();
    void administrador();
    void desactivarActivar();
    void detenidoDesactivadoNoQuedaAtascado();
    void apagar();
    void volumenYMensaje();
    void intercambio();
    void posicionesTrasOrden();
    void incrementoPrepago();
    void sesionTerminadaSeCierraAntes_data();
    void sesionTerminadaSeCierraAntes();
};

// The action is stored as an int and cast back to AccionTeclado in recogida.
void TstAcciones::recogida_data()
{
    QTest::addColumn<int>("accion");
    QTest::addColumn<QList<int>>("esperados");
    // Stations 1..7 in states 0, 1, 2, 3, 4, 5, 7, all selected.
    QTest::newRow("open: free only") << int(AccionTeclado::Abrir) << QList<int>{1};
    QTest::newRow("close: counter and prepaid, not paused") << int(AccionTeclado::Cerrar) << QList<int>{2, 3};
    QTest::newRow("stop") << int(AccionTeclado::Detener) << QList<int>{2, 3};
    QTest::newRow("resume") << int(AccionTeclado::Reanudar) << QList<int>{6};
    // Free, counter, prepaid and paused stations can enter administrator mode; deactivated,
    // administrator and stopped ones cannot.
    QTest::newRow("admin") << int(AccionTeclado::Admin) << QList<int>{1, 2, 3, 7};
    QTest::newRow("end admin") << int(AccionTeclado::FinAdmin) << QList<int>{5};
    // Every state but deactivated can be shut down; station 4 is the only one left out.
    QTest::newRow("shut down: not deactivated") << int(AccionTeclado::Apagar) << QList<int>{1, 2, 3, 5, 6, 7};
    QTest::newRow("deactivate") << int(AccionTeclado::Desactivar) << QList<int>{1, 2, 3, 5, 6, 7};
    QTest::newRow("activate") << int(AccionTeclado::Activar) << QList<int>{4};
}

void TstAcciones::recogida()
{
    QFETCH(int, accion);
    QFETCH(QList<int>, esperados);
    Venue v;
    // Station i + 1 gets estados[i], so station 6 is stopped and station 7 paused.
    const S estados[] = {S::Libre, S::Contador, S::Prepago, S::Desactivado, S::Administrador, S::Detenido, S::Pausado};
    for (int i = 0; i < 7; ++i)
        v.puesto(i + 1, estados[i])->Porcentaje = 80 + i;
    v.seleccionar({1, 2, 3, 4, 5, 6, 7});
    const QList<SeleccionPuesto> l = v.todos(AccionTeclado(accion));
    QCOMPARE(numeros(l), esperados);
    for (const SeleccionPuesto &s : l) {
        // Each collected entry's task index must lead back to the same station in the model.
        QCOMPARE(v.model.at(s.IndiceTarea)->NPuesto, s.NPuesto);
        // Opening keeps the station's own percentage (station 1 gives 80 + 1 - 1 = 80); every
        // other action carries 100.
        QCOMPARE(s.Porcentaje, AccionTeclado(accion) == AccionTeclado::Abrir ? 80 + s.NPuesto - 1 : 100);
    }
}

void TstAcciones::detenerYReanudar()
{
    Venue v;
    TTareaCliente *a = v.puesto(1, S::Contador);
    a->Cuenta = QStringLiteral("ANA");
    a->PendingCommand = Comando::Msg;
    TTareaCliente *b = v.puesto(2, S::Prepago);
    v.seleccionar({1, 2});
    QList<SeleccionPuesto> l = v.todos(AccionTeclado::Detener);
    // Only the second entry gets 90 seconds, so the two stops below differ in both mode and time.
    l[1].Segundos = 90;
    // Stopped with mode 0, station 1 gets TiempoIntercambio -1, the manual stop that the detail
    // text shows as "(manual)".
    v.acciones.DetenerPuestos(l.mid(0, 1), 0);
    // With mode 1 and 90 seconds, station 2 gets 90 × 1000 = 90000 ms.
    v.acciones.DetenerPuestos(l.mid(1, 1), 1);
    QCOMPARE(a->Estado, S::Detenido);
    QCOMPARE(a->EstadoAnterior, S::Contador);
    QCOMPARE(a->TiempoIntercambio, qint64(-1));
    // Stopping drops the message command that was waiting for the station.
    QCOMPARE(a->PendingCommand, Comando::Ninguno);
    QCOMPARE(b->TiempoIntercambio, qint64(90000));
    QCOMPARE(b->EstadoAnterior, S::Prepago);
    QList<StationCall> log = v.log();
    QCOMPARE(log.size(), 2);
    // puesto, cuenta, segundos, copias, modo, evento, ticket
    QCOMPARE(log[0].args, (QVariantList{1, QStringLiteral("ANA"), 0, 0, 1, int(SessionLogEvent::CounterStopped), QString()}));
    // The mode argument carries the state before the stop: 1 for the counter station above, 2 for
    // this prepaid one.
    QCOMPARE(log[1].args.value(4).toInt(), 2);
    // The stopped station's row is repainted and the actions re-enabled at least once per
    // DetenerPuestos call.
    QVERIFY(v.rec.filas.contains(a->Indice));
    QVERIFY(v.rec.habilitarAcciones >= 2);

    // the one stopped by hand stays stopped; resuming restarts its tick base now
    v.tick(5000);
    // Five seconds of ticks do not resume a manual stop (TiempoIntercambio -1).
    QCOMPARE(a->Estado, S::Detenido);
    // The extra 777 ms make the tick base after resuming differ from every earlier clock value, so
    // the check below proves it was reset.
    v.clock.advanceMs(777);
    // Built by hand with only the station number and task index filled.
    SeleccionPuesto sel;
    sel.NPuesto = 1;
    sel.IndiceTarea = v.model.indexOf(a);
    v.acciones.ReanudarPuestos({sel});
    QCOMPARE(a->Estado, S::Contador);
    QCOMPARE(a->UltimoTick, v.clock.monotonicMs());
    log = v.log();
    QCOMPARE(log.last().args, (QVariantList{1, QStringLiteral("ANA"), 0, 0, 1, int(SessionLogEvent::CounterResumed), QString()}));
}

void TstAcciones::administrador()
{
    Venue v;
    TTareaCliente *libre = v.puesto(1);
    TTareaCliente *ocupado = v.puesto(2, S::Contador);
    v.seleccionar({1, 2});
    // The free station becomes administrator; the busy one keeps its counter state in
    // EstadoAnterior.
    v.acciones.AbrirAdministradorPuestos(v.todos(AccionTeclado::Admin));
    QCOMPARE(libre->Estado, S::Administrador);
    QCOMPARE(ocupado->EstadoAnterior, S::Contador);
    QCOMPARE(v.log().size(), 2);
    QCOMPARE(v.log()[0].args.value(5).toInt(), int(SessionLogEvent::AdminStarted));
    // Mode 0: the free station's state before administrator mode.
    QCOMPARE(v.log()[0].args.value(4).toInt(), 0);

    // Time passes so the tick base checked below must have been reset when administrator mode
    // ended.
    v.clock.advanceMs(3000);
    v.acciones.CerrarAdministradorPuestos(v.todos(AccionTeclado::FinAdmin));
    QCOMPARE(libre->Estado, S::Libre);       // was free: free again
    QCOMPARE(ocupado->Estado, S::Contador);  // was busy: busy again
    QCOMPARE(ocupado->UltimoTick, v.clock.monotonicMs());
    QCOMPARE(v.log().last().args.value(5).toInt(), int(SessionLogEvent::AdminEnded));
    QCOMPARE(v.log().last().args.value(4).toInt(), 1);   // mode: the state before

    // deactivated and activated in administrator mode: 4 over 4, ending it makes the station free
    v.seleccionar({1});
    v.acciones.AbrirAdministradorPuestos(v.todos(AccionTeclado::Admin));
    // Deactivating and activating in administrator mode leaves administrator over administrator;
    // ending it then gives a free station.
    v.acciones.DesactivarPuestos(v.todos(AccionTeclado::Desactivar));
    v.acciones.ActivarPuestos(v.todos(AccionTeclado::Activar));
    QCOMPARE(libre->Estado, S::Administrador);
    QCOMPARE(libre->EstadoAnterior, S::Administrador);
    v.acciones.CerrarAdministradorPuestos(v.todos(AccionTeclado::FinAdmin));
    QCOMPARE(libre->Estado, S::Libre);
}

void TstAcciones::desactivarActivar()
{
    Venue v;
    TTareaCliente *t = v.puesto(1, S::Contador);
    t->Tarifa = QStringLiteral("X");
    // Starts from a running, not suspended, session so the deactivation below is what suspends it.
    t->Resume();
    t->UltimoTick = v.clock.monotonicMs();
    // A pending shutdown; activation must clear it.
    t->PendingCommand = Comando::Off;
    v.seleccionar({1});
    v.acciones.DesactivarPuestos(v.todos(AccionTeclado::Desactivar));
    QCOMPARE(t->Estado, S::Desactivado);
    QCOMPARE(t->EstadoAnterior, S::Contador);
    QVERIFY(t->Suspendida());
    // Deactivating writes no daily log line.
    QVERIFY(v.log().isEmpty());
    const qint64 tick = t->UltimoTick;
    // A minute passes while deactivated; the tick base must not move at activation.
    v.clock.advanceMs(60000);
    v.acciones.ActivarPuestos(v.todos(AccionTeclado::Activar));
    QCOMPARE(t->Estado, S::Contador);
    QCOMPARE(t->PendingCommand, Comando::Ninguno);
    QVERIFY(!t->Suspendida());
    QCOMPARE(t->UltimoTick, tick);   // the deactivated time is counted at the next tick
}

void TstAcciones::detenidoDesactivadoNoQuedaAtascado()
{
    // Stopped, deactivated, activated: the station comes back with its session running (not
    // stopped over stopped, which nothing could leave), and the time it spent stopped and
    // deactivated is not charged.
    Venue v;
    TTareaCliente *t = v.puesto(1, S::Contador);
    t->Tarifa = QStringLiteral("X");
    // Ten seconds already counted before the stop.
    t->Tiempo = 10000;
    t->UltimoTick = v.clock.monotonicMs();
    v.seleccionar({1});
    v.acciones.DetenerPuestos(v.todos(AccionTeclado::Detener), 0);
    v.acciones.DesactivarPuestos(v.todos(AccionTeclado::Desactivar));
    QCOMPARE(t->Estado, S::Desactivado);
    QCOMPARE(t->EstadoAnterior, S::Contador);
    // Ten minutes stopped and deactivated; none of it may reach Tiempo.
    v.clock.advanceMs(600000);
    v.acciones.ActivarPuestos(v.todos(AccionTeclado::Activar));
    QCOMPARE(t->Estado, S::Contador);
    // The close action is offered again, so the station is back in a running session.
    QVERIFY(CalcularAccionesVisibles(v.rejilla.hechos()).test(std::size_t(AccionPuesto::CerrarPuesto)));
    v.tick(1000);
    // One 1000 ms tick should give about 10000 + 1000 = 11000; had the 600000 ms been charged,
    // Tiempo would pass 610000.
    QVERIFY2(t->Tiempo < 12000, qPrintable(QString::number(t->Tiempo)));

    // a station restored as "stopped over stopped" is not stranded either
    TTareaCliente *r = v.puesto(2, S::Detenido);
    r->EstadoAnterior = S::Detenido;
    // With prepaid seconds set, the station is expected back as prepaid rather than stuck as
    // stopped.
    r->SegPrepago = 600;
    v.seleccionar({2});
    v.acciones.DesactivarPuestos(v.todos(AccionTeclado::Desactivar));
    v.acciones.ActivarPuestos(v.todos(AccionTeclado::Activar));
    QCOMPARE(r->Estado, S::Prepago);
}

void TstAcciones::apagar()
{
    Venue v;
    TTareaCliente *libre = v.puesto(1, S::Libre, QStringLiteral("Sala"));
    TTareaCliente *usoLibre = v.puesto(2, S::UsoLibre, QStringLiteral("Juegos"));
    TTareaCliente *ocupado = v.puesto(3, S::Contador, QStringLiteral("Sala"));
    TTareaCliente *detenido = v.puesto(4, S::Detenido, QStringLiteral("Sala"));
    // Rows follow station numbers, so rows 1 and 3 are stations 1 and 3; stations 2 and 4 are not
    // selected.
    v.seleccionar({1, 3});
    // The shutdown mode 2 is stored on each collected station as ModoApagado.
    v.acciones.ApagarPuestos(v.todos(AccionTeclado::Apagar), 2);
    QCOMPARE(libre->PendingCommand, Comando::Off);
    QCOMPARE(libre->ModoApagado, 2);
    QCOMPARE(ocupado->PendingCommand, Comando::Off);
    QCOMPARE(usoLibre->PendingCommand, Comando::Ninguno);
    // Cleared so the group shutdowns below start from no pending command.
    libre->PendingCommand = ocupado->PendingCommand = Comando::Ninguno;

    // the group: free and free-use stations of that group only
    v.rejilla.setGrupos({{1, QStringLiteral("Sala")}, {2, QStringLiteral("Juegos")}});
    // View 1 is the Sala group: only its free station 1 is shut down, not its busy or stopped
    // ones, and not the Juegos station.
    v.rejilla.setVista(1);
    v.acciones.ApagarGrupoVista(1);
    QCOMPARE(libre->PendingCommand, Comando::Off);
    QCOMPARE(usoLibre->PendingCommand, Comando::Ninguno);
    QCOMPARE(ocupado->PendingCommand, Comando::Ninguno);
    QCOMPARE(detenido->PendingCommand, Comando::Ninguno);
    // all stations: every free or free-use one, no busy one
    v.acciones.ApagarGrupo(QString(), 0);
    QCOMPARE(usoLibre->PendingCommand, Comando::Off);
    QCOMPARE(usoLibre->ModoApagado, 0);
    QCOMPARE(ocupado->PendingCommand, Comando::Ninguno);
}

void TstAcciones::volumenYMensaje()
{
    Venue v;
    v.puesto(1);
    TTareaCliente *b = v.puesto(2);
    v.seleccionar({2});
    // The volume is set on the selected station only and sent as a VOL command.
    v.acciones.FijarVolumen(33000);
    QCOMPARE(b->Volumen, 33000);
    QCOMPARE(b->PendingCommand, Comando::Vol);
    // Values above 65000 are capped at 65000.
    v.acciones.FijarVolumen(99999);
    QCOMPARE(b->Volumen, 65000);

    QVERIFY(EnviarMensajePuesto(v.model, QStringLiteral("hola"), 2));
    // A second message is queued after the first, not over it; both wait in ChatEnviar in order.
    QVERIFY(EnviarMensajePuesto(v.model, QStringLiteral("otra"), 2));
    QCOMPARE(b->ChatEnviar, (QStringList{QStringLiteral("hola"), QStringLiteral("otra")}));
    QCOMPARE(b->PendingCommand, Comando::Msg);
    // A station number with no station returns false.
    QVERIFY(!EnviarMensajePuesto(v.model, QStringLiteral("nadie"), 77));
}

void TstAcciones::intercambio()
{
    Venue v;
    TTareaCliente *a = v.puesto(1, S::Contador, QStringLiteral("Sala"));
    a->Cuenta = QStringLiteral("ANA");
    a->Tiempo = 754000;
    a->Coste = Money::fromRaw(23000);
    a->Pagado = Money::fromRaw(100000);
    a->Ticket = QStringLiteral("000777");
    a->Tarifa = QStringLiteral("Fija");
    a->Volumen = 1000;
    // The session counted as already running, so the swap moves a live session.
    a->EstadoAnterior = S::Contador;   // a session already running
    a->Resume();
    TTareaCliente *b = v.puesto(2, S::Libre, QStringLiteral("Juegos"));
    b->Volumen = 5000;
    b->Resume();
    v.puesto(3, S::Desactivado);
    v.puesto(4, S::Pausado);

    // Station 1 can move to free station 2 or paused station 4, not to deactivated station 3 or to
    // itself.
    QCOMPARE(v.acciones.DestinosIntercambio(1), (QList<int>{2, 4}));
    // Rows are shown so the repaint of both stations can be recorded by the swap.
    v.rejilla.MostrarPuestos();
    QVERIFY(v.acciones.IntercambiarSesiones(1, 2));
    QCOMPARE(b->Estado, S::Contador);
    QCOMPARE(b->Cuenta, QStringLiteral("ANA"));
    QCOMPARE(b->Tiempo, qint64(754000));
    QCOMPARE(b->Coste, Money::fromRaw(23000));
    QCOMPARE(b->Pagado, Money::fromRaw(100000));
    QCOMPARE(b->Ticket, QStringLiteral("000777"));
    QCOMPARE(b->Tarifa, QStringLiteral("Fija"));
    QCOMPARE(a->Estado, S::Libre);
    QVERIFY(a->Cuenta.isEmpty());
    QCOMPARE(a->Tiempo, qint64(0));
    // the station's own things stay with it
    QCOMPARE(a->Volumen, 1000);
    QCOMPARE(b->Volumen, 5000);
    QCOMPARE(a->Grupo, QStringLiteral("Sala"));
    QCOMPARE(b->NPuesto, 2);
    QVERIFY(!a->Suspendida() && !b->Suspendida());
    QVERIFY(v.rec.filas.contains(1) && v.rec.filas.contains(2));

    // the moved session goes on counting on its new station
    b->UltimoTick = v.clock.monotonicMs();
    v.tick(1000);
    QVERIFY(b->Tiempo >= 755000);
    QCOMPARE(a->Tiempo, qint64(0));

    // A swap to a station that does not exist fails.
    QVERIFY(!v.acciones.IntercambiarSesiones(1, 42));
}

void TstAcciones::posicionesTrasOrden()
{
    // A position taken before a sort still lands on the station it was taken for.
    Venue v;
    v.puesto(1, S::Contador)->Tiempo = 9000;
    TTareaCliente *dos = v.puesto(2, S::Contador);
    dos->Tiempo = 1000;
    v.seleccionar({2});
    // Collected while station 2 is in row 2; the entry keeps its task index.
    const QList<SeleccionPuesto> l = v.todos(AccionTeclado::Detener);
    QCOMPARE(numeros(l), QList<int>{2});
    // Sorting by time puts station 2 (1000) before station 1 (9000), so rows now differ from when
    // the selection was taken.
    v.rejilla.ClickCabecera(ColTiempo);   // station 2 now first in the list
    v.acciones.DetenerPuestos(l, 0);
    QCOMPARE(dos->Estado, S::Detenido);
    QCOMPARE(v.model.BuscarPuesto(1)->Estado, S::Contador);
}

void TstAcciones::incrementoPrepago()
{
    Venue v;
    // Left at its default type, unlike the Variable tariff below.
    Ttarifas fija;
    fija.Nombre = QStringLiteral("Fija");
    v.tarifas.CargarTarifa(fija);
    // A copy under another name: the same kind of tariff, so the pair passes the check.
    Ttarifas otra = fija;
    otra.Nombre = QStringLiteral("Otra");
    v.tarifas.CargarTarifa(otra);
    Ttarifas var;
    var.Nombre = QStringLiteral("Var");
    var.Tipo = Ttarifas::Variable;
    v.tarifas.CargarTarifa(var);
    auto prepago = [&](int n, const QString &tarifa, const QString &tipo, const QString &ticket = {}) {
        TTareaCliente *t = v.puesto(n, S::Prepago);
        t->Tarifa = tarifa;
        t->TipoTarifa = tipo;
        t->Ticket = ticket;
        return t;
    };
    prepago(1, QStringLiteral("Fija"), QStringLiteral("0"));
    prepago(2, QStringLiteral("Otra"), QStringLiteral("0"));
    prepago(3, QStringLiteral("Var"), QStringLiteral("0"));
    prepago(4, QStringLiteral("Fija"), QStringLiteral("0"), QStringLiteral("T1"));
    // Nada is never loaded into the cache.
    prepago(5, QStringLiteral("Nada"), QStringLiteral("0"));
    // Same tariff as station 1 but a different TipoTarifa.
    prepago(6, QStringLiteral("Fija"), QStringLiteral("3"));
    v.rejilla.MostrarPuestos();
    // Selects the given rows, then checks a prepaid top-up over the stations collected for it.
    auto comprobar = [&](std::initializer_list<int> filas) {
        v.seleccionar(filas);
        return v.acciones.ComprobarIncremento(v.todos(AccionTeclado::Incrementar));
    };
    // Error 0 means fine, 1 a tariff mismatch and 2 a ticket mismatch; on success the tariff name
    // comes from the last station.
    IncrementoPrepago r = comprobar({1, 2});   // two fixed tariffs: fine, preset from the last
    QCOMPARE(r.error, 0);
    QCOMPARE(r.nombreTarifa, QStringLiteral("Otra"));
    QCOMPARE(comprobar({1, 3}).error, 1);      // fixed and by intervals
    QCOMPARE(comprobar({5}).error, 1);         // a tariff not in the cache, even alone
    QCOMPARE(comprobar({1, 6}).error, 1);      // tariff types differ
    QCOMPARE(comprobar({1, 4}).error, 2);      // tickets differ
    r = comprobar({6});
    QCOMPARE(r.error, 0);
    QVERIFY(r.nombreTarifa.isEmpty());         // other kinds preset nothing
}


// An action confirmed on a station whose session ended less than one tick ago closes that session
// first (ticket, charge, log line, in that order) and then acts only on the state the station is
// in now: a stop never turns a free station into "stopped".
void TstAcciones::sesionTerminadaSeCierraAntes_data()
{
    QTest::addColumn<int>("accion");
    QTest::addColumn<int>("estadoFinal");
    // When 0, the close's SessionEnded line is the only one.
    QTest::addColumn<int>("eventoAccion");   // the action's own log line after the close's; 0 none
    QTest::newRow("stop") << int(AccionTeclado::Detener) << int(S::Libre) << 0;
    QTest::newRow("admin") << int(AccionTeclado::Admin) << int(S::Administrador) << int(SessionLogEvent::AdminStarted);
    QTest::newRow("deactivate") << int(AccionTeclado::Desactivar) << int(S::Desactivado) << 0;
    QTest::newRow("shut down") << int(AccionTeclado::Apagar) << int(S::Libre) << 0;
}

void TstAcciones::sesionTerminadaSeCierraAntes()
{
    QFETCH(int, accion);
    QFETCH(int, estadoFinal);
    QFETCH(int, eventoAccion);
    Venue v;
    TTareaCliente *a = v.puesto(1, S::Contador);
    a->EstadoAnterior = S::Contador;
    a->Cuenta = QStringLiteral("ANA");
    a->Ticket = QStringLiteral("7");
    a->Coste = Money::fromUnits(2);
    a->Tiempo = 600000;
    v.seleccionar({1});
    QList<SeleccionPuesto> l = v.todos(AccionTeclado(accion));
    QCOMPARE(l.size(), 1);
    // the session ends (credit used up, a logout line) before the operator confirms
    a->Finalizada = true;
    a->Estado = S::Libre;
    switch (AccionTeclado(accion)) {
    case AccionTeclado::Detener: v.acciones.DetenerPuestos(l, 0); break;
    case AccionTeclado::Admin: v.acciones.AbrirAdministradorPuestos(l); break;
    case AccionTeclado::Desactivar: v.acciones.DesactivarPuestos(l); break;
    // The shutdown case, with mode 1.
    default: v.acciones.ApagarPuestos(l, 1); break;
    }
    QCOMPARE(int(a->Estado), estadoFinal);
    QVERIFY(a->Cuenta.isEmpty());
    // Exactly one ticket close and one charge to the session's account, before the action itself.
    QCOMPARE(v.rec.callsNamed(QStringLiteral("CerrarTicketContador")).size(), 1);
    const QList<StationCall> cargos = v.rec.callsNamed(QStringLiteral("CargarSesionCuenta"));
    QCOMPARE(cargos.size(), 1);
    QCOMPARE(cargos.at(0).args.value(0).toString(), QStringLiteral("ANA"));
    const QList<StationCall> log = v.log();
    // With eventoAccion 0 the action writes nothing after the close: one line, otherwise two.
    QCOMPARE(log.size(), eventoAccion ? 2 : 1);
    QCOMPARE(log.at(0).args.value(5).toInt(), int(SessionLogEvent::SessionEnded));
    QCOMPARE(log.at(0).args.value(1).toString(), QStringLiteral("ANA"));
    if (eventoAccion)
        QCOMPARE(log.at(1).args.value(5).toInt(), eventoAccion);
    // the next tick finds nothing more to close
    v.tick();
    QCOMPARE(v.rec.callsNamed(QStringLiteral("CargarSesionCuenta")).size(), 1);
}

QTEST_GUILESS_MAIN(TstAcciones)
#include "tst_acciones.moc"
