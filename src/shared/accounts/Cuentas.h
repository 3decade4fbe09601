#pragma once
// The account store: the one place through which a program changes an account (a cuentas row)
// and records its credit movements (movcuentas rows), generates random digits for new logins and
// passwords, and changes a password on a station's request. The console's logins in session and
// its pushes into running sessions are the console's own (console/sessions/Cuentas.h).
//
// Logins compare without regard to letter case everywhere (the database's collation, and here).
// Balances charged at a session's end are changed relative to the row's current value, so a
// top-up made meanwhile by another program is never overwritten.
//
// Widget-free; database errors throw DbError.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>
#include "shared/money/Money.h"

namespace orv {

class Database;

// The columns Update_Cuenta writes.
struct DatosCuenta {
    QString Login, Pass, Dir, Localidad, CP, Provincia, Telf, DNI, Email, Foto, Tarifa, Tipo;
    Money Credito;
    int BonoTiempo = 0;      // seconds
    int BonoCopias = 0;      // pages
    int ID_Level = 0;
    QDateTime Fecha_nac, Ultima, Alta;   // invalid: NULL
    int Edad = 0;
    bool BonoCopias_act = false, PausarCopias = false, BonoTiempo_act = false, BonoCredito_act = false;
    bool Desactivada = false, Nomodpass = false, Intropass = false, Bloquear = false;
    QString Observaciones;
};

// A balance changed in the database: the values before and after.
struct CambioSaldo {
    bool existe = false;     // the account row was found
    Money antes, despues;
};
struct CambioTiempo {
    bool existe = false;
    std::int64_t antes = 0, despues = 0;
};

class CuentasStore {
public:
    // db: the program's connection, asked for at each use.
    explicit CuentasStore(std::function<Database *()> db);
    virtual ~CuentasStore() = default;

    // --- Account writers ---------------------------------------------------------------------------
    // The whole row of an existing account; with nueva clear the three credits are left as they are.
    void Update_Cuenta(const DatosCuenta &c, bool nueva);
    // One balance set to a value, and ULTIMA = now.
    void Update_TiempoCuenta(const QString &login, std::int64_t segundos);
    void Update_CopiasCuenta(const QString &login, int copias);
    void Update_CreditoCuenta(const QString &login, Money credito);
    // One balance changed by an amount relative to its current value, ULTIMA = now; gives the
    // values before and after. A time balance does not go below 0.
    CambioSaldo CargarCreditoCuenta(const QString &login, Money cargo);
    CambioTiempo CargarTiempoCuenta(const QString &login, std::int64_t segundos);

    // --- Movement writers (one movcuentas row each, stamped with the server's now) -----------------
    void Update_Mov_Cuenta(const QString &login, const QString &ticket, const QString &concepto, Money antes,
                           Money cambio, Money despues, bool contabilizado);
    // segundosMovidos is a magnitude; a charge writes it with a leading "-" in SALDOTI_MOV, a credit
    // writes SALDOTI_MOV_BONO 0 and the time without sign.
    void Update_Mov_Ti_Cuenta(const QString &login, const QString &ticket, const QString &concepto,
                              std::int64_t segundosMovidos, std::int64_t antes, std::int64_t despues,
                              bool contabilizado, bool cargo);
    void Update_Mov_Copias_Cuenta(const QString &login, const QString &ticket, const QString &concepto,
                                  const QString &textoCambio, int antes, int despues, bool contabilizado);

    // --- Random digits -----------------------------------------------------------------------------
    // n = 4: one number of 0..999; n = 6: 0..999 then 0..99; n = 8: 0..999 then two of 0..99; each
    // in decimal without padding, the whole padded on the left with "0" to n characters. Any other
    // n gives n zeros. The numbers come from one generator seeded once from the system's source
    // (QRandomGenerator::system), so accounts made together never get the same digits by seed.
    QString GenerarNumeroAleatorio(int n);
    // Tests give the draws: f(bound) returns a number in [0, bound).
    void setSorteo(std::function<quint32(quint32 limite)> f) { sorteo_ = std::move(f); }

    // --- Password change from a station ("SETPASS") ------------------------------------------------
    // "1" when changed, "0" otherwise: unknown login or one found more than once, an account that
    // may not change its password (unless it must still choose its first one), an account (not a
    // prepaid code) open in the account editor. The new password is cut to 10 characters.
    QString CambiarPasswordCuenta(const QString &login, const QString &nueva);
    // Whether the account editor shows that login now (set by the editor; default: never).
    void setEditorMuestra(std::function<bool(const QString &login)> f) { editorMuestra_ = std::move(f); }

protected:
    Database &db();

private:
    std::function<Database *()> db_;
    std::function<quint32(quint32)> sorteo_;
    std::function<bool(const QString &)> editorMuestra_;
};

} // namespace orv
