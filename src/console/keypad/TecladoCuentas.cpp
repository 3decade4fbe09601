/*
 * Makes quick accounts in two calls. GenerarCuentasRapidas draws logins and passwords, flags
 * whether any initial credit is configured, and writes no account. CrearCuentasRapidas then writes
 * those accounts inside one transaction with the configured time, money and copy credits. When the
 * credits have a price and a general tax is set, it also issues one ticket, whose callback records
 * every account's credit movements. Both calls read the credits through leerCredito.
 */
#include "console/keypad/TecladoCuentas.h"
#include "console/sessions/Cuentas.h"
#include "shared/tickets/TicketService.h"
#include "shared/db/Database.h"
#include "shared/db/MensajesBD.h"
#include "platform/Clock.h"
#include <algorithm>
#include <stdexcept>

namespace orv {

namespace {

// One initial credit read from its price table. hay stays false when the code is empty or not
// found.
struct Credito {
    bool hay = false;
    QString codigo, descripcion;
    Money precio;
    int cantidad = 0;   // minutes or copies
};

// The extra column is optional. For example, ("bonos", "tiempo_bono", code) selects descripcion,
// precio and tiempo_bono. With an empty column only two values come back, and cantidad stays 0.
Credito leerCredito(Database &db, const QString &tabla, const QString &columna, const QString &codigo)
{
    Credito c;
    const QString cod = codigo.trimmed();
    // An empty code returns no credit without running any query.
    if (cod.isEmpty())
        return c;
    Query q = db.query(QStringLiteral("SELECT descripcion, precio%1 FROM %2 WHERE codigo = ?")
                           .arg(columna.isEmpty() ? QString() : QStringLiteral(", ") + columna, tabla));
    q.bind(cod).exec();
    if (!q.next())
        return c;
    c.hay = true;
    c.codigo = cod;
    c.descripcion = q.value(0).toString();
    c.precio = Dialect::toMoney(q.value(1));
    if (!columna.isEmpty())
        c.cantidad = q.value(2).toInt();
    return c;
}

} // namespace

CuentasRapidasHechas GenerarCuentasRapidas(Database &db, CuentasConsola &cuentas, const Opciones &o, int n)
{
    // The count is kept between 1 and 10: 0 becomes 1, and 25 becomes 10.
    n = std::clamp(n, 1, 10);
    CuentasRapidasHechas r;
    for (int i = 0; i < n; ++i) {
        QString login;
        // A login some account holds already (made by hand, or by another console) is passed over.
        for (int intento = 0; intento < 1000; ++intento) {
            const int contador = nextLoginCounter(db);
            // The login is the counter plus one followed by cmb_1_val random digits, cut to 10
            // characters. For example, counter 41 gives "42" plus the digits. It must also differ,
            // ignoring case, from logins drawn earlier in this batch. There are up to 1000 tries.
            login = (QString::number(contador + 1) + cuentas.GenerarNumeroAleatorio(o.cmb_1_val)).left(10);
            if (!r.logins.contains(login, Qt::CaseInsensitive)
                && db.scalar(QStringLiteral("SELECT COUNT(*) FROM cuentas WHERE login = ?"), {login}).toInt() == 0)
                break;
        }
        QString pass;
        bool introPass = false;
        // With op2_2 equal to 1, the password is four of eight random digits, starting at position
        // 3. With 2, it is the configured initial password, trimmed.
        if (o.op2_2 == 1)
            pass = cuentas.GenerarNumeroAleatorio(8).mid(3, 4);
        else if (o.op2_2 == 2)
            pass = o.pass_ini.trimmed();
        else
            introPass = true;   // the customer chooses it at the first login
        r.logins << login;
        r.passwords << pass;
        r.introPass << introPass;
    }
    // No initial credit makes free accounts (kind 3): the operator is told before they are written.
    r.sinCredito = !(o.ini_time_act && leerCredito(db, QStringLiteral("bonos"), QStringLiteral("tiempo_bono"), o.ini_time).hay)
                   && !(o.ini_met_act && leerCredito(db, QStringLiteral("recargas"), QString(), o.ini_met).hay)
                   && !(o.ini_copias_act
                        && leerCredito(db, QStringLiteral("copias"), QStringLiteral("num_copias"), o.ini_copias).hay);
    return r;
}

// Rechecks each login, inserts it and fills it through Update_Cuenta. Any exception leaves before
// the commit at the end.
CuentasRapidasHechas CrearCuentasRapidas(Database &db, CuentasConsola &cuentas, const Opciones &o,
                                         const CuentasRapidasHechas &generadas, const EntornoCuentasRapidas &env)
{
    CuentasRapidasHechas r;
    const int n = int(generadas.logins.size());
    Transaction tx(db);

    // The initial credits are the same for every account.
    const Credito tiempo = o.ini_time_act ? leerCredito(db, QStringLiteral("bonos"), QStringLiteral("tiempo_bono"), o.ini_time)
                                          : Credito();
    const Credito dinero = o.ini_met_act ? leerCredito(db, QStringLiteral("recargas"), QString(), o.ini_met) : Credito();
    const Credito copias = o.ini_copias_act
                               ? leerCredito(db, QStringLiteral("copias"), QStringLiteral("num_copias"), o.ini_copias)
                               : Credito();
    // The price per account is the sum of the credits found; a credit not found adds a default
    // Money.
    const Money precio = tiempo.precio + dinero.precio + copias.precio;
    QStringList conceptos;
    for (const Credito *c : {&tiempo, &dinero, &copias})
        if (c->hay)
            conceptos << c->descripcion;
    const QString concepto = conceptos.join(QLatin1Char(','));

    // The kind follows the active flags, not whether the credit was found. It is 2 with time
    // credit. With money credit it is 1 when op2_5 is 0, using tarifa1, and otherwise 0, using
    // tariff name op2_5 - 1. With neither it is 3.
    QString tipo = QStringLiteral("3"), tarifa;
    if (o.ini_time_act) {
        tipo = QStringLiteral("2");
    } else if (o.ini_met_act) {
        if (o.op2_5 == 0) {
            tipo = QStringLiteral("1");
            tarifa = env.tarifa1;
        } else {
            tipo = QStringLiteral("0");
            tarifa = env.nombresTarifas.value(o.op2_5 - 1);
        }
    }

    for (int i = 0; i < n; ++i) {
        const QString login = generadas.logins.at(i);
        const QString pass = generadas.passwords.value(i);
        const bool introPass = generadas.introPass.value(i);
        // Taken since it was shown (by hand, or by another console): nothing of these is written.
        if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM cuentas WHERE login = ?"), {login}).toInt() != 0)
            throw std::runtime_error(textoBD(QStringLiteral("LoginYaExiste"),
                                             QStringLiteral("El login {1} ya pertenece a una cuenta: no se ha creado "
                                                            "ninguna cuenta."))
                                         .replace(QLatin1String("{1}"), login)
                                         .toStdString());
        // The row starts with only its login; Update_Cuenta(d, true) then fills it in.
        db.exec(QStringLiteral("INSERT INTO cuentas (login) VALUES (?)"), {login});
        DatosCuenta d;
        d.Login = login;
        d.Pass = pass;
        d.Tarifa = tarifa;
        d.Tipo = tipo;
        d.Credito = dinero.precio;
        // Bono minutes are stored as seconds: 60 becomes 3600.
        d.BonoTiempo = tiempo.cantidad * 60;
        d.BonoCopias = copias.cantidad;
        d.ID_Level = o.ini_level;
        // All three dates are today at midnight.
        const QDateTime hoy(Clock::instance().now().date(), QTime(0, 0));
        d.Fecha_nac = d.Ultima = d.Alta = hoy;
        d.BonoCopias_act = o.ini_copias_act;
        d.PausarCopias = o.ini_pausar_imp;
        d.BonoTiempo_act = o.ini_time_act;
        d.BonoCredito_act = o.ini_met_act;
        d.Nomodpass = o.op2_6;
        d.Intropass = introPass;
        d.Bloquear = o.op2_4;
        cuentas.Update_Cuenta(d, true);
        r.logins << login;
        r.passwords << pass;
        r.introPass << introPass;
    }

    // For example, 3 accounts at 5.00 make a total of 15.00, shown as three rows of 5.00 each.
    const Money total = precio * n;
    r.vista.total = total;
    r.vista.numero = QStringLiteral("  ");
    if (precio > Money()) {
        for (int i = 0; i < n; ++i)
            r.vista.filas << VistaTicket::Fila{concepto, 1, precio};
        // A ticket is issued only when a general tax is set. It has one line per credit per
        // account, each at that credit's price, and marked as bono.
        if (env.idTaxGeneral != 0) {
            QList<LineaTicket> lineas;
            for (int i = 0; i < n; ++i)
                for (const Credito *c : {&tiempo, &dinero, &copias})
                    if (c->hay) {
                        LineaTicket l;
                        l.idArt = 0;
                        l.importe = l.precio = c->precio;
                        l.articulo = c->descripcion;
                        l.codigo = c->codigo;
                        l.bono = true;
                        l.idTax = env.idTaxGeneral;
                        lineas << l;
                    }
            TicketService s(db, env.operador);
            // The callback gets the issued ticket. Its number becomes the reference of every
            // account's movements for each credit found.
            const TicketEmitido e = s.EmitirTicket(total, 0, QString(), true, lineas, [&](const TicketEmitido &e) {
                const QString num = e.numeroTexto();
                // Each credit starts from nothing: the movement's previous balance is 0.
                for (const QString &login : r.logins) {
                    if (tiempo.hay)
                        cuentas.Update_Mov_Ti_Cuenta(login, num, tiempo.descripcion, tiempo.cantidad * 60, 0,
                                                     tiempo.cantidad * 60, false, false);
                    if (dinero.hay)
                        cuentas.Update_Mov_Cuenta(login, num, dinero.descripcion, Money(), dinero.precio, dinero.precio,
                                                  false);
                    if (copias.hay)
                        cuentas.Update_Mov_Copias_Cuenta(login, num, copias.descripcion, QString::number(copias.cantidad),
                                                         0, copias.cantidad, false);
                }
            });
            r.vista.conTicket = true;
            r.vista.numero = e.numeroTexto();
            r.vista.idTick = e.idTick;
        }
    }
    // Reached only when every account, and the ticket if any, is written.
    tx.commit();
    return r;
}

} // namespace orv
