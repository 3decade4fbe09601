#pragma once
// The stall log of the console's main thread. The stations' lines, their metering and the logins
// all run on that thread, so any moment it spends on one thing is a moment no station hears from
// the console. Every turn of the event loop that keeps the thread busy for longer than the limit
// (200 ms) is written to the program's log with what took the time: the longest labelled step of
// that turn (VigiaHilo::Paso, e.g. "station timer", "login check", "start: tables") and its share,
// or else the longest single event and its receiver. A venue whose stations report gaps can read
// there what the console was doing.
//
// A hold no turn shows (the process not given the processor) still keeps the stations waiting: a
// timer every 100 ms notes how late it fires, and a lateness over the limit with no long turn to
// explain it is written as "main thread woke N ms late".
//
// Cheap enough to stay on: two clock readings per event and per labelled step, ten per second.
// Widget-free.
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>

class QEvent;

namespace orv {

class VigiaHilo : public QObject {
    Q_OBJECT
public:
    static constexpr int LimiteMs = 200;

    // Watches the event loop of the calling thread (the application's). sink: where a hold is
    // written (default: the program's log, as a warning).
    explicit VigiaHilo(QObject *parent = nullptr);
    ~VigiaHilo() override;
    void setSink(std::function<void(const QString &)> sink) { sink_ = std::move(sink); }
    void setLimiteMs(int ms) { limiteMs_ = ms; }

    // The one watch of the program, or nullptr.
    static VigiaHilo *instance();

    // Around one event delivered from the loop (the application's notify): nested deliveries
    // are part of the outer one.
    void antesDeEvento(const QObject *receiver, const QEvent *event);
    void despuesDeEvento();

    // A labelled step of the main thread's work ("station timer"; "start step", "tables"); the
    // texts must outlive the step (literals).
    class Paso {
    public:
        explicit Paso(const char *que, const char *detalle = nullptr);
        ~Paso();
        Paso(const Paso &) = delete;
        Paso &operator=(const Paso &) = delete;
    private:
        const char *que_;
        const char *detalle_;
        const char *anterior_;
        const char *anteriorDetalle_;
        qint64 inicio_;
    };

private:
    void despierta();
    void aEsperar();
    void empezarTurno(qint64 ns);
    void aPunto();
    void pasoHecho(const char *que, const char *detalle, qint64 ns);
    static QString nombrePaso(const char *que, const char *detalle);
    void informar(qint64 ns);
    void latido();

    std::function<void(const QString &)> sink_;
    int limiteMs_ = LimiteMs;
    QElapsedTimer reloj_;
    qint64 turno_ = -1;              // ns: the loop woke up; -1 while it waits
    bool espero_ = false;            // the loop's last pass waited for events
    int profundidad_ = 0;            // events being delivered, nested
    qint64 inicioEvento_ = 0;
    // What the event being delivered is (taken before: the receiver may not outlive it).
    const char *clase_ = nullptr;
    QString nombre_;
    int tipo_ = 0;
    // The longest step and event of this turn.
    const char *paso_ = nullptr;
    const char *pasoDetalle_ = nullptr;
    qint64 pasoNs_ = 0;
    qint64 eventoNs_ = 0;
    const char *eventoClase_ = nullptr;
    QString eventoNombre_;
    int eventoTipo_ = 0;
    const char *pasoActual_ = nullptr;
    const char *pasoActualDetalle_ = nullptr;
    // The punctuality timer: when it last fired, and when a hold was last written.
    QTimer *latido_ = nullptr;
    qint64 latidoPrevio_ = -1;
    qint64 ultimoInforme_ = -1;
};

} // namespace orv
