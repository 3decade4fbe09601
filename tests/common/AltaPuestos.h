#pragma once
// Stations as a venue gets them: each PUESTOS row written by the console's station editor (its
// checks included), and the station's record made from that row by the model's own loader, as
// the console's start makes it. The records are not pinging yet: tests ping by hand, benches
// resume them. Header-only: it needs orv_console, which the test support library does not link.
#include <QString>
#include <QStringList>
#include <functional>
#include "console/admin/Administracion.h"
#include "console/stations/StationModel.h"
#include "shared/db/Database.h"

namespace orvtest {

// What the operator types in the station editor for a new station.
struct DatosPuesto {
    QString clave = {};     // its address, or its host name when the venue knows stations by name;
                            // empty: 10.0.<n / 256>.<n % 256>, or PC<n>
    int nivel = 0;          // NivelSeguridad
    QString grupo = {};     // the group's name, made as the group dialog makes it when missing
    bool usoLibre = false;  // "Uso libre" instead of a metered station
};

// Writes station n's row as the editor's OK does. porHost: the venue's identification mode
// (opciones.Host). A refusal aborts the run: every test after it would prove nothing.
inline void escribirPuesto(orv::Database &db, int n, const DatosPuesto &d, bool porHost)
{
    orv::AdministracionPuestos admin(db, nullptr);
    orv::EdicionPuesto e;
    e.numero = QString::number(n);
    const QString clave = !d.clave.isEmpty() ? d.clave
                          : porHost         ? QStringLiteral("PC%1").arg(n)
                                            : QStringLiteral("10.0.%1.%2").arg(n / 256).arg(n % 256);
    if (porHost)
        e.host = clave;
    else
        e.ip = clave.split(QLatin1Char('.'));
    e.mac = QStringList(6, QString());
    e.libre = d.usoLibre;
    e.nivel = d.nivel;
    if (!d.grupo.isEmpty()) {
        for (const orv::GrupoPuestos &g : admin.Grupos())
            if (g.nombre == d.grupo)
                e.grupoId = g.id;
        if (e.grupoId == 0)
            e.grupoId = admin.CrearGrupo(d.grupo);
    }
    const orv::RechazoPuesto r = admin.GuardarPuesto(e, porHost);
    if (!r.ok())
        qFatal("The station editor refused station %d (%s): %s", n, qPrintable(clave), qPrintable(r.clave));
}

// Station n, its row written by the editor and its record loaded from it, appended to the list.
inline orv::TTareaCliente *altaPuesto(orv::StationModel &model, int n, const DatosPuesto &d = {})
{
    orv::Database *db = model.database();
    if (!db)
        qFatal("Station %d: the station model has no database to write its row to", n);
    escribirPuesto(*db, n, d, model.Host());
    return model.CrearTareaPuesto(n, false);
}

// Stations 1 .. cuantos in one transaction, then every record loaded as the start loads them.
inline void altaPuestos(orv::StationModel &model, int cuantos, const std::function<DatosPuesto(int)> &datos = {})
{
    orv::Database *db = model.database();
    if (!db)
        qFatal("The station model has no database to write its stations to");
    {
        orv::Transaction tx(*db);
        for (int n = 1; n <= cuantos; ++n)
            escribirPuesto(*db, n, datos ? datos(n) : DatosPuesto{}, model.Host());
        tx.commit();
    }
    model.CrearTareasPuestos(false);
}

} // namespace orvtest
