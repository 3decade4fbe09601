// The accounts page's actions: new, modify, delete, print, mail, labels, search and purge of
// accounts and codes, and the top-ups, each run with the operator's rights checked.
#include "console/accounts/ui/PaginaCuentas.h"
#include "console/accounts/ModeloLista.h"
#include "console/accounts/ServicioCuentas.h"
#include "console/accounts/ui/TFrmModusr.h"
#include "console/accounts/ui/VentanasBusqueda.h"
#include "console/accounts/ui/VentanasCodigos.h"
#include "console/accounts/ui/VentanasRecarga.h"
#include "console/grid/RejillaPuestos.h"
#include "console/receipts/ui/ReciboVentana.h"
#include "console/sessions/Cuentas.h"
#include "platform/MessageBox.h"
#include "platform/Translator.h"
#include "shared/db/Database.h"
#include "shared/db/Disponibilidad.h"
#include "shared/db/MensajesBD.h"
#include "shared/options/Options.h"
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QTableView>

namespace orv {

// Runs one accounts-view action. Purgar is handled apart because it needs rows in the list rather
// than a current login. Any other action whose definition asks for a row does nothing without a
// current login, then nothing without the operator's right, and only then opens its window.
void PaginaCuentas::ejecutar(AccionCuentas a)
{
    const DefAccion d = definicion(a);
    // For Purgar the right is checked before the row count. An operator lacking the right goes
    // through permiso's refusal even on an empty list, while one holding it on an empty list
    // simply returns.
    if (a == AccionCuentas::Purgar) {
        // The right first, then the list.
        if (!permiso(false, d.derecho) || filas() == 0)
            return;
        return Purgar(false);
    }
    // A row-bound action with no current row returns before permiso is called.
    if (d.necesitaFila && loginActual().isEmpty())
        return;
    if (!permiso(false, d.derecho))
        return;
    switch (a) {
    case AccionCuentas::Nueva: NuevaCuenta(); break;
    case AccionCuentas::Modificar: ModificarCuenta(false); break;
    case AccionCuentas::Borrar: BorrarCuenta(false); break;
    case AccionCuentas::Ficha: ModificarCuenta(true); break;
    case AccionCuentas::ImprimirLogin: ImprimirLogin(false); break;
    case AccionCuentas::Etiquetas: EtiquetasCuentas(); break;
    case AccionCuentas::Email: EmailCuentas(); break;
    case AccionCuentas::RecargaTiempo: abrirRecarga(Credito::Tiempo, false, loginActual()); break;
    case AccionCuentas::RecargaDinero: abrirRecarga(Credito::Dinero, false, loginActual()); break;
    case AccionCuentas::RecargaCopias: abrirRecarga(Credito::Copias, false, loginActual()); break;
    case AccionCuentas::Buscar: Buscar(false); break;
    // Purgar already returned above, so this case does nothing; it keeps the switch covering every
    // value of the enum.
    case AccionCuentas::Purgar: break;
    }
}

// The codes view runs the same two guards in the same order, row first and then right, with
// permiso told it is the codes view. Here Purgar passes through those guards like the other
// actions and has no row-count check.
void PaginaCuentas::ejecutar(AccionCodigos a)
{
    const DefAccion d = definicion(a);
    if (d.necesitaFila && loginActual().isEmpty())
        return;
    if (!permiso(true, d.derecho))
        return;
    switch (a) {
    case AccionCodigos::Nuevo: NuevoCodigo(); break;
    case AccionCodigos::Modificar: ModificarCodigo(); break;
    case AccionCodigos::Borrar: BorrarCuenta(true); break;
    case AccionCodigos::ImprimirLogin: ImprimirLogin(true); break;
    case AccionCodigos::RecargaTiempo: abrirRecarga(Credito::Tiempo, true, loginActual()); break;
    case AccionCodigos::RecargaCopias: abrirRecarga(Credito::Copias, true, loginActual()); break;
    case AccionCodigos::Buscar: Buscar(true); break;
    case AccionCodigos::Purgar: Purgar(true); break;
    }
}

// recargaParaPuesto maps the station's tariff kind to one of three top-ups: time on a code, time
// on an account, or money on an account. The right demanded is the one the matching list action
// would check.
void PaginaCuentas::RecargarDesdePuesto(const QString &login, const QString &tipoTarifa)
{
    const RecargaPuesto r = recargaParaPuesto(tipoTarifa);
    const bool cod = r == RecargaPuesto::TiempoCodigo;
    const int derecho = cod ? definicion(AccionCodigos::RecargaTiempo).derecho
                      : r == RecargaPuesto::TiempoCuenta ? definicion(AccionCuentas::RecargaTiempo).derecho
                                                         : definicion(AccionCuentas::RecargaDinero).derecho;
    if (!permiso(cod, derecho))
        return;
    // Traced: DineroCuenta opens Credito::Dinero with codigo false, TiempoCodigo opens
    // Credito::Tiempo with codigo true, and TiempoCuenta opens Credito::Tiempo with codigo false.
    abrirRecarga(r == RecargaPuesto::DineroCuenta ? Credito::Dinero : Credito::Tiempo, cod, login);
}

// Reads the login's record fresh and opens the modal top-up window on it. The window gets the
// page's service, printing, language and in-session balance hook, and the list is read again after
// it closes.
void PaginaCuentas::abrirRecarga(Credito k, bool codigo, const QString &login)
{
    try {
        const auto f = servicio_->leer(login);
        // A login that no longer reads returns at once, so the list is not read again on that
        // path.
        if (!f)
            return;
        TFrmRecarga::Entorno e;
        e.servicio = servicio_.get();
        e.impresion = env_.impresion;
        e.principal = env_.lenguaje;
        e.idioma = env_.lenguaje ? env_.lenguaje->language() : 1;
        e.enSesion = env_.enSesion;
        TFrmRecarga w(k, codigo, *f, servicio_->vales(), e, window());
        w.exec();
    } catch (const DbError &e) {
        // A database error is shown, and control falls through to refrescar like a normal close.
        MessageBox::error(this, mensajeBD(e));
    }
    refrescar();
}

// --- Accounts --------------------------------------------------------------------------------------

void PaginaCuentas::NuevaCuenta()
{
    // Works out the defaults of a new account from the options, the vouchers and the tariff names.
    try {
        Database &db = servicio_->db();
        const Opciones o = loadOptions(db);
        const Vales v = servicio_->vales();
        const QStringList tarifas = env_.tarifas ? env_.tarifas() : QStringList();
        // The count passed is one more than the number of tariff names; for example, three tariffs
        // give 4. The login counter and the digit source are handed to defectoCuenta as callbacks
        // for it to call.
        const DefectoCuenta d = defectoCuenta(o, v, 1 + int(tarifas.size()), [&db] { return nextLoginCounter(db); },
                                              [this](int n) { return servicio_->digitos(n); });
        TFrmModusr::Entorno e;
        e.servicio = servicio_.get();
        e.principal = env_.lenguaje;
        e.idioma = env_.lenguaje ? env_.lenguaje->language() : 1;
        e.tarifas = tarifas;
        e.vales = v;
        // Rights asked inside the editor go through the same permiso on the accounts view, and the
        // editor chooses whether a refusal is shown.
        e.derecho = [this](int n, bool mostrar) { return permiso(false, n, mostrar); };
        e.abrirUrl = env_.abrirUrl;
        e.vistaPrevia = env_.vistaPreviaCarnet;
        e.disenar = env_.disenarCarnet;
        TFrmModusr w(e, window());
        w.prepararNueva(d);
        bool guardada = false;
        // With op2_8 set and a Yes answer, the account is saved without showing the editor, but
        // only if op2_1 is also set. Otherwise an error says no login was generated, and the
        // editor opens as usual.
        if (o.op2_8 && MessageBox::show(window(), t(QStringLiteral("generacuenta"), QStringLiteral("¿Generar la cuenta sin mostrarla?")),
                                        t(QStringLiteral("atencion"), QStringLiteral("Atención")), MessageBox::Icon::Question,
                                        MessageBox::Buttons::YesNo) == MessageBox::Answer::Yes) {
            if (o.op2_1) {
                // The accept handler is called directly on the dialog that was never shown; its
                // result tells whether the account was saved.
                guardada = w.BtnAceptarClick();
            } else {
                MessageBox::error(window(), t(QStringLiteral("nologin"), QStringLiteral("No hay login generado.")) + QStringLiteral("\r") +
                                                t(QStringLiteral("randomlogin"), QStringLiteral("Active la generación de logins.")));
                guardada = w.exec() == QDialog::Accepted;
            }
        } else {
            guardada = w.exec() == QDialog::Accepted;
        }
        // A cancelled or failed save leaves the list and the totals as they were.
        if (!guardada)
            return;
        const PlanCuenta &p = w.plan();
        // The totals are recounted first, then the list is read again with the new login selected.
        MostrarTotalesCuentas();
        refrescar(p.fila.Login);
        // With op2_7 set and printing available, a ticket is printed when the save produced one
        // (idTick not zero); otherwise the plain account-data slip is printed. A print error is
        // shown, and the saved account stays saved.
        if (o.op2_7 && env_.impresion) {
            const QString dinero = p.fila.Credito.toCurrencyString();
            try {
                if (w.guardado().idTick)
                    env_.impresion->recibos().ImprimirTicketCuenta(w.guardado().idTick, false, p.fila.Login, p.fila.Pass,
                                                                   FormatoHMS(p.fila.BonoTiempo),
                                                                   QString::number(p.fila.BonoCopias), dinero);
                else
                    env_.impresion->recibos().ImprimirDatosCuenta(false, p.fila.Login, p.fila.Pass, FormatoHMS(p.fila.BonoTiempo),
                                                                  QString::number(p.fila.BonoCopias), dinero);
            } catch (const ErrorImpresion &x) {
                // The print error does not stop the change dialog below.
                MessageBox::error(this, x.text());
            }
        }
        // Credit sold with the account is paid now: the change dialog asks it, and its receipt
        // carries the account's login card.
        if (p.vendido && p.total > Money() && env_.impresion)
            env_.impresion->MostrarCambio(p.total, w.guardado().idTick, p.fila.Login, w.guardado().idTick != 0 ? 1 : 0);
    } catch (const DbError &e) {
        MessageBox::error(this, mensajeBD(e));
    }
}

// Opens the account editor on the current row. With soloLectura it shows the account as a
// read-only card. Otherwise the account can be changed, and dates are editable only when the
// service allows it for the current operator; an empty name is used when there is no operador
// callback.
void PaginaCuentas::ModificarCuenta(bool soloLectura)
{
    const QString login = loginActual();
    try {
        const auto f = servicio_->leer(login);
        if (!f)
            return;
        TFrmModusr::Entorno e;
        e.servicio = servicio_.get();
        e.principal = env_.lenguaje;
        e.idioma = env_.lenguaje ? env_.lenguaje->language() : 1;
        e.tarifas = env_.tarifas ? env_.tarifas() : QStringList();
        e.vales = servicio_->vales();
        e.derecho = [this](int n, bool mostrar) { return permiso(false, n, mostrar); };
        e.abrirUrl = env_.abrirUrl;
        e.vistaPrevia = env_.vistaPreviaCarnet;
        e.disenar = env_.disenarCarnet;
        TFrmModusr *editor = nullptr;
        // The editor's credit buttons open the top-up window on this same login and get back the
        // new balance as text. Time comes back as h:m:s, money as currency and copies as a count;
        // the text is empty if the account no longer reads.
        e.recargaDirecta = [this, login, &editor](Credito k) -> QString {
            abrirRecarga(k, false, login);
            const auto g = servicio_->leer(login);
            Q_UNUSED(editor);
            if (!g)
                return {};
            return k == Credito::Tiempo ? FormatoHMS(g->d.BonoTiempo)
                 : k == Credito::Dinero ? g->d.Credito.toCurrencyString()
                                        : QString::number(g->d.BonoCopias);
        };
        TFrmModusr w(e, window());
        editor = &w;
        if (soloLectura)
            w.prepararFicha(*f);
        else
            w.prepararModificar(*f, servicio_->puedeCambiarFechas(env_.operador ? env_.operador() : QString()));
        // While the editor shows the account, a station may not change its password.
        env_.cuentas->setEditorMuestra([login](const QString &l) { return l.compare(login, Qt::CaseInsensitive) == 0; });
        const int r = w.exec();
        // The lock set just above is cleared after exec, and again in the DbError catch below.
        env_.cuentas->setEditorMuestra({});
        // Only an accepted change reloads the list on this login; a card view or a cancel leaves
        // the list untouched.
        if (r == QDialog::Accepted && !soloLectura)
            refrescar(login);
    } catch (const DbError &e) {
        env_.cuentas->setEditorMuestra({});
        MessageBox::error(this, mensajeBD(e));
    }
}

// Asks for confirmation first, naming the login; for a code the login is trimmed and follows two
// spaces. When borrar returns false, the login is in use at a station: a warning is shown and the
// list is left as it was.
void PaginaCuentas::BorrarCuenta(bool codigo)
{
    const QString login = loginActual();
    const QString atencion = t(QStringLiteral("Atencion"), QStringLiteral("Atención"));
    const QString pregunta = codigo ? t(QStringLiteral("elim_cod"), QStringLiteral("¿Eliminar el código?")) + QStringLiteral("  ") + login.trimmed()
                                    : t(QStringLiteral("Elim_Reg"), QStringLiteral("¿Eliminar la cuenta?")) + QLatin1Char(' ') + login;
    if (MessageBox::show(window(), pregunta, atencion, MessageBox::Icon::Warning, MessageBox::Buttons::YesNo)
        != MessageBox::Answer::Yes)
        return;
    try {
        if (!servicio_->borrar(login)) {
            MessageBox::warning(window(), codigo ? t(QStringLiteral("CuentaUso"), QStringLiteral("El código está en uso en un puesto."))
                                                 : t(QStringLiteral("cuentaenuso"), QStringLiteral("La cuenta está en uso en un puesto.")),
                                atencion);
            return;
        }
    } catch (const DbError &e) {
        MessageBox::error(this, mensajeBD(e));
        return;
    }
    // After a successful delete, the list is read again with no row requested, and then the totals
    // are recounted.
    refrescar();
    MostrarTotalesCuentas();
}

void PaginaCuentas::ImprimirLogin(bool codigo)
{
    // Without the printing layer the action does nothing.
    if (!env_.impresion)
        return;
    try {
        const auto f = servicio_->leer(loginActual());
        if (!f)
            return;
        // The balances as they stand now: an account in session has spent part of what is stored.
        env_.impresion->recibos().ImprimirLoginDe(f->d.Login, codigo);
    } catch (const DbError &e) {
        MessageBox::error(this, mensajeBD(e));
    } catch (const ErrorImpresion &e) {
        MessageBox::error(this, e.text());
    }
}

// Collects the logins of the selected rows, plus the current row when it is not already among
// them, reading column 0 of the model. For example, rows 2 and 5 selected with row 7 current give
// three logins.
void PaginaCuentas::EmailCuentas()
{
    QStringList logins;
    QList<int> filasSel;
    for (const QModelIndex &i : grid_->selectionModel()->selectedRows())
        filasSel << i.row();
    if (grid_->currentIndex().isValid() && !filasSel.contains(grid_->currentIndex().row()))
        filasSel << grid_->currentIndex().row();
    for (int f : filasSel)
        logins << modelo_->data(modelo_->index(f, 0)).toString();
    try {
        const QString lista = servicio_->emails(logins);
        // An empty list from the service means none of these logins has a mail address.
        if (lista.isEmpty()) {
            MessageBox::info(window(), t(QStringLiteral("MensajeMail"), QStringLiteral("No hay ninguna dirección de correo.")));
            return;
        }
        // Hands a mailto link with the joined addresses and an empty subject to the abrirUrl hook;
        // a false return is reported as a missing mail client.
        if (!env_.abrirUrl(QStringLiteral("mailto:") + lista + QStringLiteral("?subject=")))
            MessageBox::error(window(), t(QStringLiteral("Errormensaje1"), QStringLiteral("Error enviando el mensaje.")) + QStringLiteral("\r\n") +
                                            t(QStringLiteral("errormensaje2"), QStringLiteral("Verifique que existe un cliente de correo.")));
    } catch (const DbError &e) {
        MessageBox::error(this, mensajeBD(e));
    }
}

void PaginaCuentas::EtiquetasCuentas()
{
    try {
        // Labels run only when the report layer supplied the hook, and their database errors are
        // shown here.
        if (env_.etiquetas)
            env_.etiquetas(window());
    } catch (const DbError &e) {
        MessageBox::error(this, mensajeBD(e));
    }
}

// The search window works on this page directly.
void PaginaCuentas::Buscar(bool codigos)
{
    const QString antes = loginActual();
    TFrmbusq w(*this, codigos, env_.lenguaje ? env_.lenguaje->language() : 1, window());
    const int r = w.exec();
    // For codes, the filter is dropped and the list is read again on the row chosen if the search
    // was accepted, or else on the row current before the search.
    if (!codigos)
        return;   // the accounts list keeps its filter and row
    const QString elegido = r == QDialog::Accepted ? loginActual() : antes;
    filtro_.clear();
    refrescar(elegido);
}

// Reads the expiry days for codes or for accounts from the options. A database error stops before
// the purge window opens; after the window closes, the totals are recounted.
void PaginaCuentas::Purgar(bool codigos)
{
    int dias = 0;
    try {
        const Opciones o = loadOptions(servicio_->db());
        dias = codigos ? o.dias_cad_cod : o.dias_cad_cue;
    } catch (const DbError &e) {
        MessageBox::error(this, mensajeBD(e));
        return;
    }
    TFrmCodigoscaducidad w(*this, codigos, dias, env_.lenguaje ? env_.lenguaje->language() : 1, window());
    w.exec();
    MostrarTotalesCuentas();
}

// --- Codes -----------------------------------------------------------------------------------------

bool PaginaCuentas::CrearCodigoRapido()
{
    // Quick code creation runs only when op3_3 is set. A false return sends NuevoCodigo to the
    // full codes window, and database errors reach NuevoCodigo's catch.
    Database &db = servicio_->db();
    const Opciones o = loadOptions(db);
    if (!o.op3_3)
        return false;
    const Vales v = servicio_->vales();
    const DefectoCodigo dc = defectoCodigoRapido(o, [this](int n) { return servicio_->digitos(n); });
    ServicioCuentas::PeticionCodigos p;
    p.digitos = digitosCodigo(o, true);
    const QString pass = dc.password;
    // The default password is captured by value, so the callback returns the same text on each
    // call.
    p.password = [pass] { return pass; };
    p.intropass = dc.intropass;
    p.nomodpass = dc.nomodpass;
    p.nivel = o.ini_level_cod;
    p.copiasAct = o.ini_copias_cod_act;
    p.pausar = o.ini_pausar_imp_cod;
    // The request is for one code (ud 1), with the time voucher found by ini_time_cod. The copies
    // voucher, when found, becomes one pending line of quantity 1.
    p.tiempo = v.buscar(Credito::Tiempo, o.ini_time_cod);
    p.ud = 1;
    // The initial copies are sold whether the copies credit starts active or not.
    if (auto b = v.buscar(Credito::Copias, o.ini_copias_cod))
        p.copias << LineaPendiente{b->codigo, b->descripcion, 1, b->precio, b->cantidad};
    p.contabilizado = false;
    p.ticketSinCredito = false;
    const auto r = servicio_->crearCodigos(p);
    // An empty result counts as nothing created, so the full codes window opens instead.
    if (r.isEmpty())
        return false;
    const auto &c = r.first();
    MostrarTotalesCuentas();
    refrescar(c.login);
    // With op3_4 set and printing available, the cards of every code returned are printed under
    // the first code's ticket.
    if (o.op3_4 && env_.impresion) {
        try {
            env_.impresion->recibos().ImprimirCodigos(c.idTick, tarjetasDe(r));
        } catch (const ErrorImpresion &e) {
            MessageBox::error(this, e.text());
        }
    }
    return true;
}

// Tries quick creation first; the codes window opens only when it declines. The window's creado
// callback recounts the totals and reads the list again each time codes are made. After the window
// closes, the last code created is selected.
void PaginaCuentas::NuevoCodigo()
{
    try {
        if (CrearCodigoRapido())
            return;
        Tfrmcodigostiempo::Entorno e;
        e.servicio = servicio_.get();
        e.impresion = env_.impresion;
        e.principal = env_.lenguaje;
        e.idioma = env_.lenguaje ? env_.lenguaje->language() : 1;
        e.derecho = [this](int n, bool mostrar) { return permiso(true, n, mostrar); };
        e.creado = [this] {
            MostrarTotalesCuentas();
            refrescar();
        };
        Tfrmcodigostiempo w(e, window());
        w.exec();
        if (!w.creados().isEmpty())
            refrescar(w.creados().last().login);
    } catch (const DbError &e) {
        MessageBox::error(this, mensajeBD(e));
    }
}

void PaginaCuentas::ModificarCodigo()
{
    const QString login = loginActual();
    try {
        const auto f = servicio_->leer(login);
        if (!f)
            return;
        // The level names are listed in the order the dialog's level box is indexed by. The index
        // chosen there is passed on as is.
        const QStringList niveles{t(QStringLiteral("level_pre"), QStringLiteral("Predeterminado")),
                                  t(QStringLiteral("level_des"), QStringLiteral("Desactivado")),
                                  t(QStringLiteral("level_bajo"), QStringLiteral("Bajo")),
                                  t(QStringLiteral("level_medio"), QStringLiteral("Medio")),
                                  t(QStringLiteral("level_alto"), QStringLiteral("Alto"))};
        // permiso(true, 8, false) is asked without showing a refusal, and its answer is handed to
        // the window.
        TFrmCodigosTiempo_m w(*f, niveles, servicio_->puedeCambiarFechas(env_.operador ? env_.operador() : QString()),
                              permiso(true, 8, false), env_.lenguaje ? env_.lenguaje->language() : 1, window());
        if (w.exec() != QDialog::Accepted)
            return;
        // The changes are read from the dialog's controls after it closes: the password text, op1
        // at index 0 and op2 at index 1 as flags, the level's index, and the last and creation
        // dates.
        servicio_->modificarCodigo(login, w.EditNpassword->text(), w.op1->currentIndex() == 0, w.op2->currentIndex() == 1,
                                   w.cmb_level->currentIndex(), w.Dateultima->date(), w.DateAlta->date());
        refrescar(login);
    } catch (const DbError &e) {
        MessageBox::error(this, mensajeBD(e));
    }
}

} // namespace orv
