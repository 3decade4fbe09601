#pragma once
// The quick accounts of the keypad's open action: n new accounts with generated logins and
// passwords and the initial credits the options name, their ticket and credit movements. All of
// it is written in one transaction: a failure leaves no account, ticket or movement behind.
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
    QString tarifa1;               // the main window's translated "tarifa1" (money kind without a tariff)
    QStringList nombresTarifas;    // ListaTarifas' names in cache order (op2_5 picks one)
};

// n is kept within 1..10.
CuentasRapidasHechas CrearCuentasRapidas(Database &db, CuentasConsola &cuentas, const Opciones &o, int n,
                                         const EntornoCuentasRapidas &env);

} // namespace orv
