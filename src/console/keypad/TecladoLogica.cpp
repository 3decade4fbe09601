#include "console/keypad/TecladoLogica.h"
#include "console/grid/RejillaPuestos.h"
#include "console/stations/StationModel.h"
#include "console/stations/TareaCliente.h"
#include "shared/tickets/TicketService.h"
#include "shared/db/Database.h"
#include <QHash>
#include <algorithm>

namespace orv {

namespace {
const QString LF = QStringLiteral("\n");

// A service the keypad was given, called when it is there.
template <typename F, typename... Args>
void llamar(const F &f, const Args &...a)
{
    if (f)
        f(a...);
}
}

CierreTeclado CerrarPuestosTeclado(StationModel &model, Database &db, SesionTickets &tickets,
                                   const QList<SeleccionPuesto> &lista, const QString &textoPuesto)
{
    CierreTeclado r;
    // The shared ticket first: it is given only to sessions not finished yet.
    tickets.TicketCierreContador(lista);
    // The tickets the closed sessions go on (a shared new one, or one annotated on a station with a
    // sale of the point of sale), in the order met, and the sessions on each.
    QStringList numeros;
    QHash<QString, QList<VistaTicket::Fila>> sesionesDe;
    QList<VistaTicket::Fila> sinTicket;
    // Prints charged to a paid prepaid ticket: owed on that ticket.
    QList<std::pair<QString, VistaTicket::Fila>> debidos;
    // Counter sessions that ended on no ticket without a close: recorded on one now.
    QList<std::pair<int, Money>> sinRegistrar;
    for (const SeleccionPuesto &sp : lista) {
        TTareaCliente *t = model.BuscarPuesto(sp.NPuesto);
        if (!t || t->Finalizada)
            continue;
        // What the station owes that nobody was asked for yet (copies on a paid prepaid ticket, a
        // session that ended without a close) is asked now, beside the session.
        if (t->PorCobrar > Money()) {
            r.nadaQueCobrar = false;
            const QString ticket = t->TicketPorCobrar.isEmpty() ? t->Ticket : t->TicketPorCobrar;
            const VistaTicket::Fila fila{ticket.isEmpty() ? textoPuesto + QString::number(t->NPuesto)
                                                          : QStringLiteral("Ticket ") + ticket,
                                         1, t->PorCobrar};
            if (t->PorCobrarEntero && !ticket.isEmpty()) {
                // A counter session's ticket: asked whole, as its close would have asked it.
                if (!numeros.contains(ticket))
                    numeros << ticket;
                sesionesDe[ticket] << VistaTicket::Fila{textoPuesto + QString::number(t->NPuesto), 1, t->PorCobrar};
            } else if (ticket.isEmpty()) {
                sinRegistrar << std::make_pair(t->NPuesto, t->PorCobrar);
            } else {
                debidos << std::make_pair(ticket, fila);
            }
            t->PorCobrar = Money();
            t->TicketPorCobrar.clear();
            t->PorCobrarEntero = false;
            t->RedibujarDetalle = true;
            model.grid().RepintarFila(t->Indice);
        }
        if (t->Estado == StationState::Contador && t->Cuenta.isEmpty()) {
            r.nadaQueCobrar = false;
            const VistaTicket::Fila fila{textoPuesto + QString::number(t->NPuesto) + QLatin1Char(' ')
                                             + FormatoHMS(t->Tiempo / 1000),
                                         1, t->Coste};
            if (t->Ticket.isEmpty()) {
                sinTicket << fila;
            } else {
                if (!numeros.contains(t->Ticket))
                    numeros << t->Ticket;
                sesionesDe[t->Ticket] << fila;
            }
        }
        // Frees the station and closes its session at once (its ticket completed now): asked here.
        model.FinalizarSesion(*t, true);
    }
    // The tickets read below are the ones these closes complete: they are applied first, which
    // waits for their entries to be on disk.
    model.VaciarDiario(EscritorCierres::tiempoMaximoMs);
    r.errores = model.tomarErrores();

    // What is owed now: each ticket's whole amount (its sessions and any sale on it), and the
    // sessions that are on no ticket.
    const bool escrito = tickets.IdTaxGeneral() != 0;
    TicketService s(db);
    if (!sinRegistrar.isEmpty()) {
        if (escrito) {
            // Collected now, so recorded now: one counter ticket for them, asked whole.
            QList<LineaTicket> lineas;
            Money importe;
            for (const auto &[npuesto, debe] : std::as_const(sinRegistrar)) {
                LineaTicket l = tickets.LineaPuesto(npuesto, 0, debe);
                l.articulo = (textoPuesto + QString::number(npuesto)).left(AnchoTextoLinea);
                lineas << l;
                importe += debe;
            }
            const QString numero =
                s.EmitirTicket(importe, sinRegistrar.first().first, ModoContador, false, lineas).numeroTexto();
            numeros << numero;
            for (const LineaTicket &l : std::as_const(lineas))
                sesionesDe[numero] << VistaTicket::Fila{l.articulo, 1, l.importe};
        } else {
            for (const auto &[npuesto, debe] : std::as_const(sinRegistrar))
                sinTicket << VistaTicket::Fila{textoPuesto + QString::number(npuesto), 1, debe};
        }
    }
    QStringList mostrados;
    for (const QString &numero : numeros) {
        const std::optional<TicketLeido> tk = s.BuscarTicket(numero);
        if (!tk) {
            // The number names no ticket any more: the sessions are still owed.
            sinTicket << sesionesDe.value(numero);
            continue;
        }
        VistaTicket vt = tickets.VistaDeTicket(s, tk->idTick);
        Money sesionesAhora;
        for (const VistaTicket::Fila &f : sesionesDe.value(numero))
            sesionesAhora += f.importe;
        Money ahora = vt.total, pendiente;
        if (!escrito) {
            // Nothing was written: the ticket as it stands and its sessions beside it.
            for (const VistaTicket::Fila &f : sesionesDe.value(numero)) {
                vt.filas << f;
                vt.total += f.importe;
            }
            ahora = vt.total;
        } else {
            // Never asked twice: the sessions of other closes on this ticket were asked by those
            // closes (or paid when a prepaid time was sold). Its other sales are asked by the last
            // station that holds it; while another still does, only these sessions are asked.
            Money sesiones;
            for (const LineaLeida &l : s.LineasTicket(tk->idTick))
                if (l.idArt == -1)
                    sesiones += l.importe;
            const Money antes = std::clamp(sesiones - sesionesAhora, Money(), std::max(vt.total, Money()));
            bool otros = false;
            for (const auto &o : model.ListaTareas())
                otros = otros || o->Ticket.trimmed() == numero.trimmed()
                        || (o->PorCobrarEntero && o->TicketPorCobrar.trimmed() == numero.trimmed());
            ahora = otros ? std::min(sesionesAhora, vt.total - antes) : vt.total - antes;
            pendiente = vt.total - antes - ahora;
        }
        if (mostrados.isEmpty()) {
            r.vista = vt;
            r.vista.conTicket = escrito;
            r.vista.total = ahora;
            if (!escrito)
                r.vista.idTick = 0;
        } else {
            r.vista.filas += vt.filas;
            r.vista.total += ahora;
        }
        if (escrito)
            r.partes << ParteCobro{vt.idTick, vt.total, ahora, pendiente};
        mostrados << vt.numero;
    }
    // A print still owed on a paid ticket is asked as part of that ticket, so that its receipt
    // can be printed; on a ticket asked whole already, or one that is gone, it stands alone.
    for (const auto &[numero, fila] : debidos) {
        const std::optional<TicketLeido> tk = escrito && !mostrados.contains(numero) ? s.BuscarTicket(numero)
                                                                                    : std::nullopt;
        if (!tk) {
            if (!mostrados.contains(numero) || !escrito)
                sinTicket << fila;
            continue;
        }
        if (mostrados.isEmpty()) {
            r.vista = VistaTicket();
            r.vista.conTicket = true;
            r.vista.idTick = tk->idTick;
        }
        r.vista.filas << fila;
        r.vista.total += fila.importe;
        r.partes << ParteCobro{tk->idTick, tk->importe, fila.importe, Money()};
        mostrados << tk->numero;
    }
    if (!mostrados.isEmpty())
        r.vista.numero = mostrados.join(QStringLiteral(", "));
    for (const VistaTicket::Fila &f : sinTicket) {
        r.vista.filas << f;
        r.vista.total += f.importe;
    }
    if (!sinTicket.isEmpty() && mostrados.isEmpty()) {
        r.vista.conTicket = false;
        r.vista.idTick = 0;
    }
    r.total = r.vista.total;
    r.sueltas = sinTicket;
    if (r.partes.isEmpty())
        r.sueltas.clear();   // no ticket: nothing to print, the dialog asks the total alone
    return r;
}

TecladoLogica::TecladoLogica(AccionTeclado accion, QList<SeleccionPuesto> lista, TecladoServicios servicios,
                             OpcionesTeclado opciones, std::function<QString(const QString &)> tr,
                             std::function<QString(const QString &)> trMain, QLocale locale)
    : accion_(accion), lista_(std::move(lista)), s_(std::move(servicios)), o_(std::move(opciones)), tr_(std::move(tr)),
      trMain_(std::move(trMain)), locale_(std::move(locale))
{
    std::stable_sort(lista_.begin(), lista_.end(),
                     [](const SeleccionPuesto &a, const SeleccionPuesto &b) { return a.NPuesto < b.NPuesto; });
    o_.ini_tarifa_2 = o_.ini_tarifa_2.trimmed();   // a blank setting is stored as blanks
    if (o_.op4_1 < 0 || o_.op4_1 > 3)
        o_.op4_1 = 0;
    // Without "apply the preselection" no mode or tariff is preselected.
    if (!o_.op4_2) {
        o_.op4_1 = 0;
        o_.ini_tarifa_2.clear();
    }
}

QString TecladoLogica::t(const QString &k) const { return tr_ ? tr_(k) : k; }
QString TecladoLogica::tm(const QString &k) const { return trMain_ ? trMain_(k) : k; }

void TecladoLogica::cambiado()
{
    if (alCambiar_)
        alCambiar_();
}

void TecladoLogica::setTarifaPrepago(const QString &nombre, bool porFranja)
{
    nombreTarifa_ = nombre;
    porFranja_ = porFranja;
}

void TecladoLogica::setErrorInicial(int n) { errorInicial_ = n; }

void TecladoLogica::mostrar()
{
    if (errorInicial_ != 0)
        mostrarError(errorInicial_);
    else
        paso0();
    cambiado();
}

// --- Pure rules ---------------------------------------------------------------------------------------

QList<int> TecladoLogica::ModosOfrecidos(const OpcionesTeclado &o)
{
    if (o.op4_2 && o.op4_3)
        return {std::clamp(o.op4_1, 0, 3)};
    return {0, 1, 2, 3};
}

int TecladoLogica::NumCuentasTras(const QString &entrada, int digito)
{
    bool ok = false;
    const qint64 n = entrada.toLongLong(&ok);
    if (!ok || entrada.size() > 6 || n > 10)
        return digito <= 0 ? 1 : digito;
    return n <= 0 ? 1 : int(n);
}

std::int64_t TecladoLogica::SegundosParaImporte(const TarifasCache &t, int porcentaje, bool porFranja, Money precioHora,
                                                 Money importe)
{
    return divRoundHalfEven(t.TiempoParaImporte(porcentaje, porFranja, precioHora, importe), 1000);
}

Money TecladoLogica::ImporteParaSegundos(Money precioHora, std::int64_t segundos, int porcentaje)
{
    return precioHora.mulDiv(segundos * porcentaje, 3600 * 100);
}

std::int64_t TecladoLogica::SegundosMinimos(const Ttarifas &t)
{
    if (t.CosHora <= Money())
        return -1;
    return std::int64_t((__int128(t.CosMin.raw()) * 3600) / t.CosHora.raw());
}

// --- Display helpers ------------------------------------------------------------------------------------

void TecladoLogica::listaPuestos()
{
    QStringList numeros;
    for (const SeleccionPuesto &s : lista_)
        numeros << QString::number(s.NPuesto);
    v_.filas = {{numeros.join(QStringLiteral(", ")), QString(), QString()}};
    v_.anchos = {250, 0, 0};
    v_.filaSeleccionada = 0;
    v_.listaVisible = true;
}

void TecladoLogica::confirmarLista(const QString &singular, const QString &plural)
{
    // The question names the action and the stations it acts on: "¿Cerrar y cobrar el puesto 1?".
    QString pregunta = t(lista_.size() <= 1 ? singular : plural).trimmed();
    const bool interrogante = pregunta.endsWith(u'?');
    if (interrogante)
        pregunta.chop(1);
    QStringList numeros;
    for (const SeleccionPuesto &s : lista_)
        numeros << QString::number(s.NPuesto);
    if (!numeros.isEmpty())
        pregunta += QLatin1Char(' ') + numeros.join(QStringLiteral(", "));
    v_.labelTop = interrogante ? pregunta + u'?' : pregunta;
    listaPuestos();
}

void TecladoLogica::mostrarError(int n, const QString &extra)
{
    // The number, then what is wrong in words, then the figure it concerns (a minimum).
    const QString clave = QStringLiteral("Error%1").arg(n);
    const QString motivo = t(clave);
    v_.labelTop = t(QStringLiteral("Error")) + QString::number(n)
                  + (motivo != clave && !motivo.isEmpty() ? QStringLiteral(": ") + motivo : QString()) + extra;
    v_.listaVisible = false;
    bloqueado_ = true;
    vistaMostrada_ = false;
}

void TecladoLogica::terminar(Resultado r) { resultado_ = r; }

static QList<QStringList> filasDe(const QStringList &claves, const std::function<QString(const QString &)> &f)
{
    QList<QStringList> r;
    for (const QString &k : claves)
        r << QStringList{f(k), QString(), QString()};
    return r;
}

void TecladoLogica::paso0()
{
    paso_ = 0;
    v_ = Vista();
    vistaMostrada_ = false;
    v_.listaVisible = true;
    auto tt = [this](const QString &k) { return t(k); };
    if (accionTicket_ != AccionTicket::Ninguna) {
        v_.labelTop = t(accionTicket_ == AccionTicket::Anotar ? QStringLiteral("ConfirmarTicket") : QStringLiteral("QuitarTicket"));
        listaPuestos();
        return;
    }
    using A = AccionTeclado;
    switch (accion_) {
    case A::Abrir: {
        v_.labelTop = t(QStringLiteral("Modo"));
        modos_ = ModosOfrecidos(o_);
        if (modos_.size() == 1) {
            v_.filas = {{t(QStringLiteral("ModoUnico")) + QString::number(modos_.first() + 1), QString(), QString()}};
        } else {
            v_.filas = filasDe({QStringLiteral("modo1"), QStringLiteral("modo2"), QStringLiteral("modo3"), QStringLiteral("modo4")}, tt);
            v_.filaSeleccionada = o_.op4_1;
        }
        break;
    }
    case A::Cerrar: confirmarLista(QStringLiteral("Confirmar_Cerrar"), QStringLiteral("Confirmar_Cerrars")); break;
    case A::Incrementar:
        v_.labelTop = t(QStringLiteral("sel_opcion"));
        v_.filas = filasDe({QStringLiteral("op1"), QStringLiteral("op2")}, tt);
        break;
    case A::Detener:
        v_.labelTop = t(QStringLiteral("Reactivar"));
        v_.filas = filasDe({QStringLiteral("Man"), QStringLiteral("Auto")}, tt);
        break;
    case A::Reanudar: confirmarLista(QStringLiteral("Confirmar_Restart"), QStringLiteral("ConfirmarRestarts")); break;
    case A::Apagar:
    case A::ApagarTodos:
        v_.labelTop = t(QStringLiteral("Modo_S"));
        v_.filas = filasDe({QStringLiteral("Modo_S1"), QStringLiteral("Modo_S2"), QStringLiteral("Modo_S3")}, tt);
        break;
    case A::Desactivar:
        confirmarLista(QStringLiteral("ConfirmarDesactivacion"), QStringLiteral("ConfirmarDesactivaciones"));
        break;
    case A::Activar: confirmarLista(QStringLiteral("ConfirmarActivacion"), QStringLiteral("ConfirmarActivaciones")); break;
    case A::Admin: confirmarLista(QStringLiteral("Confirmar_Admin"), QStringLiteral("ConfirmarAdmins")); break;
    case A::FinAdmin: confirmarLista(QStringLiteral("Confirmar_NoAdmin"), QStringLiteral("ConfirmarNoAdmins")); break;
    }
}

std::int64_t TecladoLogica::entradaEntera() const
{
    // Whole minutes; anything else (a separator, too many digits) reads as nothing.
    bool ok = false;
    const qint64 n = entrada_.toLongLong(&ok);
    return ok && n >= 0 && entrada_.size() <= 6 ? n : 0;
}

void TecladoLogica::echoMinutos()
{
    bool ok = false;
    entrada_.toLongLong(&ok);
    if (!ok || entrada_.size() > 6)
        entrada_ = QStringLiteral("0");
    v_.lblAux = FormatoHMS(entradaEntera() * 60);
    if (entrada_ == u"0")
        entrada_.clear();
}

bool TecladoLogica::EstadoCualificaTicket(StationState e)
{
    using S = StationState;
    return e == S::Libre || e == S::Contador || e == S::Prepago || e == S::Pausado || e == S::UsoLibre;
}

bool TecladoLogica::aceptaDigitoFisico() const
{
    if (accionTicket_ != AccionTicket::Ninguna)
        return false;   // the ticket number is typed on the keys
    return (accion_ == AccionTeclado::Detener && paso_ == 2) || paso_ == 3
           || (accion_ == AccionTeclado::Abrir && opcion_ == 4 && paso_ == 1);
}

// --- Keys ------------------------------------------------------------------------------------------------

void TecladoLogica::digito(int d)
{
    if (bloqueado_ || resultado_ != Resultado::Abierto || d < 0 || d > 9)
        return;
    if (accionTicket_ == AccionTicket::Anotar) {
        // A ticket number: digits only, no more than a number can hold.
        if (paso_ != 1 || entrada_.size() >= 9)
            return;
        entrada_ += QString::number(d);
        v_.lblAux = t(QStringLiteral("ticket")) + QLatin1Char(' ') + QString::number(entrada_.toInt());
        cambiado();
        return;
    }
    if (paso_ == 3 && opcion_ == 2) {
        // An amount: a digit that would take it beyond what a typed amount may be is refused.
        const Money::Input m = Money::parseBounded(entrada_ + QString::number(d), Money::typedLimit(), locale_);
        if (m.error == Money::InputError::OutOfRange) {
            v_.lblAux = Money::inputErrorText(m.error, Money::typedLimit(), [this](const QString &k, const QString &def) {
                const QString s = tr_ ? tr_(k) : QString();
                return s.isEmpty() || s == k ? def : s;
            }, locale_);
            cambiado();
            return;
        }
    }
    entrada_ += QString::number(d);
    if (accion_ == AccionTeclado::Abrir && opcion_ == 4 && paso_ == 1) {
        numCuentas_ = NumCuentasTras(entrada_, d);
        entrada_ = QString::number(numCuentas_);
        v_.labelTop = LF + LF + t(QStringLiteral("cuentas")) + QString::number(numCuentas_);
    } else if (paso_ == 2) {
        echoMinutos();   // at step 2 a typed number is minutes, whatever the action
    } else if (paso_ == 3 && opcion_ == 2) {
        const auto m = Money::parseBounded(entrada_, Money::typedLimit(), locale_).value;
        v_.lblAux = m ? m->toCurrencyStringExact(locale_) : QString();
    } else if (paso_ == 3 && opcion_ == 3) {
        echoMinutos();
    }
    cambiado();
}

void TecladoLogica::punto()
{
    if (bloqueado_ || resultado_ != Resultado::Abierto || opcion_ == 4 || accionTicket_ != AccionTicket::Ninguna)
        return;
    const QString sep = locale_.decimalPoint();
    if (!entrada_.contains(sep))
        entrada_ += sep;
    cambiado();
}

void TecladoLogica::borrar()
{
    if (bloqueado_ || resultado_ != Resultado::Abierto)
        return;
    v_.lblAux.clear();
    entrada_ = QStringLiteral("0");
    if (accion_ == AccionTeclado::Abrir && opcion_ == 4 && paso_ == 1) {
        // Shown as 1; a 0 typed next still counts as 1.
        numCuentas_ = 1;
        v_.labelTop = LF + LF + t(QStringLiteral("cuentas")) + QStringLiteral("1");
    }
    cambiado();
}

void TecladoLogica::supr()
{
    if (bloqueado_ || resultado_ != Resultado::Abierto)
        return;
    entrada_.chop(1);
    if (entrada_.isEmpty())
        entrada_ = QStringLiteral("0");
    if (paso_ == 2 || (paso_ == 3 && opcion_ == 3))
        echoMinutos();
    else if (paso_ == 3 && opcion_ == 2) {
        const auto m = Money::parseBounded(entrada_, Money::typedLimit(), locale_).value;
        v_.lblAux = m ? m->toCurrencyStringExact(locale_) : QString();
    }
    if (accion_ == AccionTeclado::Abrir && opcion_ == 4 && paso_ == 1) {
        numCuentas_ = NumCuentasTras(entrada_, 1);
        v_.labelTop = LF + LF + t(QStringLiteral("cuentas")) + QString::number(numCuentas_);
    }
    if (entrada_ == u"0")
        entrada_.clear();
    cambiado();
}

void TecladoLogica::inicio()
{
    if (resultado_ != Resultado::Abierto || paso_ == 5)
        return;
    bloqueado_ = false;
    errorInicial_ = 0;
    entrada_.clear();
    opcion_ = 0;
    paso0();
    cambiado();
}

void TecladoLogica::esc()
{
    if (resultado_ != Resultado::Abierto)
        return;
    // Once sessions were opened or closed, leaving is not a cancel: the actions offered change.
    terminar(hecho_ ? Resultado::Aceptado : Resultado::Cancelado);
    cambiado();
}

void TecladoLogica::seleccionarFila(int fila)
{
    if (fila >= 0 && fila < v_.filas.size())
        v_.filaSeleccionada = fila;
}

void TecladoLogica::intro()
{
    if (bloqueado_ || resultado_ != Resultado::Abierto)
        return;
    if (accionTicket_ != AccionTicket::Ninguna)
        introTicket();
    else if (paso_ == 0)
        introPaso0();
    else if (accion_ == AccionTeclado::Abrir || accion_ == AccionTeclado::Incrementar)
        introAbrir();
    else if (accion_ == AccionTeclado::Cerrar)
        introCerrar();
    else if (accion_ == AccionTeclado::Detener)
        introDetener();
    else if (accion_ == AccionTeclado::Apagar && paso_ == 1) {
        llamar(s_.apagar, lista_, opcion_);
        terminar(Resultado::Aceptado);
    }
    cambiado();
}

void TecladoLogica::introTicket()
{
    if (accionTicket_ == AccionTicket::Quitar) {
        llamar(s_.quitarTicket, lista_);
        terminar(Resultado::Aceptado);
    } else if (paso_ == 0) {
        paso_ = 1;
        entrada_.clear();
        v_.listaVisible = false;
        v_.labelTop = t(QStringLiteral("teclea_ticket")) + LF + t(QStringLiteral("to_confirm"));
    } else if (paso_ == 1) {
        anotarPaso2();
    } else {
        terminar(Resultado::Aceptado);
    }
}

void TecladoLogica::introPaso0()
{
    using A = AccionTeclado;
    const int fila = v_.filaSeleccionada;
    auto hecho = [this] { terminar(Resultado::Aceptado); };
    switch (accion_) {
    case A::Abrir:
        opcion_ = modos_.value(fila, 0) + 1;
        if (opcion_ == 4 && (!s_.generarCuentas || !s_.crearCuentas || (s_.permisoCuentas && !s_.permisoCuentas()))) {
            opcion_ = 0;   // refused (the check showed why): stays at step 0
            break;
        }
        abrirPaso1();
        break;
    case A::Cerrar: cerrarPaso1(); break;
    case A::Incrementar:
        opcion_ = fila + 2;
        paso_ = 1;
        confirmarLista(QStringLiteral("Confirmar_Tiempo"), QStringLiteral("Confirmar_Tiempos"));
        break;
    case A::Detener:
        opcion_ = fila;
        paso_ = 1;
        confirmarLista(QStringLiteral("Confirmar_Detener"), QStringLiteral("Confirmar_Detieners"));
        break;
    case A::Apagar:
    case A::ApagarTodos:
        opcion_ = fila;
        if (s_.permisoApagar && !s_.permisoApagar(opcion_)) {
            mostrarError(6);
            break;
        }
        if (accion_ == A::ApagarTodos) {
            llamar(s_.apagarGrupo, opcion_);
            hecho();
        } else {
            paso_ = 1;
            // Shut down, restart or log off, as chosen.
            const QString modo = QString::number(qBound(1, opcion_ + 1, 3));
            confirmarLista(QStringLiteral("Confirmar_Apagar") + modo, QStringLiteral("Confirmar_Apagars") + modo);
        }
        break;
    case A::Reanudar: llamar(s_.reanudar, lista_); hecho(); break;
    case A::Desactivar: llamar(s_.desactivar, lista_); hecho(); break;
    case A::Activar: llamar(s_.activar, lista_); hecho(); break;
    case A::Admin: llamar(s_.admin, lista_); hecho(); break;
    case A::FinAdmin: llamar(s_.finAdmin, lista_); hecho(); break;
    }
}

void TecladoLogica::introAbrir()
{
    if (paso_ == 1) {
        if (accion_ == AccionTeclado::Incrementar) {
            paso_ = 2;
            abrirPaso3();
        } else {
            abrirPaso2();
        }
    } else if (paso_ == 2) {
        abrirPaso3();
    } else if (paso_ == 3) {
        abrirPaso4();
    } else if (paso_ == 4) {
        abrirPaso5();
    } else if (paso_ == 5) {
        paso_ = 6;
        mostrarCambio();
    }
}

void TecladoLogica::introCerrar()
{
    if (paso_ < 6)
        ++paso_;
    if (paso_ == 2 || paso_ == 6)
        mostrarCambio();
}

void TecladoLogica::introDetener()
{
    if (paso_ == 1) {
        if (opcion_ == 0) {
            llamar(s_.detener, lista_, 0);
            terminar(Resultado::Aceptado);
        } else {
            paso_ = 2;
            v_.labelTop = LF + LF + t(QStringLiteral("Reactivar_En")) + LF + t(QStringLiteral("to_confirm"));
            v_.lblAux = FormatoHMS(0);
            v_.listaVisible = false;
            entrada_.clear();
        }
    } else if (paso_ == 2) {
        const std::int64_t min = entradaEntera();
        if (min <= 0)
            return;   // nothing typed: the step waits for a time
        paso_ = 3;
        v_.labelTop = t(QStringLiteral("ConfirmarTiempo"));
        v_.filas = {{FormatoHMS(min * 60), QString(), QString()}};
        v_.anchos = {250, 0, 0};
        v_.filaSeleccionada = 0;
        v_.listaVisible = true;
        for (SeleccionPuesto &s : lista_)
            s.Segundos = min * 60;
    } else if (paso_ == 3) {
        llamar(s_.detener, lista_, 1);
        terminar(Resultado::Aceptado);
    }
}

void TecladoLogica::anotarPaso2()
{
    if (entrada_.isEmpty())
        return;
    const int numero = entrada_.toInt();
    const QString actual = s_.ticketDePuesto && !lista_.isEmpty() ? s_.ticketDePuesto(lista_.first().NPuesto) : QString();
    const int otro = numero > 0 && s_.puestoConTicket ? s_.puestoConTicket(numero, lista_) : 0;
    if (!actual.isEmpty()) {
        v_.labelTop = t(QStringLiteral("NoAnotar")) + LF + t(QStringLiteral("PuestoConTickets"));
    } else if (numero <= 0 || !s_.ticketExiste || !s_.ticketExiste(numero)) {
        v_.labelTop = t(QStringLiteral("NoAnotar")) + LF + t(QStringLiteral("TicketNoExiste"));
    } else if (otro != 0) {
        // Its sales are collected by that station's session (a prepaid one paid them already):
        // a second station would ask them again.
        v_.labelTop = t(QStringLiteral("NoAnotar")) + LF + t(QStringLiteral("TicketEnOtroPuesto")) + QLatin1Char(' ')
                      + QString::number(otro);
    } else {
        if (s_.anotarTicket)
            s_.anotarTicket(lista_, numero);
        hecho_ = true;
        v_.labelTop = LF + LF + QStringLiteral("TICKET ") + QString::number(numero) + QLatin1Char(' ')
                      + t(QStringLiteral("Anotado")).trimmed()
                      + (lista_.isEmpty() ? QString() : QLatin1Char(' ') + QString::number(lista_.first().NPuesto));
    }
    v_.lblAux.clear();
    paso_ = 2;
}

// --- Open and top-up ---------------------------------------------------------------------------------

QList<ParteCobro> TecladoLogica::partesCobro() const
{
    if (!partes_.isEmpty() || !vistaTicket_.conTicket || vistaTicket_.idTick == 0)
        return partes_;
    // An open or a top-up: this sale is asked; of the rest of its ticket, the prints the selected
    // stations still owe are owed, the others were paid when sold.
    const Money total = vistaTicket_.total;
    const Money ahora = vistaTicket_.aCobrar();
    Money pendiente;
    if (s_.porCobrarDe && s_.ticketDePuesto)
        for (const SeleccionPuesto &sp : lista_)
            if (s_.ticketDePuesto(sp.NPuesto) == vistaTicket_.numero)
                pendiente += s_.porCobrarDe(sp.NPuesto);
    pendiente = std::clamp(pendiente, Money(), std::max(Money(), total - ahora));
    return {ParteCobro{vistaTicket_.idTick, total, ahora, pendiente}};
}

void TecladoLogica::mostrarVistaTicket(const VistaTicket &vt)
{
    vistaMostrada_ = true;
    v_.labelTop = vt.labelTop(tm(QStringLiteral("totalimp")), locale_);
    // Not the tickets' whole amount: what was paid before, is still owed, and is paid now.
    Money total, antes, pendiente, ahora;
    for (const ParteCobro &p : partesCobro()) {
        total += p.total;
        antes += p.total - p.ahora - p.pendiente;
        pendiente += p.pendiente;
        ahora += p.ahora;
    }
    if (vt.conTicket && (antes != Money() || pendiente != Money())) {
        for (const VistaTicket::Fila &f : sueltas_)
            ahora += f.importe;
        v_.labelTop = QStringLiteral("Ticket : ") + vt.numero + QStringLiteral("   ") + QStringLiteral("Total Ticket : ")
                      + total.toCurrencyStringExact(locale_) + LF + tm(QStringLiteral("ReciboPagado")) + QLatin1Char(' ')
                      + antes.toCurrencyStringExact(locale_);
        if (pendiente != Money())
            v_.labelTop += QStringLiteral("   ") + tm(QStringLiteral("ReciboPendiente")) + QLatin1Char(' ')
                           + pendiente.toCurrencyStringExact(locale_);
        v_.labelTop += LF + tm(QStringLiteral("ReciboAhora")) + QLatin1Char(' ') + ahora.toCurrencyStringExact(locale_);
    }
    v_.lblAux.clear();
    v_.anchos = {120, 50, 75};
    v_.filas.clear();
    for (const VistaTicket::Fila &f : vt.filas)
        v_.filas << QStringList{f.articulo, locale_.toString(f.cant), f.importe.toCurrencyStringExact(locale_)};
    v_.filaSeleccionada = 0;
    v_.listaVisible = true;
}

void TecladoLogica::ticketCompletado(const VistaTicket &t, Money anadido, Money liberado)
{
    if (resultado_ != Resultado::Abierto || !vistaMostrada_ || !vistaTicket_.conTicket || t.idTick == 0
        || vistaTicket_.idTick != t.idTick || (anadido == Money() && liberado == Money()))
        return;
    // Alone: the view shows that ticket only. A view that joins other tickets or rows keeps its
    // lines and takes the new amount.
    if (vistaTicket_.numero == t.numero && sueltas_.isEmpty() && partes_.size() <= 1)
        vistaTicket_.filas = t.filas;
    vistaTicket_.total += anadido + liberado;
    if (vistaTicket_.venta)
        vistaTicket_.venta = *vistaTicket_.venta + anadido + liberado;
    for (ParteCobro &p : partes_)
        if (p.idTick == t.idTick) {
            p.total += anadido;
            p.ahora += anadido + liberado;
            p.pendiente -= liberado;
            break;
        }
    mostrarVistaTicket(vistaTicket_);
    cambiado();
}

void TecladoLogica::mostrarCambio()
{
    if (s_.cambio) {
        CobroTeclado c{vistaTicket_, partesCobro(), sueltas_, {}};
        if (accion_ == AccionTeclado::Abrir && opcion_ == 4 && !tarjetasImpresas_)
            c.cuentasSinTarjeta = cuentas_.logins;
        s_.cambio(c);
    }
}

// --- Close ---------------------------------------------------------------------------------------------

void TecladoLogica::cerrarPaso1()
{
    CierreTeclado r;
    if (s_.cerrar)
        r = s_.cerrar(lista_);
    if (r.nadaQueCobrar) {
        terminar(Resultado::Aceptado);
        return;
    }
    paso_ = 1;
    hecho_ = true;
    vistaTicket_ = r.vista;
    partes_ = r.partes;
    sueltas_ = r.sueltas;
    if (r.vista.conTicket) {
        mostrarVistaTicket(r.vista);
    } else {
        mostrarVistaTicket(r.vista);
        v_.labelTop = t(QStringLiteral("importe")) + r.total.toCurrencyStringExact(locale_);
    }
}

} // namespace orv
