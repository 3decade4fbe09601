#pragma once
// Load mode: many simulated stations from one process, each timing the console's lines and, when
// asked, logging in now and then and timing the answer.
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QTextStream>
#include <memory>
#include <vector>
#include "SimStation.h"

namespace orv::sim {

struct ParametrosCarga {
    QString host = QStringLiteral("127.0.0.1");
    quint16 puerto = 2229;
    int estaciones = 10;
    int segundos = 10;
    int intervaloMs = 1000;          // the console's ping interval the lines are measured against
    QString prefijoIp = QStringLiteral("10.200");   // station i (from 1) is prefix.(i/256).(i%256)
    QString prefijoNombre = QStringLiteral("SIM");
    int loginCadaSeg = 0;            // 0: no logins
    // Each station connects from its own loopback address (127.0.0.0/8 is local on Linux), as
    // stations of a venue each have theirs: a console's per-address limit then sees one each.
    bool origenPropio = true;
    QString login = QStringLiteral("SIMNOBODY");
    QString password = QStringLiteral("x");
    // Station i logs in as login + i (its own account) rather than all as one login.
    bool cuentaPorEstacion = false;
    // Seconds after a login is answered with a session, the station logs out (0: it stays).
    int logoutTrasSeg = 0;
};

// The station key of station i (from 1) under these parameters.
QString ipEstacion(const ParametrosCarga &p, int i);
// The local address station i (from 1) connects from: 127.(1 + i/65536).(i/256%256).(i%256)
// with its own address, else empty.
QString origenEstacion(const ParametrosCarga &p, int i);

struct InformeCarga {
    int estaciones = 0;
    int conectadas = 0;
    qint64 lineas = 0;
    qint64 tardias = 0;              // gaps between two lines above 1.5 intervals
    qint64 perdidas = 0;             // lines expected in the window and not received
    int estacionesConFallos = 0;     // stations with a late or missing line
    qint64 huecoMaxMs = 0;
    double huecoP99Ms = 0;
    int logins = 0;
    int respuestasLogin = 0;
    int sesiones = 0;                // logins answered with a session
    int logouts = 0;
    double loginP50Ms = 0, loginP99Ms = 0, loginMaxMs = 0;
    struct Fallo {
        QString estacion;            // its IP
        qint64 lineas = 0, tardias = 0, perdidas = 0;
    };
    QList<Fallo> fallos;             // every station with a late or missing line
    // When the late lines came, by second of the local clock ("HH:mm:ss"): stations that all
    // wait at once point at the console, or the machine, rather than at one station.
    QMap<QString, int> tardiasPorSegundo;
    void escribir(QTextStream &out) const;
};

double percentil(std::vector<double> v, double p);

class SimCarga : public QObject {
    Q_OBJECT
public:
    explicit SimCarga(ParametrosCarga p, QObject *parent = nullptr);
    // Connects every station, runs the given seconds (after all connected or 5 s), then reports.
    void iniciar();
    InformeCarga informe() const;
signals:
    void terminado();

private:
    struct Estacion {
        std::unique_ptr<SimStation> sim;
        qint64 inicioVentana = -1;       // first line inside the window
        qint64 loginEnviado = -1;
        std::vector<qint64> llegadas;    // lines received inside the window
        std::vector<double> latencias;
        int logins = 0;
        int sesiones = 0;
        int logouts = 0;
    };
    void empezarVentana();
    void acabar();
    ParametrosCarga p_;
    std::vector<Estacion> estaciones_;
    qint64 inicio_ = -1, fin_ = -1;      // window, in each station's clock (all started together)
    qint64 epoca_ = 0;                   // ms since the epoch when that clock read 0
    bool acabado_ = false;
};

} // namespace orv::sim
