#pragma once
// The quick accounts of the keypad's open action, in the keypad's two steps: first the logins and
// passwords are generated and shown (the login counter advances, as for every generated login);
// then, at the Enter the prompt asks for, the accounts are written with the initial credits the
// options name, their ticket and credit movements, all in one transaction: a failure (or leaving
// before that Enter) leaves no account, ticket or movement behind.
//
// Widget-free; database errors throw DbError.
#include "console/keypad/TecladoLogica.h"
#include "shared/options/Options.h"

namespace orv {

class CuentasConsola;
class Database;

struct EntornoCuentasRapidas {
    int idTaxGeneral = -1;         // 0: no ticket (and no movements)
    QString operador;              // on the ticket
    QString tarifa1;               // the name written for the time bands (money kind without a tariff)
    QStringList nombresTarifas;    // ListaTarifas' names in cache order (op2_5 picks one)
};

// The logins and passwords of n accounts (n kept within 1..10); a login an account already holds
// is skipped. Nothing but the login counter is written.
CuentasRapidasHechas GenerarCuentasRapidas(Database &db, CuentasConsola &cuentas, const Opciones &o, int n);
// Writes the generated accounts, their ticket and movements; the display of the amount due.
CuentasRapidasHechas CrearCuentasRapidas(Database &db, CuentasConsola &cuentas, const Opciones &o,
                                         const CuentasRapidasHechas &generadas, const EntornoCuentasRapidas &env);

} // namespace orv
