/*
 * Connects the keypad dialog to the console. It fills a TecladoServicios with closures over the
 * session-ticket service, the station actions, the rights checks, the quick-account routines and
 * the login-card printer, and installs two grid handlers that build a modal TFrmOpen for each
 * request. Database access goes through BaseTeclado, so each closure fetches the database when it
 * runs rather than when it is built. Operations the environment supplies (account generation and
 * creation, card printing, the change dialog) replace the defaults built here. The closures hold
 * the model, subsystems and actions by reference.
 */
#include "console/keypad/ui/TecladoConsola.h"
#include "platform/Clock.h"
#include "shared/rights/Derechos.h"
#include "console/grid/ui/GridConsole.h"
#include "console/app/PuestosSubsystems.h"
#include "console/keypad/ui/TFrmOpen.h"
#include "console/keypad/TecladoCuentas.h"
#include "console/keypad/TarjetasLogin.h"
#include "platform/MessageBox.h"
#include "platform/Translator.h"
#include "shared/options/Options.h"
#include "shared/tickets/TicketService.h"
#include "shared/db/Database.h"
#include "shared/db/Disponibilidad.h"
#include "shared/db/MensajesBD.h"

namespace orv {

// Without a database the OpcionesTeclado defaults are returned; a DbError from loadOptions reaches
// the caller, and InstalarTeclado shows it.
OpcionesTeclado LeerOpcionesTeclado(Database *db)
{
    OpcionesTeclado o;
    if (!db)
        return o;
    const Opciones op = loadOptions(*db);
    o.op4_1 = op.op4_1;
    o.op4_2 = op.op4_2;
    o.op4_3 = op.op4_3;
    o.ini_tarifa_2 = op.ini_tarifa_2;
    o.cambiotarifa = op.cambiotarifa;
    return o;
}

namespace {

// The keypad's database: the one the console gives it, else the station model's.
struct BaseTeclado {
    std::function<Database *()> database;
    StationModel *model = nullptr;

    // A database supplier that is set wins even when it returns null; the model's database is
    // asked only when no supplier was given.
    Database *get() const { return database ? database() : model->database(); }
    // Throwing DbError here lets a missing database reach TFrmOpen::actuar and appear as a message
    // while the keypad stays on its step.
    Database &exigir() const
    {
        Database *db = get();
        if (!db)
            throw DbError(QStringLiteral("No database"));
        return *db;
    }
};

// Opening, topping up and closing sessions, and the tickets the keypad annotates on stations.
void serviciosSesiones(TecladoServicios &s, SesionTickets &tk, StationModel &model, const BaseTeclado &base,
                       const Translator *lenguaje, QWidget *parent)
{
    // tarifas points into the model's cache, so the model must outlive the services.
    s.tarifas = &model.tarifas();
    s.abrirSesiones = [&tk](const QList<SeleccionPuesto> &l, int opcion, const QString &tarifa, bool porFranja, Money total) {
        return tk.AbrirSesionesPuestos(l, opcion, tarifa, porFranja, total);
    };
    s.recargarPrepago = [&tk](const QList<SeleccionPuesto> &l, Money total) { return tk.RecargarPrepagoPuestos(l, total); };
    // The errors of sessions whose close could not be written are shown in one message, one per
    // line; the result is still returned, so the keypad goes on with what was closed.
    s.cerrar = [&model, &tk, lenguaje, base, parent](const QList<SeleccionPuesto> &l) {
        Database &db = base.exigir();
        const QString texto = lenguaje ? lenguaje->str(QStringLiteral("puesto_m"), QStringLiteral("Puesto "))
                                       : QStringLiteral("Puesto ");
        CierreTeclado r = CerrarPuestosTeclado(model, db, tk, l, texto);
        if (!r.errores.isEmpty())
            MessageBox::error(parent, r.errores.join(QLatin1Char('\n')));
        return r;
    };
    // The ticket is looked up by the number as decimal text.
    s.ticketExiste = [base](int numero) {
        TicketService ts(base.exigir());
        return ts.BuscarTicket(QString::number(numero)).has_value();
    };
    s.anotarTicket = [&tk](const QList<SeleccionPuesto> &l, int numero) { tk.AnotarTicketPuestos(l, numero); };
    s.quitarTicket = [&tk](const QList<SeleccionPuesto> &l) { tk.QuitarTicketPuestos(l); };
    s.porCobrarDe = [&model](int npuesto) {
        const TTareaCliente *t = model.BuscarPuesto(npuesto);
        return t ? t->PorCobrar : Money();
    };
    // Scans every task outside the selection and compares its trimmed Ticket or TicketPorCobrar
    // with the number's text; the first match wins. For number 42, a station holding " 42"
    // matches, and 0 means none.
    s.puestoConTicket = [&model](int numero, const QList<SeleccionPuesto> &seleccion) {
        const QString texto = QString::number(numero);
        for (const auto &t : model.ListaTareas()) {
            const bool elegido = std::any_of(seleccion.cbegin(), seleccion.cend(),
                                             [&t](const SeleccionPuesto &sp) { return sp.NPuesto == t->NPuesto; });
            if (!elegido && (t->Ticket.trimmed() == texto || t->TicketPorCobrar.trimmed() == texto))
                return t->NPuesto;
        }
        return 0;
    };
    // An unknown station gives an empty ticket text.
    s.ticketDePuesto = [&model](int npuesto) {
        const TTareaCliente *t = model.BuscarPuesto(npuesto);
        return t ? t->Ticket : QString();
    };
}

// Stop, shut down, resume, deactivate, activate and administrator mode, and the operator's rights
// the keypad checks before them.
void serviciosAcciones(TecladoServicios &s, AccionesPuestos &a, const BaseTeclado &base,
                       const std::function<QString()> &operador, const Translator *lenguaje, QWidget *parent)
{
    s.detener = [&a](const QList<SeleccionPuesto> &l, int m) { a.DetenerPuestos(l, m); };
    s.apagar = [&a](const QList<SeleccionPuesto> &l, int m) { a.ApagarPuestos(l, m); };
    s.apagarGrupo = [&a](int m) { a.ApagarGrupoVista(m); };
    s.reanudar = [&a](const QList<SeleccionPuesto> &l) { a.ReanudarPuestos(l); };
    s.desactivar = [&a](const QList<SeleccionPuesto> &l) { a.DesactivarPuestos(l); };
    s.activar = [&a](const QList<SeleccionPuesto> &l) { a.ActivarPuestos(l); };
    s.admin = [&a](const QList<SeleccionPuesto> &l) { a.AbrirAdministradorPuestos(l); };
    s.finAdmin = [&a](const QList<SeleccionPuesto> &l) { a.CerrarAdministradorPuestos(l); };
    // With no database the right is refused without any message; otherwise Derechos checks it with
    // mostrar set, so a refusal is shown parented to the console window.
    auto derechos = [base, operador, lenguaje, parent](RightsCheck check, int accion, bool mostrar) {
        Database *db = base.get();
        if (!db)
            return false;
        Derechos d(*db, operador, lenguaje);
        d.setParentWindow(parent);
        return d.comprobar(check, accion, mostrar);
    };
    // The shutdown list's row is passed on as the action number being checked.
    s.permisoApagar = [derechos](int fila) { return derechos(RightsCheck::Acciones, fila, true); };
    s.permisoCuentas = [derechos] { return derechos(RightsCheck::Cuentas, 0, true); };
}

// The quick accounts: generated, then created (and the console told), unless the console gives
// its own.
void serviciosCuentas(TecladoServicios &s, PuestosSubsystems &subs, const EntornoTeclado &env, const BaseTeclado &base,
                      const std::function<QString()> &operador)
{
    SesionTickets &tk = subs.sesionTickets();
    const Translator *lenguaje = env.lenguaje;
    // The environment's generator, when set, replaces the one that reads the options and the
    // account service.
    s.generarCuentas = env.generarCuentas;
    if (!s.generarCuentas)
        s.generarCuentas = [&subs, base](int n) {
            Database &db = base.exigir();
            return GenerarCuentasRapidas(db, subs.cuentas(), loadOptions(db), n);
        };
    s.crearCuentas = env.crearCuentas;
    if (!s.crearCuentas)
        s.crearCuentas = [&tk, &subs, base, operador, lenguaje](const CuentasRapidasHechas &g) {
            Database &db = base.exigir();
            EntornoCuentasRapidas e;
            e.idTaxGeneral = tk.IdTaxGeneral();
            e.operador = operador();
            // The tariff written as the account editor writes it: the time bands by their name
            // in the editor's language, a tariff by its name as the database holds it now.
            Translator editor(QStringLiteral("FrmModusr"));
            // Language 1 is used when the console gives no translator.
            editor.setLanguage(lenguaje ? lenguaje->language() : 1);
            e.tarifa1 = editor.str(QStringLiteral("franjas"), QStringLiteral("Por franjas horarias"));
            e.nombresTarifas = NombresTarifas(db);
            return CrearCuentasRapidas(db, subs.cuentas(), loadOptions(db), g, e);
        };
    // Wraps whichever crearCuentas was chosen; the console is told only after creation returns, so
    // a thrown error skips the notice.
    if (env.cuentasCreadas)
        s.crearCuentas = [crear = s.crearCuentas, avisar = env.cuentasCreadas](const CuentasRapidasHechas &g) {
            CuentasRapidasHechas r = crear(g);
            avisar();
            return r;
        };
}

// The login cards of a batch of quick accounts on the season ticket printer; one message for the
// whole batch.
void imprimirTarjetas(const CuentasRapidasHechas &c, StationModel &model, const BaseTeclado &base,
                      const Translator *lenguaje, QWidget *parent)
{
    auto tr = [lenguaje](const char *key, const QString &fallback) {
        return lenguaje ? lenguaje->str(QLatin1String(key), fallback) : fallback;
    };
    Database *db = base.get();
    QString impresora;
    // A DbError while reading the printer option shows the database message and prints nothing.
    try {
        if (db)
            impresora = loadOptions(*db).impresora_season_tick;
    } catch (const DbError &e) {
        MessageBox::error(parent, mensajeBD(e));
        return;
    }
    // The accounts and their ticket stand either way.
    const report::PrintOutcome r = ImprimirTarjetasLogin(c, impresora, model.clock().now(), QLocale(), lenguaje);
    // Printed stays silent; a printer not chosen or not found gives a warning naming where to
    // choose one, and no installed printer or any other failure gives an error.
    switch (r.result) {
    case report::PrintOutcome::Printed:
        break;
    case report::PrintOutcome::NoPrinterChosen:
    case report::PrintOutcome::PrinterNotFound:
        MessageBox::warning(parent, tr("conf_imp", QStringLiteral("No hay ninguna impresora de tickets configurada: elíjala en Parámetros, Tickets, página Impresora.")),
                            tr("Atencion", QStringLiteral("Atencion")));
        break;
    case report::PrintOutcome::NoPrinterInstalled:
        MessageBox::error(parent, tr("NoImpresora", QStringLiteral("No hay ninguna impresora instalada.")),
                          tr("Atencion", QStringLiteral("Atencion")));
        break;
    case report::PrintOutcome::Failed:
        MessageBox::error(parent, r.error, tr("Atencion", QStringLiteral("Atencion")));
        break;
    }
}

} // namespace

TecladoServicios ServiciosTeclado(AccionesPuestos &a, PuestosSubsystems &subs, const EntornoTeclado &env, QWidget *parent)
{
    TecladoServicios s;
    StationModel &model = subs.puestos();
    const BaseTeclado base{env.database, &model};
    const Translator *lenguaje = env.lenguaje;
    // A missing operator supplier becomes one returning an empty name, so the closures can always
    // call it.
    auto operador = env.operador ? env.operador : std::function<QString()>([] { return QString(); });
    serviciosSesiones(s, subs.sesionTickets(), model, base, lenguaje, parent);
    serviciosAcciones(s, a, base, operador, lenguaje, parent);
    serviciosCuentas(s, subs, env, base, operador);
    s.imprimirTarjetas = env.imprimirTarjetas;
    if (!s.imprimirTarjetas)
        s.imprimirTarjetas = [&model, base, lenguaje, parent](const CuentasRapidasHechas &c) {
            imprimirTarjetas(c, model, base, lenguaje, parent);
        };
    // The change dialog is copied as given and may stay empty.
    s.cambio = env.cambio;
    return s;
}

void InstalarTeclado(GridConsole &grid, PuestosSubsystems &subs, EntornoTeclado env, QWidget *parent)
{
    grid.setTeclado([&grid, &subs, env, parent](GridConsole::PeticionTeclado &p) {
        // Options are read again on each request; a DbError is shown and the request reports
        // failure without opening the keypad.
        Database *db = BaseTeclado{env.database, &subs.puestos()}.get();
        const Translator *lenguaje = env.lenguaje;
        OpcionesTeclado o;
        try {
            o = LeerOpcionesTeclado(db);
        } catch (const DbError &e) {
            MessageBox::error(parent, mensajeBD(e));
            return false;
        }
        TFrmOpen f(p.accion, p.lista, ServiciosTeclado(grid.acciones(), subs, env, parent), o, lenguaje ? lenguaje->language() : 1,
                   [lenguaje](const QString &k) { return lenguaje ? lenguaje->str(k, k) : k; }, parent);
        // The top-up tariff and the opener's error are set before exec, so the logic's first show
        // at showEvent already sees them.
        if (p.accion == AccionTeclado::Incrementar)
            f.logica().setTarifaPrepago(p.nombreTarifa, p.porFranja);
        if (p.error != 0)
            f.logica().setErrorInicial(p.error);
        return f.exec() == QDialog::Accepted;
    });
    // Attaching a ticket number to the selected stations, or removing it.
    grid.setTicket([&grid, &subs, env, parent](bool anotar) {
        QList<SeleccionPuesto> lista;
        for (const TTareaCliente *t : grid.rejilla().puestosSeleccionados())
            if (TecladoLogica::EstadoCualificaTicket(t->Estado)) {
                SeleccionPuesto sp;
                sp.NPuesto = t->NPuesto;
                sp.IndiceTarea = t->Indice;
                sp.Porcentaje = t->Porcentaje;
                lista << sp;
            }
        const Translator *lenguaje = env.lenguaje;
        TFrmOpen f(AccionTeclado::Abrir, lista, ServiciosTeclado(grid.acciones(), subs, env, parent), OpcionesTeclado(),
                   lenguaje ? lenguaje->language() : 1,
                   [lenguaje](const QString &k) { return lenguaje ? lenguaje->str(k, k) : k; }, parent);
        f.logica().setAccionTicket(anotar ? TecladoLogica::AccionTicket::Anotar : TecladoLogica::AccionTicket::Quitar);
        if (lista.isEmpty())
            f.logica().setErrorInicial(5);
        if (f.exec() == QDialog::Accepted)
            grid.HabilitarAccionesPuestos();
    });
}

} // namespace orv
