// The keypad's open action, step by step: the mode, the tariff, the time or amount of a prepaid
// session, the quick accounts and the confirmation that opens the stations.
#include "console/keypad/TecladoLogica.h"
#include "console/grid/RejillaPuestos.h"
#include "console/stations/StationModel.h"
#include "console/stations/TareaCliente.h"
#include "shared/tickets/TicketService.h"
#include "shared/db/Database.h"
#include <algorithm>

namespace orv {

namespace {
// Dashes fill the price columns of rows that have no single price: the time-band row, and tariffs
// that are not fixed.
const QString Guiones = QStringLiteral("--------");
const QString LF = QStringLiteral("\n");
}

// Step 1. For option 4 (quick accounts) it asks for the number of accounts, prefilled with 1, and
// hides the list. Every other option hands over to confirmarLista.
void TecladoLogica::abrirPaso1()
{
    paso_ = 1;
    if (opcion_ == 4) {
        v_.listaVisible = false;
        entrada_ = QStringLiteral("1");
        numCuentas_ = 1;
        v_.labelTop = LF + LF + t(QStringLiteral("cuentas")) + QStringLiteral("1");
        return;
    }
    confirmarLista(QStringLiteral("confirmar_p"), QStringLiteral("confirmar_ps"));
}

void TecladoLogica::abrirPaso2()
{
    if (opcion_ == 4) {
        // An empty entry keeps step 1.
        if (entrada_.isEmpty())
            return;
        // Only generated: nothing is written before the Enter that "intro" asks for.
        cuentas_ = s_.generarCuentas(numCuentas_);
        paso_ = 2;
        v_.labelTop = t(QStringLiteral("intro"));
        // The no-credit warning goes above the Enter prompt, so the operator reads it before the
        // accounts are written.
        if (cuentas_.sinCredito)
            v_.labelTop = t(QStringLiteral("sin_credito")) + LF + v_.labelTop;
        v_.filas.clear();
        // The operator hands these over: the password is shown as it is, not as asterisks.
        for (int i = 0; i < cuentas_.logins.size(); ++i) {
            v_.filas << QStringList{QStringLiteral("LOGIN :"), cuentas_.logins.at(i), QString()};
            v_.filas << QStringList{QStringLiteral("PASSWORD :"), cuentas_.passwords.value(i), QString()};
        }
        v_.anchos = {110, 110, 0};
        v_.filaSeleccionada = 0;
        v_.listaVisible = true;
        return;
    }
    paso_ = 2;
    entrada_.clear();
    v_.labelTop.clear();
    // Row 0 is always the time-band choice. filasTarifa_ maps each shown row to a tariff position:
    // 0 for the time bands, i for the i-th tariff counted from 1. This lets step 3 index
    // ListaTarifas with filaTarifa_ - 1.
    v_.cabecera = {t(QStringLiteral("tarifas")), t(QStringLiteral("costehora")), t(QStringLiteral("costeminimo"))};
    v_.anchos = {110, 80, 80};
    v_.filas = {{t(QStringLiteral("franjas")), Guiones, Guiones}};
    filasTarifa_ = {0};
    int i = 0;
    if (s_.tarifas)
        for (const Ttarifas &tf : s_.tarifas->ListaTarifas()) {
            ++i;
            if (tf.esFija())
                v_.filas << QStringList{tf.Nombre, tf.CosHora.toCurrencyString(locale_), tf.CosMin.toCurrencyString(locale_)};
            else
                v_.filas << QStringList{tf.Nombre, Guiones, Guiones};
            filasTarifa_ << i;
        }
    // The preselected row is the first whose name equals ini_tarifa_2. With no match, or an empty
    // setting, it is row 0, the time bands.
    int sel = 0;
    for (int r = 0; r < v_.filas.size(); ++r)
        if (!o_.ini_tarifa_2.isEmpty() && v_.filas.at(r).at(0) == o_.ini_tarifa_2) {
            sel = r;
            break;
        }
    if (o_.op4_3) {
        // The tariff is fixed: only its row is offered.
        v_.filas = {v_.filas.at(sel)};
        // filasTarifa_ is cut along with the rows, so the mapping still holds. For example, a
        // match at row 2 leaves filas {row 2} and filasTarifa_ {2}.
        filasTarifa_ = {filasTarifa_.at(sel)};
        sel = 0;
    }
    v_.filaSeleccionada = sel;
    v_.listaVisible = true;
}

void TecladoLogica::abrirPaso3()
{
    v_.cabecera.clear();   // past the tariffs' list
    if (opcion_ == 4) {
        // The accounts are written now; should it fail, the step stays and nothing is left.
        cuentas_ = s_.crearCuentas(cuentas_);
        paso_ = 3;
        v_.labelTop = t(QStringLiteral("print_ticket"));
        // Row 0 is "yes": step 4 prints the cards only when it is the selected row.
        v_.filas = {{t(QStringLiteral("si")), QString(), QString()}, {t(QStringLiteral("no")), QString(), QString()}};
        v_.anchos = {110, 0, 0};
        v_.filaSeleccionada = 0;
        v_.listaVisible = true;
        return;
    }
    // Only a new opening reads the tariff from the selected row. Other actions keep nombreTarifa_
    // and tarifaElegida_ as they already were.
    if (accion_ == AccionTeclado::Abrir) {
        // A selection outside the map falls back to 0, the time bands.
        filaTarifa_ = filasTarifa_.value(v_.filaSeleccionada, 0);
        tarifaElegida_ = nullptr;
        if (filaTarifa_ == 0) {
            nombreTarifa_.clear();
            if (s_.tarifas)
                s_.tarifas->TarifaFranjaActual(nombreTarifa_);
            porFranja_ = true;
        } else {
            // filaTarifa_ counts from 1, so the list index is filaTarifa_ - 1.
            tarifaElegida_ = &s_.tarifas->ListaTarifas().at(std::size_t(filaTarifa_ - 1));
            nombreTarifa_ = tarifaElegida_->Nombre;
            porFranja_ = false;
        }
    }
    if (opcion_ == 1) {
        // Option 1 charges nothing up front. It needs only a tariff name; with none, it shows
        // error 0 and stays in step 2.
        if (nombreTarifa_.isEmpty()) {
            mostrarError(0);
            entrada_.clear();
            return;
        }
        paso_ = 3;
        v_.labelTop = t(QStringLiteral("confirmar_con"));
        v_.anchos = {50, 150, 0};
        v_.filas = {{t(QStringLiteral("puesto")), t(QStringLiteral("tarifa")), QString()}};
        for (const SeleccionPuesto &s : lista_)
            v_.filas << QStringList{QString::number(s.NPuesto), nombreTarifa_, QString()};
        v_.filaSeleccionada = 0;
        v_.listaVisible = true;
        return;
    }
    // The tariff is looked up by name again in three cases: when the time bands chose it, when
    // incrementing, or when none is held. If none is found, error 0 keeps the step.
    if (porFranja_ || accion_ == AccionTeclado::Incrementar || !tarifaElegida_)
        tarifaElegida_ = s_.tarifas ? s_.tarifas->BuscarTarifa(nombreTarifa_) : nullptr;
    if (!tarifaElegida_) {
        mostrarError(0);
        return;
    }
    paso_ = 3;
    entrada_.clear();
    v_.lblAux.clear();
    // A tariff that is not fixed offers its intervals. Option 2 shows the price before the time;
    // other options show the time first. franja_fin is in minutes, so 30 becomes 1800 s, shown
    // through FormatoHMS.
    if (!tarifaElegida_->esFija()) {
        v_.labelTop = t(QStringLiteral("intervalo"));
        v_.anchos = {10, 80, 80};
        v_.filas.clear();
        for (const IntervaloTarifa &iv : tarifaElegida_->Intervalos) {
            const QString precio = iv.precio.toCurrencyStringExact(locale_), tiempo = FormatoHMS(std::int64_t(iv.franja_fin) * 60);
            v_.filas << (opcion_ == 2 ? QStringList{QString(), precio, tiempo} : QStringList{QString(), tiempo, precio});
        }
        v_.filaSeleccionada = 0;
        v_.listaVisible = true;
    } else {
        // A fixed tariff has nothing to list. The operator types an amount (option 2) or a time in
        // minutes, then confirms.
        v_.listaVisible = false;
        v_.labelTop = LF + LF + t(opcion_ == 2 ? QStringLiteral("teclea_importe") : QStringLiteral("teclea_tiempo")) + LF
                      + t(QStringLiteral("to_confirm"));
    }
}

void TecladoLogica::abrirPaso4()
{
    if (opcion_ == 4) {
        // Cards print only when "yes" was chosen and a printer callback is set. A total of zero or
        // less leaves nothing to charge, so the action ends as Cancelado.
        tarjetasImpresas_ = v_.filaSeleccionada == 0 && s_.imprimirTarjetas;
        if (tarjetasImpresas_)
            s_.imprimirTarjetas(cuentas_);
        vistaTicket_ = cuentas_.vista;
        if (vistaTicket_.total <= Money()) {
            terminar(Resultado::Cancelado);
            return;
        }
        paso_ = 4;
        mostrarVistaTicket(vistaTicket_);
        v_.anchos = {170, 0, 75};   // one account a row: its concept and its price
        return;
    }
    if (opcion_ == 1) {
        // Stations taken meanwhile (a customer logged in) are not opened: with none left, say so.
        if (s_.abrirSesiones && s_.abrirSesiones(lista_, 1, nombreTarifa_, porFranja_, Money()).puestosVendidos == 0) {
            mostrarError(ErrorNingunoAbierto);
            return;
        }
        terminar(Resultado::Aceptado);
        return;
    }
    // Every path that reaches this line has held a tariff since step 3.
    const Ttarifas &tf = *tarifaElegida_;
    if (!tf.esFija()) {
        const int i = v_.filaSeleccionada;
        // A selection outside the intervals returns and leaves the step unchanged.
        if (i < 0 || i >= tf.Intervalos.size())
            return;
        const IntervaloTarifa &iv = tf.Intervalos.at(i);
        for (SeleccionPuesto &s : lista_) {
            // Every station gets the interval's end as its time. Its price is scaled by its
            // Porcentaje through mulDiv with 100.
            s.Importe = iv.precio.mulDiv(s.Porcentaje, 100);
            s.Segundos = std::int64_t(iv.franja_fin) * 60;
        }
    } else if (opcion_ == 2) {
        // The amount is parsed within Money::typedLimit. An entry that is unparsable, zero or
        // negative returns without a message, so typing can go on.
        const auto importe = Money::parseBounded(entrada_, Money::typedLimit(), locale_).value;
        if (!importe || *importe <= Money())
            return;   // nothing (or nothing sensible) typed yet
        // An amount under the tariff's minimum cost gives error 3 with that minimum. It then
        // unblocks and clears the entry for a new amount.
        if (tf.CosMin > *importe) {
            mostrarError(3, tf.CosMin.toCurrencyStringExact(locale_));
            bloqueado_ = false;
            entrada_.clear();
            return;
        }
        for (SeleccionPuesto &s : lista_) {
            s.Segundos = s_.tarifas ? SegundosParaImporte(*s_.tarifas, s.Porcentaje, porFranja_, tf.CosHora, *importe) : 0;
            // A station at 0 percent is charged nothing, but it still gets the time computed for
            // the amount.
            s.Importe = s.Porcentaje == 0 ? Money() : *importe;
        }
    } else {
        // Typed minutes become seconds: 90 becomes 5400.
        const std::int64_t seg = entradaEntera() * 60;
        if (seg <= 0)
            return;
        // This refuses a time whose hourly cost is below the minimum cost. The products are taken
        // in 128 bits so they cannot overflow. For example, with CosHora 2.00 and CosMin 1.00,
        // 1800 s gives equal sides and passes, while 1200 s is refused.
        if (__int128(tf.CosMin.raw()) * 3600 > __int128(seg) * tf.CosHora.raw()) {
            const std::int64_t minimo = SegundosMinimos(tf);
            // A negative result from SegundosMinimos leaves the message with no time.
            mostrarError(4, minimo < 0 ? QString() : FormatoHMS(minimo));
            bloqueado_ = false;
            entrada_.clear();
            return;
        }
        for (SeleccionPuesto &s : lista_) {
            s.Segundos = seg;
            // Under time bands with cambiotarifa 0, the cost follows the bands over the time in
            // milliseconds. Otherwise it is the tariff's hourly rate.
            s.Importe = porFranja_ && o_.cambiotarifa == 0 && s_.tarifas
                            ? s_.tarifas->CosteTiempoFranjas(seg * 1000, s.Porcentaje)
                            : ImporteParaSegundos(tf.CosHora, seg, s.Porcentaje);
        }
    }
    paso_ = 4;
    totalPrepago_ = Money();
    v_.labelTop = t(QStringLiteral("confirmar_pre"));
    v_.lblAux.clear();
    v_.anchos = {50, 80, 80};
    v_.filas = {{t(QStringLiteral("puesto")), t(QStringLiteral("importe_pre")), t(QStringLiteral("tiempo_pre"))}};
    for (const SeleccionPuesto &s : lista_) {
        v_.filas << QStringList{QString::number(s.NPuesto), s.Importe.toCurrencyStringExact(locale_), FormatoHMS(s.Segundos)};
        // totalPrepago_ sums what each station pays, and step 5 charges this total.
        totalPrepago_ += s.Importe;
    }
    v_.filaSeleccionada = 0;
    v_.listaVisible = true;
}

void TecladoLogica::abrirPaso5()
{
    if (opcion_ == 4) {
        // For quick accounts, step 5 shows the change due on the ticket from step 4.
        paso_ = 5;
        mostrarCambio();
        return;
    }
    nombreTarifa_ = tarifaElegida_->Nombre;
    VistaTicket vt;
    // Incrementar recharges the listed stations with the total. Any other action opens sessions
    // with the option, the tariff, the time-band flag and the total.
    if (accion_ == AccionTeclado::Incrementar) {
        if (s_.recargarPrepago)
            vt = s_.recargarPrepago(lista_, totalPrepago_);
    } else if (s_.abrirSesiones) {
        vt = s_.abrirSesiones(lista_, opcion_, nombreTarifa_, porFranja_, totalPrepago_);
    }
    if (vt.puestosVendidos == 0) {
        // Every station was taken or gone by now: nothing was sold, so nothing is asked.
        mostrarError(ErrorNingunoAbierto);
        return;
    }
    paso_ = 5;
    // Only a sale that went through sets hecho_.
    hecho_ = true;
    vistaTicket_ = vt;
    mostrarVistaTicket(vt);
}

} // namespace orv
