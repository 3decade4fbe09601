#pragma once
// Puts the keypad window behind the station actions of the grid: each action opens it with the
// stations it collected, the options read at that moment and the operations of the console.
#include "console/keypad/TecladoLogica.h"
#include <functional>

class QWidget;

namespace orv {

class AccionesPuestos;
class GridConsole;
class PuestosSubsystems;
class Translator;

struct EntornoTeclado {
    const Translator *lenguaje = nullptr;           // the main window's language
    std::function<QString()> operador;              // the operator logged in (rights)
    std::function<Database *()> database;
    // Pieces other work brings; left empty they do nothing visible (no change dialog, no cards
    // printed). generarCuentas / crearCuentas left empty use GenerarCuentasRapidas and
    // CrearCuentasRapidas.
    std::function<void(const CobroTeclado &)> cambio;
    std::function<CuentasRapidasHechas(int)> generarCuentas;
    std::function<CuentasRapidasHechas(const CuentasRapidasHechas &)> crearCuentas;
    std::function<void(const CuentasRapidasHechas &)> imprimirTarjetas;
    // Quick accounts were written (the accounts list and its count show them at once).
    std::function<void()> cuentasCreadas;
};

// The options the keypad reads (defaults when the row cannot be read).
OpcionesTeclado LeerOpcionesTeclado(Database *db);

// The services of a keypad opened from the grid.
TecladoServicios ServiciosTeclado(AccionesPuestos &a, PuestosSubsystems &subs, const EntornoTeclado &env, QWidget *parent);

void InstalarTeclado(GridConsole &grid, PuestosSubsystems &subs, EntornoTeclado env, QWidget *parent);

} // namespace orv
