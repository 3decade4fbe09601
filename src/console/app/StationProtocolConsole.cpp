#include "console/app/StationProtocolConsole.h"
#include "console/app/PuestosSubsystems.h"
#include "console/protocol/StationProtocol.h"
#include "platform/Clock.h"
#include "shared/db/Database.h"
#include <memory>

namespace orv {

StationProtocol *InstalarProtocolo(PuestosSubsystems &puestos, StationProtocol *proto)
{
    StationModel &model = puestos.puestos();

    // The options row as read at most a minute ago; a failed read keeps the last values.
    struct Cache {
        OpcionesProtocolo opciones;
        std::int64_t leido = -1;
    };
    auto cache = std::make_shared<Cache>();
    proto->setLectorOpciones([cache, &model] {
        const std::int64_t ahora = model.clock().monotonicMs();
        if (cache->leido < 0 || ahora - cache->leido >= 60000) {
            cache->leido = ahora;
            try {
                if (Database *db = model.database())
                    cache->opciones = LeerOpcionesProtocolo(*db);
            } catch (const DbError &) {
            }
        }
        return cache->opciones;
    });

    // Logins in use and password changes go through the account store.
    CuentasConsola &cuentas = puestos.cuentas();
    proto->setCuentaEnUso([&cuentas](const QString &login) { return cuentas.CuentaEnUso(login); });
    proto->setCambiarPassword([&cuentas](const QString &login, const QString &nueva) {
        return cuentas.CambiarPasswordCuenta(login, nueva);
    });

    // Database errors of station lines are notices: the handler of a line never waits for the operator.
    AvisosConsola &avisos = puestos.avisos();
    QObject::connect(proto, &StationProtocol::errorBaseDatos, &avisos,
                     [&avisos, &puestos](const QString &texto) {
                         avisos.avisar(AvisosConsola::Puestos, texto);
                         puestos.sospecharConexion();
                     });
    proto->setTextoAviso([&avisos](TextoAviso t) { return avisos.texto(t); });
    QObject::connect(proto, &StationProtocol::aviso, &avisos,
                     [&avisos](const QString &texto) { avisos.avisar(AvisosConsola::Puestos, texto); });
    // A flood of connections must not run the console out of descriptors before the limits act.
    ElevarLimiteDescriptores();

    model.setLink(proto);
    puestos.stationClients = [proto](ConexionPuesto *c) { proto->aceptar(c); };
    QObject::connect(proto, &QObject::destroyed, [&model, &puestos] {
        model.setLink(nullptr);
        puestos.stationClients = nullptr;
    });
    return proto;
}

} // namespace orv
