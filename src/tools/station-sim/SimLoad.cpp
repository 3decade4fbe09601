/*
 * Load simulator: it connects many simulated stations to a console, records when each one's lines
 * arrive inside a timed window, and sends logins spread over that window. iniciar builds the
 * stations and waits until they are connected; empezarVentana then sets inicio_ and fin_ and
 * starts the login schedule; acabar emits terminado once. informe then turns the recorded arrivals
 * into gap, late and missing counts and login latencies. All times are milliseconds on one shared
 * monotonic clock.
 */
#include "SimLoad.h"
#include <QDateTime>
#include <QHostAddress>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace orv::sim {

QString ipEstacion(const ParametrosCarga &p, int i)
{
    // Station 300 gets the prefix followed by .1.44.
    return QStringLiteral("%1.%2.%3").arg(p.prefijoIp).arg(i / 256).arg(i % 256);
}

QString origenEstacion(const ParametrosCarga &p, int i)
{
    const QHostAddress consola(p.host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 ? QStringLiteral("127.0.0.1") : p.host);
    // Only towards a loopback console over IPv4: a remote one would not be reached from 127.x.
    if (!p.origenPropio || consola.protocol() != QAbstractSocket::IPv4Protocol || !consola.isLoopback())
        return {};
    // The second octet starts at 1, so station 300 binds to 127.1.1.44.
    return QStringLiteral("127.%1.%2.%3").arg(1 + i / 65536).arg((i / 256) % 256).arg(i % 256);
}

double percentil(std::vector<double> v, double p)
{
    // The result uses linear interpolation between the sorted neighbours. For {10,20,30,40} and
    // p=50, pos is 1.5, which gives 25; p=100 gives pos 3 and returns v[3].
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const double pos = p / 100.0 * double(v.size() - 1);
    const auto i = std::size_t(std::floor(pos));
    const double f = pos - double(i);
    return i + 1 < v.size() ? v[i] * (1 - f) + v[i + 1] * f : v[i];
}

void InformeCarga::escribir(QTextStream &out) const
{
    out << "stations " << estaciones << " connected " << conectadas << "\n"
        << "lines " << lineas << " late " << tardias << " missing " << perdidas
        << " stations-with-late-or-missing " << estacionesConFallos << "\n"
        << "gap-max-ms " << huecoMaxMs << " gap-p99-ms " << huecoP99Ms << "\n"
        << "logins " << logins << " answered " << respuestasLogin << " answer-p50-ms " << loginP50Ms
        << " answer-p99-ms " << loginP99Ms << " answer-max-ms " << loginMaxMs << "\n"
        << "sessions " << sesiones << " logouts " << logouts << "\n";
    // The per-second late counts are written only when some line was late.
    if (!tardiasPorSegundo.isEmpty()) {
        out << "late-at";
        for (auto it = tardiasPorSegundo.cbegin(); it != tardiasPorSegundo.cend(); ++it)
            out << " " << it.key() << "=" << it.value();
        out << "\n";
    }
    for (const Fallo &f : fallos)
        out << "station " << f.estacion << " lines " << f.lineas << " late " << f.tardias << " missing " << f.perdidas << "\n";
    out.flush();
}

namespace {
QElapsedTimer &reloj()
{
    // The clock starts on first use and is never restarted.
    static QElapsedTimer r = [] { QElapsedTimer t; t.start(); return t; }();
    return r;
}

// A login answered with a session: the account shown, or the station busy counting.
bool esSesion(const QString &l)
{
    return l.startsWith(u"CLI\t") || l.startsWith(u"PING\tOCUPADO\t") || l.startsWith(u"PING\tPREPAGO\t");
}

bool esRespuestaLogin(const QString &l)
{
    return l.startsWith(u"NOCLI\t") || esSesion(l);
}
} // namespace

SimCarga::SimCarga(ParametrosCarga p, QObject *parent) : QObject(parent), p_(std::move(p)) {}

void SimCarga::iniciar()
{
    // epoca_ is the wall-clock time at the clock's zero, so epoca_ plus an elapsed value names the
    // second of a late line.
    epoca_ = QDateTime::currentMSecsSinceEpoch() - reloj().elapsed();
    estaciones_.resize(std::size_t(p_.estaciones));
    for (int i = 0; i < p_.estaciones; ++i) {
        Estacion &e = estaciones_[std::size_t(i)];
        e.sim = std::make_unique<SimStation>(p_.prefijoNombre + QString::number(i + 1), ipEstacion(p_, i + 1));
        SimStation *s = e.sim.get();
        connect(s, &SimStation::lineaRecibida, this, [this, i](const QString &linea) {
            Estacion &e = estaciones_[std::size_t(i)];
            const qint64 t = reloj().elapsed();
            // Arrivals are kept only inside [inicio_, fin_]; a negative fin_ counts as no end yet.
            if (inicio_ >= 0 && t >= inicio_ && (fin_ < 0 || t <= fin_))
                e.llegadas.push_back(t);
            // loginEnviado at -1 means no login is pending. Only the first login answer after a
            // send gives a latency, so each station has at most one login outstanding.
            if (e.loginEnviado >= 0 && esRespuestaLogin(linea)) {
                e.latencias.push_back(double(t - e.loginEnviado));
                e.loginEnviado = -1;
                if (esSesion(linea)) {
                    ++e.sesiones;
                    if (p_.logoutTrasSeg > 0)
                        QTimer::singleShot(p_.logoutTrasSeg * 1000, e.sim.get(), [this, i] {
                            Estacion &e = estaciones_[std::size_t(i)];
                            if (!e.sim->conectado() || acabado_)
                                return;
                            ++e.logouts;
                            e.sim->logout();
                        });
                }
            }
        });
        // The console answers a station on the connection its last line came on: each station
        // speaks once on connecting (a line that changes nothing at a free station).
        connect(s, &SimStation::conectada, s, [s] { s->ack(); });
        s->conectar(p_.host, p_.puerto, origenEstacion(p_, i + 1));
    }
    // The window opens when every station is connected (or after 5 s) plus one interval, so that
    // every station has had the chance of its first line.
    auto *espera = new QTimer(this);
    const qint64 limite = reloj().elapsed() + 5000;
    connect(espera, &QTimer::timeout, this, [this, espera, limite] {
        int n = 0;
        for (const Estacion &e : estaciones_)
            n += e.sim->conectado() ? 1 : 0;
        // Polled every 20 ms until every station is connected or 5 s have passed.
        if (n == p_.estaciones || reloj().elapsed() > limite) {
            espera->stop();
            espera->deleteLater();
            QTimer::singleShot(p_.intervaloMs, this, [this] { empezarVentana(); });
        }
    });
    espera->start(20);
}

void SimCarga::empezarVentana()
{
    inicio_ = reloj().elapsed();
    fin_ = inicio_ + qint64(p_.segundos) * 1000;
    if (p_.loginCadaSeg > 0) {
        // Logins spread evenly over each period, one station at a time.
        const qint64 periodo = qint64(p_.loginCadaSeg) * 1000;
        auto *t = new QTimer(this);
        auto siguiente = std::make_shared<qint64>(0);
        // siguiente is the next login slot, in ms since inicio_. The while loop catches up on any
        // slots a late tick missed. A slot whose station is busy or disconnected is still used up.
        connect(t, &QTimer::timeout, this, [this, periodo, siguiente] {
            const qint64 ahora = reloj().elapsed() - inicio_;
            while (*siguiente <= ahora && !estaciones_.empty()) {
                const qint64 k = *siguiente;
                // With periodo 10000 and 4 stations the step is 2500. Slots 0, 2500, 5000 and 7500
                // pick stations 0 to 3, and slot 10000 wraps back to station 0.
                const std::size_t i = std::size_t((k * qint64(estaciones_.size()) / periodo) % qint64(estaciones_.size()));
                Estacion &e = estaciones_[i];
                if (e.loginEnviado < 0 && e.sim->conectado()) {
                    e.loginEnviado = reloj().elapsed();
                    ++e.logins;
                    e.sim->login(p_.cuentaPorEstacion ? p_.login + QString::number(i + 1) : p_.login, p_.password);
                }
                *siguiente += std::max<qint64>(1, periodo / qint64(estaciones_.size()));
            }
        });
        t->start(5);
    }
    // acabar runs half an interval after the window closes. Arrivals after fin_ are not recorded.
    QTimer::singleShot(p_.segundos * 1000 + p_.intervaloMs / 2, this, [this] { acabar(); });
}

void SimCarga::acabar()
{
    // acabar can be reached more than once, but terminado is emitted only once.
    if (acabado_)
        return;
    acabado_ = true;
    emit terminado();
}

InformeCarga SimCarga::informe() const
{
    InformeCarga r;
    r.estaciones = int(estaciones_.size());
    std::vector<double> huecos, latencias;
    const qint64 P = p_.intervaloMs;
    for (const Estacion &e : estaciones_) {
        r.conectadas += e.sim->conectado() ? 1 : 0;
        const auto &ll = e.llegadas;
        r.lineas += qint64(ll.size());
        // A gap of about k intervals between two lines (or between a line and an edge of the
        // window) means k - 1 lines never came; a gap beyond 1.5 intervals is a late line. A
        // timer that runs a few ms slow each period is neither.
        qint64 tardias = 0, perdidas = 0;
        // The gap from inicio_ to the first line is judged for lateness and loss but is left out
        // of huecos and the maximum.
        qint64 previo = inicio_;
        auto hueco = [&](qint64 h, qint64 llegada) {
            if (h > P * 3 / 2) {
                ++tardias;
                ++r.tardiasPorSegundo[QDateTime::fromMSecsSinceEpoch(epoca_ + llegada).toString(QStringLiteral("HH:mm:ss"))];
            }
            // This is round(h/P) - 1. With P=1000, h=2600 counts late with 2 missing, while h=1400
            // is neither.
            perdidas += std::max<qint64>(0, (h + P / 2) / P - 1);
        };
        for (qint64 t : ll) {
            const qint64 h = t - previo;
            if (previo != inicio_) {
                huecos.push_back(double(h));
                r.huecoMaxMs = std::max(r.huecoMaxMs, h);
            }
            hueco(h, t);
            previo = t;
        }
        // This closes the window's trailing gap. A station with no lines in a 10 s window at
        // P=1000 counts 9 missing and 1 late.
        hueco(fin_ - previo, fin_);
        r.tardias += tardias;
        r.perdidas += perdidas;
        if (tardias || perdidas) {
            ++r.estacionesConFallos;
            r.fallos.append({e.sim->ip(), qint64(ll.size()), tardias, perdidas});
        }
        r.logins += e.logins;
        r.sesiones += e.sesiones;
        r.logouts += e.logouts;
        latencias.insert(latencias.end(), e.latencias.begin(), e.latencias.end());
    }
    r.huecoP99Ms = percentil(huecos, 99);
    r.respuestasLogin = int(latencias.size());
    r.loginP50Ms = percentil(latencias, 50);
    r.loginP99Ms = percentil(latencias, 99);
    // The maximum latency is 0 when no login was answered.
    r.loginMaxMs = latencias.empty() ? 0 : *std::max_element(latencias.begin(), latencias.end());
    return r;
}

} // namespace orv::sim
