/*
 * Writes account rows and movement rows through a Database fetched again from the provider at
 * every call. Each method goes through db(), which throws DbError when there is no connection. The
 * Update_ setters write a balance outright. The two Cargar methods lock the row inside a
 * transaction, read it and apply the charge relative to the stored value, returning the balances
 * before and after. Each movement writer inserts one movcuentas row whose fecha and hora both take
 * the dialect's now, with tipomov 1 for money, 0 for time and 2 for copies. Random digits come
 * from an injected draw or the system generator.
 */
#include "shared/accounts/Cuentas.h"
#include "shared/money/Formatos.h"
#include <QRandomGenerator>
#include <algorithm>
#include <QSqlRecord>   // before Database.h, which uses it
#include "shared/db/Database.h"

namespace orv {

namespace {

// An invalid date-time becomes a null QVariant, so the column is written as NULL.
QVariant fecha(const Dialect &d, const QDateTime &dt)
{
    return dt.isValid() ? d.dateTimeValue(dt) : QVariant();
}

} // namespace

CuentasStore::CuentasStore(std::function<Database *()> db)
    : db_(std::move(db))
{
}

Database &CuentasStore::db()
{
    // The provider is called on every use, so the connection it returns at that moment is the one
    // used. A missing provider or a null result throws.
    Database *d = db_ ? db_() : nullptr;
    if (!d)
        throw DbError(QStringLiteral("There is no database connection."));
    return *d;
}

// --- Account writers -------------------------------------------------------------------------------

void CuentasStore::Update_Cuenta(const DatosCuenta &c, bool nueva)
{
    // The placeholders and v must stay in the same order. With nueva the three balance columns go
    // between tipo and id_level in both the SQL text and the value list. Flags are written as 0 or
    // 1.
    Database &d = db();
    const Dialect &dl = d.dialect();
    QString sql = QStringLiteral("UPDATE cuentas SET pass = ?, dir = ?, localidad = ?, cp = ?, provincia = ?, dni = ?, "
                                 "email = ?, telf = ?, foto = ?, tarifa = ?, tipo = ?");
    QVariantList v{c.Pass, c.Dir, c.Localidad, c.CP, c.Provincia, c.DNI, c.Email, c.Telf, c.Foto, c.Tarifa, c.Tipo};
    if (nueva) {
        sql += QStringLiteral(", credito = ?, bonocopias = ?, bonotiempo = ?");
        v << Dialect::moneyValue(c.Credito) << c.BonoCopias << c.BonoTiempo;
    }
    sql += QStringLiteral(", id_level = ?, bonocopias_act = ?, bonotiempo_act = ?, bonocredito_act = ?, pausarcopias = ?, "
                          "edad = ?, fecha_nac = ?, ultima = ?, alta = ?, desactivada = ?, nomodpass = ?, intropass = ?, "
                          "bloquear = ?, observaciones = ? WHERE login = ?");
    v << c.ID_Level << int(c.BonoCopias_act) << int(c.BonoTiempo_act) << int(c.BonoCredito_act) << int(c.PausarCopias)
      << c.Edad << fecha(dl, c.Fecha_nac) << fecha(dl, c.Ultima) << fecha(dl, c.Alta) << int(c.Desactivada)
      << int(c.Nomodpass) << int(c.Intropass) << int(c.Bloquear) << c.Observaciones << c.Login;
    d.exec(sql, v);
}

void CuentasStore::Update_TiempoCuenta(const QString &login, std::int64_t segundos)
{
    Database &d = db();
    // now() is spliced into the SQL as an expression, so the timestamp is the database's own,
    // while the values are bound.
    d.exec(QStringLiteral("UPDATE cuentas SET bonotiempo = ?, ultima = %1 WHERE login = ?").arg(d.dialect().now()),
           {qlonglong(segundos), login});
}

void CuentasStore::Update_CopiasCuenta(const QString &login, int copias)
{
    Database &d = db();
    d.exec(QStringLiteral("UPDATE cuentas SET bonocopias = ?, ultima = %1 WHERE login = ?").arg(d.dialect().now()),
           {copias, login});
}

void CuentasStore::Update_CreditoCuenta(const QString &login, Money credito)
{
    Database &d = db();
    d.exec(QStringLiteral("UPDATE cuentas SET credito = ?, ultima = %1 WHERE login = ?").arg(d.dialect().now()),
           {Dialect::moneyValue(credito), login});
}

// For an unknown login existe stays false and nothing is written, yet the transaction still
// commits. Credit is not clamped: before 5 with a charge of 8 gives after -3.
CambioSaldo CuentasStore::CargarCreditoCuenta(const QString &login, Money cargo)
{
    Database &d = db();
    Transaction tx(d);
    CambioSaldo r;
    // The row stays locked until the transaction ends, so the balance read here is the one the
    // relative update below starts from.
    Query q = d.query(QStringLiteral("SELECT credito FROM cuentas WHERE login = ?") + d.dialect().forUpdate());
    q.bind(login).exec();
    if (q.next()) {
        r.existe = true;
        r.antes = Dialect::toMoney(q.value(0));
        r.despues = r.antes - cargo;
        d.exec(QStringLiteral("UPDATE cuentas SET credito = COALESCE(credito, 0) - ?, ultima = %1 WHERE login = ?")
                   .arg(d.dialect().now()),
               {Dialect::moneyValue(cargo), login});
    }
    tx.commit();
    return r;
}

CambioTiempo CuentasStore::CargarTiempoCuenta(const QString &login, std::int64_t segundos)
{
    Database &d = db();
    Transaction tx(d);
    CambioTiempo r;
    Query q = d.query(QStringLiteral("SELECT bonotiempo FROM cuentas WHERE login = ?") + d.dialect().forUpdate());
    q.bind(login).exec();
    if (q.next()) {
        r.existe = true;
        r.antes = q.value(0).toLongLong();
        // A time balance never goes below nothing.
        const std::int64_t cargo = std::clamp<std::int64_t>(segundos, 0, std::max<std::int64_t>(r.antes, 0));
        r.despues = r.antes - cargo;
        d.exec(QStringLiteral("UPDATE cuentas SET bonotiempo = COALESCE(bonotiempo, 0) - ?, ultima = %1 WHERE login = ?")
                   .arg(d.dialect().now()),
               {qlonglong(cargo), login});
    }
    tx.commit();
    return r;
}

// --- Movements -------------------------------------------------------------------------------------

void CuentasStore::Update_Mov_Cuenta(const QString &login, const QString &ticket, const QString &concepto,
                                     Money antes, Money cambio, Money despues, bool contabilizado)
{
    Database &d = db();
    // The %1 appears twice, so fecha and hora both take the same now expression.
    d.exec(QStringLiteral("INSERT INTO movcuentas (cuenta, tipomov, fecha, hora, ticket, concepto, saldo_ant, saldo_mov, "
                          "saldo_fin, conta) VALUES (?, 1, %1, %1, ?, ?, ?, ?, ?, ?)").arg(d.dialect().now()),
           {login, ticket, concepto, Dialect::moneyValue(antes), Dialect::moneyValue(cambio),
            Dialect::moneyValue(despues), contabilizado ? 1 : 0});
}

void CuentasStore::Update_Mov_Ti_Cuenta(const QString &login, const QString &ticket, const QString &concepto,
                                        std::int64_t segundosMovidos, std::int64_t antes, std::int64_t despues,
                                        bool contabilizado, bool cargo)
{
    Database &d = db();
    // Example: -90 with cargo set gives magnitude 90 in saldoti_mov_bono and "-" followed by
    // FormatoHMS(90) in saldoti_mov. A credit writes 0 and the unsigned text.
    const std::int64_t magnitud = segundosMovidos < 0 ? -segundosMovidos : segundosMovidos;
    const QString texto = (cargo ? QStringLiteral("-") : QString()) + FormatoHMS(magnitud);
    d.exec(QStringLiteral("INSERT INTO movcuentas (cuenta, tipomov, fecha, hora, ticket, concepto, saldoti_ant_bono, "
                          "saldoti_mov_bono, saldoti_fin_bono, saldoti_mov, conta) "
                          "VALUES (?, 0, %1, %1, ?, ?, ?, ?, ?, ?, ?)").arg(d.dialect().now()),
           {login, ticket, concepto, qlonglong(antes), cargo ? qlonglong(magnitud) : 0LL, qlonglong(despues), texto,
            contabilizado ? 1 : 0});
}

void CuentasStore::Update_Mov_Copias_Cuenta(const QString &login, const QString &ticket, const QString &concepto,
                                            const QString &textoCambio, int antes, int despues, bool contabilizado)
{
    Database &d = db();
    // Page counts go into the saldoti_ant_bono and saldoti_fin_bono columns. The change text is
    // written exactly as given, and saldoti_mov_bono is left out.
    d.exec(QStringLiteral("INSERT INTO movcuentas (cuenta, tipomov, fecha, hora, ticket, concepto, saldoti_ant_bono, "
                          "saldoti_fin_bono, saldoti_mov, conta) VALUES (?, 2, %1, %1, ?, ?, ?, ?, ?, ?)")
               .arg(d.dialect().now()),
           {login, ticket, concepto, antes, despues, textoCambio, contabilizado ? 1 : 0});
}

// --- Random digits ---------------------------------------------------------------------------------

QString CuentasStore::GenerarNumeroAleatorio(int n)
{
    // The system's generator is seeded once by the system: never again from the clock, so two
    // numbers drawn in the same millisecond are independent.
    auto sorteo = [this](quint32 limite) -> quint32 {
        // An injected draw is reduced modulo the bound, so a test value of 1234 with bound 1000
        // becomes 234.
        return sorteo_ ? sorteo_(limite) % limite : QRandomGenerator::system()->bounded(limite);
    };
    QString s;
    if (n == 4) {
        s = QString::number(sorteo(1000));
    } else if (n == 6) {
        s = QString::number(sorteo(1000));
        // Only the whole string is padded. Draws of 123 and 4 give "1234", which is padded to
        // "001234", so the parts are not fixed-width.
        s += QString::number(sorteo(100));
    } else if (n == 8) {
        s = QString::number(sorteo(1000));
        s += QString::number(sorteo(100));
        s += QString::number(sorteo(100));
    } else {
        // A negative n gives an empty string.
        return QString(qMax(n, 0), QLatin1Char('0'));
    }
    return s.rightJustified(n, QLatin1Char('0'));
}

// --- Password change -------------------------------------------------------------------------------

QString CuentasStore::CambiarPasswordCuenta(const QString &login, const QString &nueva)
{
    const QString cero = QStringLiteral("0");
    if (login.isEmpty())
        return cero;
    Database &d = db();
    Query q = d.query(QStringLiteral("SELECT nomodpass, tipo FROM cuentas WHERE login = ?"));
    q.bind(login).exec();
    if (!q.next())
        return cero;
    const bool nomodpass = q.value(0).toInt() != 0;
    const QString tipo = q.value(1).toString().trimmed();
    // A second row means the login matched more than one account, and nothing is changed.
    if (q.next())
        return cero;
    // An account that may not change its password may not choose one either.
    if (nomodpass)
        return cero;
    // The editor hook is consulted only when one is set, and a tipo of "9" skips it.
    if (tipo != u"9" && editorMuestra_ && editorMuestra_(login))
        return cero;
    // Setting a password also clears intropass.
    d.exec(QStringLiteral("UPDATE cuentas SET pass = ?, intropass = 0 WHERE login = ?"), {nueva.left(10), login});
    return QStringLiteral("1");
}

} // namespace orv
