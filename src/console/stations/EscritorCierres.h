#pragma once
// The close journal's disk work, off the main thread: one worker takes the writes (of closes and
// of stations' rows) and removals in the order they were asked for, so a removal asked before a write is on disk when that write is.
// The requests waiting when the worker wakes are done together and end with one sync of the
// folder, which makes every rename and unlink of the batch durable.
//
// With a database set (setBase), the worker also makes that database's commits durable: its
// connection leaves them to it (Database::setSincroniaAparte), and a batch with a removal begins
// with a sync of the write-ahead log, so a close leaves the journal only once its commit is on
// disk whatever happens to the machine. Other commits are synced within intervaloMs, and the log
// is copied into the file when it grows and at the end.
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
        bool fila = false;      // the write of a station's row (else of a close)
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
    void guardar(const FilaPendiente &f);
    // Removes the entry with that id, a close or a row.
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

    // The SQLite file whose connection may set its disk work aside; before the first request.
    // False when this worker does not sync that file (it began without one, or has another).
    bool setBase(const QString &archivo);
    // What the connection calls after each commit (Database::setSincroniaAparte): cheap, and
    // safe after this object is gone.
    std::function<void(int)> avisoCommit() const;
    // A commit not made durable by a removal's sync waits at most this long for its sync.
    static constexpr int intervaloMs = 500;
    // The log is copied into the file past SincroniaWal::framesCopia frames, at most once a
    // second, and at the end.

private:
    struct Estado;
    struct Peticion;
    void pedir(Peticion p);
    void arrancar();
    std::shared_ptr<Estado> e_;
};

} // namespace orv
