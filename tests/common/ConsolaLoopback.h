#pragma once
// Header-only (the support library does not link the console): the console's station subsystems
// with one tariff, the station protocol installed and a loopback server the stations connect to,
// and the helpers tests use to talk through it.
#include "common/AltaPuestos.h"
#include "common/StationClient.h"
#include "common/TestDb.h"
#include "console/app/PuestosSubsystems.h"
#include "console/sessions/SesionTickets.h"
#include "console/stations/StationModel.h"
#include "console/protocol/StationProtocol.h"
#include "console/app/StationProtocolConsole.h"
#include "shared/tariffs/Tarifas.h"
#include "common/FakeClock.h"
#include "console/protocol/ServidorPuestos.h"
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace orvtest {

// The station protocol with limits of a test's own: a test cannot wait the venue's half minute for
// an idle connection to be closed, nor open the hundreds of connections it takes from one address.
struct ProtocoloLimitado : orv::StationProtocol {
    ProtocoloLimitado(orv::StationModel &model, QObject *parent, const orv::LimitesProtocolo &limites)
        : StationProtocol(model, parent)
    {
        limites_ = limites;
    }
};

struct ConsolaLoopback {
    orv::FakeClock clock{QDateTime(QDate(2026, 1, 5), QTime(10, 0))};
    QTemporaryDir logs;
    TestDb &base;
    orv::PuestosSubsystems subs;
    QObject ventana;
    orv::StationProtocol *proto = nullptr;
    orv::ServidorPuestos server;

    ConsolaLoopback(TestDb &b, const orv::Ttarifas &tarifa, const orv::LimitesProtocolo &limites = {})
        : base(b), subs([this] { return &base.db(); }, &clock, logs.path())
    {
        subs.tarifas().CargarTarifa(tarifa);
        subs.createStationLists();
        subs.setOperador([] { return QStringLiteral("ADMIN"); });
        subs.sesionTickets().setIdTaxGeneral([] { return 1; });
        proto = orv::InstalarProtocolo(subs, new ProtocoloLimitado(subs.puestos(), &ventana, limites));
        QObject::connect(&server, &orv::ServidorPuestos::conexionNueva,
                         [this](orv::ConexionPuesto *c) { subs.clientConnected(c); });
        server.listen(QHostAddress::LocalHost, 0);
    }
    orv::Database &db() { return base.db(); }
    orv::StationModel &model() { return subs.puestos(); }
    // Station n keyed 10.0.0.n.
    orv::TTareaCliente *puesto(int n) { return altaPuesto(model(), n); }
    std::unique_ptr<StationClient> cliente(int n)
    {
        auto c = std::make_unique<StationClient>(QStringLiteral("PC%1").arg(n), QStringLiteral("10.0.0.%1").arg(n),
                                                 server.serverPort());
        if (!c->conectado())
            qWarning("client did not connect");
        return c;
    }
    // Sends a line and waits until the console has taken it.
    bool dice(StationClient &c, const QString &linea)
    {
        const qint64 antes = proto->mensajesProcesados();
        c.dice(linea);
        return QTest::qWaitFor([&] { return proto->mensajesProcesados() > antes; }, 3000);
    }
    // The station's next line, as its client gets it.
    QString ping(orv::TTareaCliente *t, StationClient &c)
    {
        const auto antes = c.lineas().size();
        t->Ping();
        if (!QTest::qWaitFor([&] { return c.lineas().size() > antes; }, 3000))
            return QStringLiteral("<nothing>");
        return c.lineas().last();
    }
};

} // namespace orvtest
