/*
 * Runs the database work behind the accounts and codes page: the list SQL and counts, reading one
 * account, saving and deleting, top-ups, money sums, creating and editing codes, and purges. Every
 * connection is resolved through db(), which throws DbError when there is none. Write paths open a
 * Transaction and write rows through the CuentasConsola store. Some emit a ticket whose callback
 * records the movements under the ticket's number. Those that touch live sessions stage the change
 * in CambioSesiones, save it before the commit and confirm it only after the commit.
 */
#include "console/accounts/ServicioCuentas.h"
#include "shared/money/Formatos.h"
#include "console/sessions/Cuentas.h"
#include "platform/Clock.h"
#include <QSqlRecord>   // before Database.h, which uses it
#include "shared/db/Database.h"
#include "shared/options/Options.h"

namespace orv {

namespace {

QString tipoDe(bool codigos)
{
    // Code rows are those with tipo '9'; accounts are all the others. The clause follows WHERE
    // directly, so callers append their further conditions starting with AND.
    return codigos ? QStringLiteral("tipo = '9'") : QStringLiteral("tipo <> '9'");
}

QVariant fecha(const Database &d, const QDate &dia)
{
    // A valid day becomes its midnight in the dialect's date-time form. An invalid day gives a
    // null QVariant, so the bound column is written or compared as NULL.
    return dia.isValid() ? d.dialect().dateTimeValue(QDateTime(dia, QTime(0, 0))) : QVariant();
}

void escribirMovimiento(CuentasStore &s, const QString &login, const QString &ticket, const MovCuenta &m)
{
    // Each credit kind goes to its own store method, using different MovCuenta fields. Copy counts
    // are held as seconds-style integers and are narrowed to int here.
    switch (m.kind) {
    case Credito::Dinero:
        s.Update_Mov_Cuenta(login, ticket, m.concepto, m.antes, m.cambio, m.despues, false);
        break;
    case Credito::Tiempo:
        s.Update_Mov_Ti_Cuenta(login, ticket, m.concepto, m.sMovido, m.sAntes, m.sDespues, false, m.cargo);
        break;
    case Credito::Copias:
        s.Update_Mov_Copias_Cuenta(login, ticket, m.concepto, m.texto, int(m.sAntes), int(m.sDespues), false);
        break;
    }
}

// The seconds a code's time voucher gives (its minutes times the units).
std::int64_t segundosCodigo(const ServicioCuentas::PeticionCodigos &p)
{
    // For example, a 30-minute voucher sold with ud 2 gives trunc(30 × 60 × 2) = 3600 seconds.
    // With no time voucher the result is 0.
    return p.tiempo ? std::int64_t(std::trunc(double(p.tiempo->cantidad) * 60 * p.ud)) : 0;
}

} // namespace

ServicioCuentas::ServicioCuentas(std::function<Database *()> db, CuentasConsola &cuentas)
    : db_(std::move(db)), cuentas_(cuentas)
{
}

Database &ServicioCuentas::db()
{
    // The connection is resolved on each call rather than cached, so a connection that has since
    // been replaced is used.
    Database *d = db_ ? db_() : nullptr;
    if (!d)
        throw DbError(QStringLiteral("There is no database connection."));
    return *d;
}

QString ServicioCuentas::digitos(int n)
{
    // An injected generator takes precedence over the store's random number generator.
    return digitos_ ? digitos_(n) : cuentas_.GenerarNumeroAleatorio(n);
}

// --- Lists -----------------------------------------------------------------------------------------

QString ServicioCuentas::sqlLista(bool codigos, const QString &orden, bool filtro, bool porNombre)
{
    // This is the statement that ModeloLista pages through. Its default order by login gives the
    // total order that the block reads need. A filter adds one placeholder for the caller to bind,
    // and the backslash escape lets the caller escape % and _ in the pattern. A non-empty orden is
    // appended exactly as given.
    QString sql = QStringLiteral("SELECT login, nombre, tipo, tarifa, escritorio FROM cuentas WHERE ") + tipoDe(codigos);
    if (filtro)
        sql += porNombre ? QStringLiteral(" AND nombre LIKE ? ESCAPE '\\'") : QStringLiteral(" AND login LIKE ? ESCAPE '\\'");
    sql += QStringLiteral(" ORDER BY ") + (orden.isEmpty() ? QStringLiteral("login ASC") : orden);
    return sql;
}

int ServicioCuentas::contar(bool codigos)
{
    return db().scalar(QStringLiteral("SELECT COUNT(*) FROM cuentas WHERE ") + tipoDe(codigos)).toInt();
}

Vales ServicioCuentas::vales()
{
    Vales v;
    // Columns are read by position. Recargas has no quantity column, so conCantidad is false and
    // value(3) is never read for it. Codes are trimmed because the stored value may be padded.
    auto leerTabla = [this](const QString &sql, bool conCantidad) {
        QList<Bono> r;
        Query q = db().query(sql);
        q.exec();
        while (q.next()) {
            Bono b;
            b.codigo = q.value(0).toString().trimmed();
            b.descripcion = q.value(1).toString();
            b.precio = Dialect::toMoney(q.value(2));
            b.cantidad = conCantidad ? q.value(3).toInt() : 0;
            r << b;
        }
        return r;
    };
    v.bonos = leerTabla(QStringLiteral("SELECT codigo, descripcion, precio, tiempo_bono FROM bonos ORDER BY descripcion"), true);
    v.copias = leerTabla(QStringLiteral("SELECT codigo, descripcion, precio, num_copias FROM copias ORDER BY descripcion"), true);
    v.recargas = leerTabla(QStringLiteral("SELECT codigo, descripcion, precio FROM recargas ORDER BY descripcion"), false);
    return v;
}

std::optional<FichaCuenta> ServicioCuentas::leer(const QString &login)
{
    // The reads below take the columns in the order this SELECT lists them. Adding or moving a
    // column means changing both places. No row gives nullopt.
    Query q = db().query(QStringLiteral(
        "SELECT login, pass, nombre, tipo, tarifa, credito, bonotiempo, bonocopias, bonotiempo_act, bonocredito_act, "
        "bonocopias_act, pausarcopias, bloquear, desactivada, nomodpass, intropass, id_level, alta, ultima, fecha_nac, "
        "edad, dir, localidad, cp, provincia, telf, dni, email, foto, observaciones FROM cuentas WHERE login = ?"));
    q.bind(login).exec();
    if (!q.next())
        return std::nullopt;
    FichaCuenta f;
    DatosCuenta &d = f.d;
    int i = 0;
    d.Login = q.value(i++).toString();
    d.Pass = q.value(i++).toString();
    // The name is kept in FichaCuenta itself, outside DatosCuenta, as it is saved separately by
    // guardarCuenta.
    f.nombre = q.value(i++).toString();
    d.Tipo = q.value(i++).toString().trimmed();
    d.Tarifa = q.value(i++).toString();
    d.Credito = Dialect::toMoney(q.value(i++));
    d.BonoTiempo = q.value(i++).toInt();
    d.BonoCopias = q.value(i++).toInt();
    // The flags are stored as integers; any non-zero value reads as true.
    d.BonoTiempo_act = q.value(i++).toInt() != 0;
    d.BonoCredito_act = q.value(i++).toInt() != 0;
    d.BonoCopias_act = q.value(i++).toInt() != 0;
    d.PausarCopias = q.value(i++).toInt() != 0;
    d.Bloquear = q.value(i++).toInt() != 0;
    d.Desactivada = q.value(i++).toInt() != 0;
    d.Nomodpass = q.value(i++).toInt() != 0;
    d.Intropass = q.value(i++).toInt() != 0;
    d.ID_Level = q.value(i++).toInt();
    d.Alta = Dialect::toDateTime(q.value(i++));
    d.Ultima = Dialect::toDateTime(q.value(i++));
    d.Fecha_nac = Dialect::toDateTime(q.value(i++));
    d.Edad = q.value(i++).toInt();
    d.Dir = q.value(i++).toString();
    d.Localidad = q.value(i++).toString();
    d.CP = q.value(i++).toString();
    d.Provincia = q.value(i++).toString();
    d.Telf = q.value(i++).toString();
    d.DNI = q.value(i++).toString();
    d.Email = q.value(i++).toString();
    d.Foto = q.value(i++).toString();
    d.Observaciones = q.value(i++).toString();
    return f;
}

bool ServicioCuentas::existe(const QString &login)
{
    return db().scalar(QStringLiteral("SELECT COUNT(*) FROM cuentas WHERE login = ?"), {login.trimmed()}).toInt() > 0;
}

bool ServicioCuentas::puedeCambiarFechas(const QString &operador)
{
    return db().scalar(QStringLiteral("SELECT cuemodfechacad FROM operadores WHERE nombre = ?"), {operador}).toInt() != 0;
}

QString ServicioCuentas::emails(const QStringList &logins)
{
    QString lista;
    for (int i = 0; i < logins.size(); ++i) {
        // One query runs per login. Logins with a blank email are skipped. A comma is appended
        // after each address that is not at the list's last index.
        const QString e = db().scalar(QStringLiteral("SELECT email FROM cuentas WHERE login = ?"), {logins.at(i)}).toString();
        if (e.trimmed().isEmpty())
            continue;
        lista += e.trimmed();
        if (i != logins.size() - 1)
            lista += QLatin1Char(',');
    }
    return lista;
}

// --- Editor ----------------------------------------------------------------------------------------

ServicioCuentas::Guardado ServicioCuentas::guardarCuenta(const PlanCuenta &p, bool nueva, const QString &loginOriginal)
{
    Database &d = db();
    Guardado g;
    // Every exit before tx.commit() leaves the transaction uncommitted. For example, a new login
    // that already exists returns with g.ok false and nothing written.
    Transaction tx(d);
    DatosCuenta fila = p.fila;
    if (nueva) {
        if (existe(fila.Login))
            return g;
        // Only the key and name are written here. Update_Cuenta then writes the rest of the row
        // from fila, so the row must exist before that call.
        d.exec(QStringLiteral("INSERT INTO cuentas (login, nombre) VALUES (?, ?)"), {fila.Login, p.nombre});
    } else {
        fila.Login = loginOriginal;   // modifying never changes the login
        d.exec(QStringLiteral("UPDATE cuentas SET nombre = ? WHERE login = ?"), {p.nombre, loginOriginal});
    }
    cuentas_.Update_Cuenta(fila, nueva);
    if (nueva && p.vendido) {
        TicketService t(d, operador_ ? operador_() : QString());
        // The callback runs with the emitted ticket, so each sale movement is recorded under that
        // ticket's number within the same transaction.
        const TicketEmitido e = t.EmitirTicket(p.total, 0, QString(), true, p.lineas, [&](const TicketEmitido &e) {
            for (const MovCuenta &m : p.movimientos)
                escribirMovimiento(cuentas_, fila.Login, e.numeroTexto(), m);
        });
        g.idTick = e.idTick;
        g.numTicket = e.numeroTexto();
    }
    tx.commit();
    g.ok = true;
    return g;
}

bool ServicioCuentas::borrar(const QString &login)
{
    // An account in use is refused before anything is written. The delete runs outside a
    // transaction and reports true even when no row matched.
    if (cuentas_.CuentaEnUso(login))
        return false;
    db().exec(QStringLiteral("DELETE FROM cuentas WHERE login = ?"), {login});
    return true;
}

// --- Top-ups ---------------------------------------------------------------------------------------

ServicioCuentas::Recarga ServicioCuentas::recargar(const QString &login, const EntradaRecarga &e)
{
    Database &d = db();
    Recarga r;
    Transaction tx(d);
    // The balance is read under the write lock, so a top-up made meanwhile elsewhere is not lost.
    Query q = d.query(QStringLiteral("SELECT bonotiempo, credito, bonocopias, bloquear FROM cuentas WHERE login = ?") + d.dialect().forUpdate());
    q.bind(login).exec();
    // An unknown login returns a Recarga whose existe flag is false, and nothing is written.
    if (!q.next())
        return r;
    r.existe = true;
    const std::int64_t tiempo = q.value(0).toLongLong();
    const Money credito = Dialect::toMoney(q.value(1));
    const std::int64_t copias = q.value(2).toLongLong();
    const bool bloquear = q.value(3).toInt() != 0;
    // Copy top-ups start from the copy balance; time and money start from the time balance. The
    // current credit is always passed.
    r.r = calcularRecarga(e, e.kind == Credito::Copias ? copias : tiempo, credito);
    switch (e.kind) {
    case Credito::Tiempo: cuentas_.Update_TiempoCuenta(login, r.r.despues); break;
    case Credito::Dinero: cuentas_.Update_CreditoCuenta(login, r.r.dDespues); break;
    case Credito::Copias: cuentas_.Update_CopiasCuenta(login, int(r.r.despues)); break;
    }
    const int idTax = idTax_ ? idTax_() : 0;
    auto movimiento = [&](const QString &ticket) {
        MovCuenta m;
        m.kind = e.kind;
        m.concepto = e.articulo;
        m.antes = r.r.dAntes;
        m.cambio = r.r.dCambio;
        m.despues = r.r.dDespues;
        m.sAntes = r.r.antes;
        m.sMovido = r.r.movido;
        m.sDespues = r.r.despues;
        m.cargo = r.r.cargo;
        m.texto = r.r.texto;
        escribirMovimiento(cuentas_, login, ticket, m);
    };
    // A ticket is issued only when a tax id is configured. Otherwise the movement is written with
    // r.numTicket, which at that point is still empty.
    if (idTax != 0) {
        LineaTicket l;
        l.importe = r.r.importe;
        l.cant = e.ud;
        l.precio = e.pre;
        l.articulo = e.articulo;
        l.codigo = e.codigo;
        l.bono = true;
        l.idTax = idTax;
        TicketService t(d, operador_ ? operador_() : QString());
        const TicketEmitido te = t.EmitirTicket(r.r.importe, 0, QString(), true, {l},
                                                [&](const TicketEmitido &te) { movimiento(te.numeroTexto()); });
        r.idTick = te.idTick;
        r.numTicket = te.numeroTexto();
    } else {
        movimiento(r.numTicket);
    }
    // The session where the login is in use takes the new balance in the same transaction.
    CambioSesiones cambio(cuentas_.model());
    switch (e.kind) {
    // Each update passes the changed balance together with the other balance as read under the
    // lock. A time top-up sends the old credit, and a money top-up sends the old seconds.
    case Credito::Tiempo: r.empujado = cuentas_.ActualizarSesionCuenta(login, r.r.despues, bloquear, credito, &cambio); break;
    case Credito::Dinero: r.empujado = cuentas_.ActualizarSesionCuenta(login, tiempo, bloquear, r.r.dDespues, &cambio); break;
    case Credito::Copias: r.empujado = cuentas_.ActualizarCopiasPuesto(login, int(r.r.despues), &cambio); break;
    }
    // The session change is saved before the commit and confirmed only after it, so sessions show
    // the new balance only once the database holds it.
    cambio.guardar();
    tx.commit();
    cambio.confirmar();
    return r;
}

std::optional<Money> ServicioCuentas::dineroDesde(const QString &login, const std::optional<QDate> &desde,
                                                  bool soloPositivos, const QDate &hoy)
{
    Database &d = db();
    QString sql = QStringLiteral("SELECT SUM(saldo_mov) FROM movcuentas WHERE cuenta = ?");
    QVariantList v{login};
    if (soloPositivos)
        sql += QStringLiteral(" AND saldo_mov > 0");
    if (desde) {
        // Whole days: from the first day's midnight up to (not including) tomorrow's.
        sql += QStringLiteral(" AND fecha >= ? AND fecha < ?");
        // For example, desde on the 3rd and hoy the 5th select from the 3rd at 00:00 up to, but
        // not including, the 6th at 00:00.
        v << fecha(d, *desde) << fecha(d, hoy.addDays(1));
    }
    const QVariant s = d.scalar(sql, v);
    // A sum over no rows is NULL, which gives nullopt rather than zero.
    if (s.isNull() || !s.isValid())
        return std::nullopt;
    return Dialect::toMoney(s);
}

// --- Codes -----------------------------------------------------------------------------------------

QList<ServicioCuentas::CodigoCreado> ServicioCuentas::crearCodigos(const PeticionCodigos &p, ErrorCodigo *error)
{
    if (error)
        *error = ErrorCodigo::Ninguno;
    QList<CodigoCreado> r;
    // Between 1 and 10000 codes may be created per request. A typed login allows exactly one code,
    // since each login is unique.
    if (p.cantidad < 1 || p.cantidad > 10000 || (!p.login.trimmed().isEmpty() && p.cantidad != 1)) {
        if (error)
            *error = ErrorCodigo::Cantidad;
        return r;
    }
    Database &d = db();
    Transaction tx(d);
    if (!insertarCodigos(d, p, r)) {
        if (error)
            *error = ErrorCodigo::Repetido;
        // A login that could not be placed discards every code in the request. The list comes back
        // empty and the uncommitted transaction inserts nothing.
        return {};
    }
    ticketCodigos(d, p, r);
    CambioSesiones cambio(cuentas_.model());
    for (const CodigoCreado &c : r)
        cuentas_.ActualizarSesionCuenta(c.login, c.segundos, true, Money(), &cambio);
    cambio.guardar();
    tx.commit();
    cambio.confirmar();
    return r;
}

bool ServicioCuentas::insertarCodigos(Database &d, const PeticionCodigos &p, QList<CodigoCreado> &r)
{
    // The date is read once, so every code in the batch shares the same start and last-use day.
    const QVariant hoyV = fecha(d, Clock::instance().now().date());
    const std::int64_t segundos = segundosCodigo(p);
    int copias = 0;
    for (const LineaPendiente &l : p.copias)
        if (!l.vacia())
            copias += l.cantidad;

    Query ins = d.query(QStringLiteral(
        "INSERT INTO cuentas (login, pass, dir, email, telf, foto, tarifa, tipo, credito, bonotiempo, bonocopias, "
        "id_level, bonocopias_act, pausarcopias, ultima, alta, desactivada, nomodpass, intropass, bloquear) "
        "VALUES (?, ?, ' ', ' ', ' ', ' ', ' ', '9', 0, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, 1) "
        "ON CONFLICT (login) DO NOTHING RETURNING login"));
    for (int i = 0; i < p.cantidad; ++i) {
        CodigoCreado c;
        // With no password provider the code is created with an empty password. A provided
        // password is stored in upper case.
        c.password = p.password ? p.password().toUpper() : QString();
        c.segundos = segundos;
        c.copias = copias;
        bool hecho = false;
        // A typed login is tried once; a generated one is drawn again when it meets a row.
        for (int intento = 0; !hecho && intento < 50; ++intento) {
            if (!p.login.trimmed().isEmpty()) {
                if (intento > 0)
                    break;
                // A typed login is trimmed, upper-cased and cut to 10 characters. A clash with an
                // existing login ends its attempts at once.
                c.login = p.login.trimmed().toUpper().left(10);
            } else {
                c.login = loginGenerado(nextLoginCounter(d), digitos(p.digitos));
            }
            // The one prepared statement is rebound in full on every attempt. The bind order must
            // follow the VALUES placeholders.
            ins.bind(c.login).bind(c.password).bind(qlonglong(segundos)).bind(copias).bind(p.nivel)
                .bind(int(p.copiasAct)).bind(int(p.pausar)).bind(hoyV).bind(hoyV).bind(int(p.nomodpass))
                .bind(int(p.intropass));
            ins.exec();
            hecho = ins.next();
        }
        if (!hecho)
            return false;
        r << c;
    }
    return true;
}

void ServicioCuentas::ticketCodigos(Database &d, const PeticionCodigos &p, QList<CodigoCreado> &r)
{
    const int tasa = idTax();
    const std::int64_t segundos = segundosCodigo(p);
    // A time line is written when a voucher is chosen and either it gives seconds or a ticket is
    // asked for even without credit.
    const bool conTiempo = p.tiempo && (segundos != 0 || p.ticketSinCredito);
    // Each code's lines: its time voucher, then its copies.
    QList<LineaTicket> lineas;
    Money total;
    // The lines repeat for every code. For example, 3 codes with a time voucher and 2 copy lines
    // give 9 lines, and the total covers all of them.
    for (qsizetype i = 0; i < r.size(); ++i) {
        if (conTiempo) {
            LineaTicket l;
            l.importe = importe(p.ud, p.tiempo->precio);
            l.cant = p.ud;
            l.precio = p.tiempo->precio;
            l.articulo = p.tiempo->descripcion;
            l.codigo = p.tiempo->codigo;
            l.bono = true;
            l.idTax = tasa;
            lineas << l;
            total += l.importe;
        }
        for (const LineaPendiente &x : p.copias) {
            if (x.vacia())
                continue;
            lineas << lineaTicket(x, tasa);
            total += lineas.last().importe;
        }
    }
    // With no lines and no request for a zero ticket, no ticket is issued, and the codes keep an
    // empty ticket number.
    if (lineas.isEmpty() && !p.ticketSinCredito)
        return;
    TicketService t(d, operador_ ? operador_() : QString());
    const TicketEmitido e = t.EmitirTicket(total, 0, QString(), p.contabilizado, lineas, [&](const TicketEmitido &e) {
        for (const CodigoCreado &c : r) {
            if (conTiempo)
                cuentas_.Update_Mov_Ti_Cuenta(c.login, e.numeroTexto(), p.tiempo->descripcion, std::abs(segundos), 0,
                                              segundos > 0 ? segundos : 0, false, p.ud <= 0);
            // The copy movements build up a running balance. For example, lines of 10 and 5 copies
            // record 0→10, then 10→15.
            int antes = 0;
            for (const LineaPendiente &x : p.copias) {
                if (x.vacia())
                    continue;
                const QString texto = x.unidades < 1 ? QStringLiteral(" - ") + QString::number(x.cantidad)
                                                     : QString::number(x.cantidad);
                cuentas_.Update_Mov_Copias_Cuenta(c.login, e.numeroTexto(), x.descripcion, texto, antes,
                                                  antes + x.cantidad, false);
                antes += x.cantidad;
            }
        }
    });
    for (CodigoCreado &c : r) {
        c.idTick = e.idTick;
        c.numTicket = e.numeroTexto();
    }
}

void ServicioCuentas::modificarCodigo(const QString &login, const QString &pass, bool intropass, bool nomodpass,
                                      int nivel, const QDate &ultima, const QDate &alta)
{
    Database &d = db();
    // The password is upper-cased here, as it is when a code is created. An invalid date is stored
    // as NULL through fecha.
    d.exec(QStringLiteral("UPDATE cuentas SET pass = ?, intropass = ?, nomodpass = ?, id_level = ?, ultima = ?, alta = ? "
                          "WHERE login = ?"),
           {pass.toUpper(), int(intropass), int(nomodpass), nivel, fecha(d, ultima), fecha(d, alta), login});
}

// --- Purge -----------------------------------------------------------------------------------------

std::pair<int, int> ServicioCuentas::contarPurga(bool codigos, const PlanPurga &p, const QDate &dia)
{
    Database &d = db();
    QVariantList v;
    if (p.conFecha)
        v << fecha(d, dia);
    // p.condicion is appended to the SQL exactly as given. It binds the day only when conFecha is
    // set, so its placeholders must match. The pair returns the matching rows and the total for
    // the same kind.
    const int n = d.scalar(QStringLiteral("SELECT COUNT(*) FROM cuentas WHERE ") + tipoDe(codigos) + p.condicion, v).toInt();
    return {n, contar(codigos)};
}

ServicioCuentas::Purga ServicioCuentas::purgar(bool codigos, const PlanPurga &p, const QDate &dia)
{
    Purga r;
    if (!p.valido)
        return r;
    Database &d = db();
    QVariantList v;
    if (p.conFecha)
        v << fecha(d, dia);
    Transaction tx(d);
    {
        // The braces end this query before the DELETE runs on the same connection.
        Query q = d.query(QStringLiteral("SELECT login FROM cuentas WHERE ") + tipoDe(codigos) + p.condicion);
        for (const QVariant &x : v)
            q.bind(x);
        q.exec();
        while (q.next()) {
            const QString login = q.value(0).toString();
            if (cuentas_.CuentaEnUso(login))
                r.enUso << login;
        }
    }
    // A purge is all or nothing. If any matched login is in use, the list of those logins is
    // returned, nothing is deleted and the transaction is not committed.
    if (!r.enUso.isEmpty())
        return r;   // rolled back: nothing deleted
    Query del = d.query(QStringLiteral("DELETE FROM cuentas WHERE ") + tipoDe(codigos) + p.condicion);
    for (const QVariant &x : v)
        del.bind(x);
    del.exec();
    r.borrados = del.numRowsAffected();
    tx.commit();
    r.hecho = true;
    return r;
}

QList<TarjetaCuenta> tarjetasDe(const QList<ServicioCuentas::CodigoCreado> &codigos)
{
    QList<TarjetaCuenta> r;
    for (const auto &c : codigos)
        r << TarjetaCuenta{c.login, c.password, FormatoHMS(c.segundos), QString::number(c.copias), QString(), true};
    return r;
}

} // namespace orv
