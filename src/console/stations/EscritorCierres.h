#pragma once
// The close journal's disk work, off the main thread: one worker takes the writes and removals in
// the order they were asked for, so a removal asked before a write is on disk when that write is.
// The requests waiting when the worker wakes are done together and end with one sync of the
// folder, which makes every rename and unlink of the batch durable.
//
// Results are collected until the owner takes them (tomar). The worker calls the notice given to
// the constructor after each batch, on its own thread: the owner posts a call to its own thread
// from it and never touches its state there.
//
// Widget-free.
#include "console/stations/CierresPendientes.h"
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace orv {

class EscritorCierres {
public:
    struct Resultado {
        bool guardar = false;   // a write (else a removal)
        QString id;
        bool ok = false;
        QString error;
    };

    // folder: the journal's folder (as DiarioCierres); listo: called on the worker after a batch.
    EscritorCierres(const QString &folder, std::function<void()> listo);
    // Waits for the queue to drain within tiempoMaximoMs; a worker held longer by the disk is left
    // to finish on its own (it keeps what it needs).
    ~EscritorCierres();
    EscritorCierres(const EscritorCierres &) = delete;
    EscritorCierres &operator=(const EscritorCierres &) = delete;

    void guardar(const CierreSesion &c);
    void quitar(const QString &id);
    // Every result not taken yet, in the order the requests were made.
    std::vector<Resultado> tomar();
    // True while a request is queued or being done.
    bool ocupado() const;
    // Waits until nothing is queued or being done, at most ms; false when time ran out.
    bool esperar(int ms) const;
    // Called on the worker before each batch with "diario" (none by default). A build that must
    // hold or stop the journal at that moment installs it before the first request.
    void setPunto(std::function<void(const char *)> f);
    static constexpr int tiempoMaximoMs = 10000;

private:
    struct Estado;
    void pedir(bool guardar, const CierreSesion &c);
    std::shared_ptr<Estado> e_;
};

} // namespace orv
