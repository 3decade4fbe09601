#pragma once
// Station records for the console's unit tests: a fake clock, its tariff cache and the station
// model over them and a seeded SQLite venue (so a session's close is the console's own
// transaction), with the recorder plugged in for every piece, optionally with the grid (its
// stations written by the station editor and loaded from their rows), and the tariffs the cases
// load. Header-only: it needs orv_console, which the test support library does
// not link.
#include <QList>
#include <QString>
#include "console/grid/RejillaPuestos.h"
#include "common/AltaPuestos.h"
#include "common/StationModelRecorder.h"
#include "common/TestDb.h"
#include "console/stations/StationModel.h"
#include "shared/tariffs/Tarifas.h"
#include "common/FakeClock.h"

namespace orvtest {

// A tariff at a fixed price per hour with a minimum charge (raw money units).
inline orv::Ttarifas fija(const QString &nombre, qint64 hora, qint64 minimo)
{
    orv::Ttarifas t;
    t.Nombre = nombre;
    t.Tipo = orv::Ttarifas::Fija;
    t.CosHora = orv::Money::fromRaw(hora);
    t.CosMin = orv::Money::fromRaw(minimo);
    return t;
}

// A tariff priced by intervals of the session.
inline orv::Ttarifas variable(const QString &nombre, QList<orv::IntervaloTarifa> intervalos)
{
    orv::Ttarifas t;
    t.Nombre = nombre;
    t.Tipo = orv::Ttarifas::Variable;
    t.Intervalos = std::move(intervalos);
    return t;
}

struct StationVenue {
    TestDb base{orv::DbEngine::SQLite, TestDb::Seeded};
    orv::FakeClock clock;
    orv::TarifasCache tarifas{nullptr, &clock};
    StationModelRecorder rec;
    orv::StationModel model{[this] { return &base.db(); }, tarifas, &clock};
    StationVenue()
    {
        rec.conectar(model);
        model.CrearLista();
    }
};

// The same with the station grid over the model.
struct GridVenue : StationVenue {
    orv::RejillaPuestos rejilla{model};
    orv::TTareaCliente *puesto(int n, orv::StationState estado = orv::StationState::Libre, const QString &grupo = {})
    {
        orv::TTareaCliente *t = altaPuesto(model, n, {.grupo = grupo});
        t->Estado = estado;
        t->Oido = true;   // its client has spoken: online unless a send fails
        return t;
    }
};

} // namespace orvtest
