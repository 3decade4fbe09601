#include "console/stations/EscritorCierres.h"
#include "shared/db/SincroniaWal.h"
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace orv {

struct EscritorCierres::Peticion {
    enum Que { Cierre, Fila, Quitar } que;
    CierreSesion cierre;
    FilaPendiente fila;
    QString id;
};

struct EscritorCierres::Estado {
    explicit Estado(const QString &folder) : diario(folder) {}

    mutable std::mutex m;
    mutable std::condition_variable cambio;
    std::deque<Peticion> cola;
    std::vector<Resultado> hechos;
    bool trabajando = false;
    bool fin = false;
    bool arrancado = false;
    bool terminado = false;
    bool sucio = false;          // a commit the log's last sync did not cover
    bool sinCopiar = false;      // a commit since the last checkpoint
    int frames = 0;              // in the log at the last commit
    std::function<void()> listo;
    std::function<void(const char *)> punto;
    DiarioCierres diario;   // touched by the worker only once it runs
    std::unique_ptr<SincroniaWal> base;   // likewise
    std::chrono::steady_clock::time_point ultimaCopia;

    void bucle();
    void commit(int n)
    {
        bool avisar = false;
        {
            std::lock_guard<std::mutex> l(m);
            avisar = !sucio;
            sucio = true;
            sinCopiar = true;
            frames = n;
        }
        if (avisar)
            cambio.notify_all();
    }
};

void EscritorCierres::Estado::bucle()
{
    for (;;) {
        std::deque<Peticion> lote;
        bool sincronizar = false;
        bool copiar = false;
        bool ultimo = false;
        std::function<void(const char *)> p;
        {
            std::unique_lock<std::mutex> l(m);
            cambio.wait(l, [this] { return fin || !cola.empty() || (sucio && base); });
            // A commit alone gives others a moment to join its sync; a request or the end does not wait.
            if (cola.empty() && !fin)
                cambio.wait_for(l, std::chrono::milliseconds(intervaloMs), [this] { return fin || !cola.empty(); });
            ultimo = fin && cola.empty();
            if (ultimo && !base)
                break;
            lote.swap(cola);
            const bool quita = std::any_of(lote.begin(), lote.end(), [](const Peticion &x) { return x.que == Peticion::Quitar; });
            sincronizar = base && (sucio || quita || ultimo);
            if (sincronizar)
                sucio = false;
            const auto ahora = std::chrono::steady_clock::now();
            copiar = base && sinCopiar
                && (ultimo || (frames >= SincroniaWal::framesCopia && ahora - ultimaCopia >= std::chrono::seconds(1)));
            if (copiar) {
                sinCopiar = false;
                frames = 0;
                ultimaCopia = ahora;
            }
            trabajando = !lote.empty();
            p = punto;
        }
        if (p)
            p("diario");
        // Every commit made before its removal was asked is in the log by now: synced before the
        // close leaves the journal. When the log cannot be synced the entry stays; the close's
        // mark in the station's row tells after a restart whether it was applied.
        bool enDisco = true;
        QString errorBase;
        if (sincronizar) {
            enDisco = base->sincronizar();
            errorBase = base->error();
        }
        std::vector<Resultado> r;
        r.reserve(lote.size());
        for (const Peticion &p : lote) {
            Resultado x;
            x.guardar = p.que != Peticion::Quitar;
            x.fila = p.que == Peticion::Fila;
            x.id = p.id;
            if (p.que == Peticion::Cierre) {
                x.ok = diario.guardar(p.cierre, false);
                x.error = diario.error();
            } else if (p.que == Peticion::Fila) {
                x.ok = diario.guardar(p.fila, false);
                x.error = diario.error();
            } else if (enDisco) {
                x.ok = diario.quitar(p.id, false);
                x.error = diario.error();
            } else {
                x.error = errorBase;
            }
            r.push_back(std::move(x));
        }
        // One sync of the folder for the whole batch: each rename and unlink in it is durable after.
        if (!lote.empty() && !diario.sincronizarCarpeta()) {
            for (Resultado &x : r)
                if (x.ok) {
                    x.ok = false;
                    x.error = diario.error();
                }
        }
        std::function<void()> avisar;
        {
            std::lock_guard<std::mutex> l(m);
            for (Resultado &x : r)
                hechos.push_back(std::move(x));
            trabajando = false;
            avisar = lote.empty() ? nullptr : listo;
        }
        cambio.notify_all();
        if (avisar)
            avisar();
        // Copied after the results are out: the owner does not wait for it. A refusal (another
        // checkpoint under way) is tried again at the next one.
        if (copiar)
            base->copiar();
        if (ultimo)
            break;
    }
    std::lock_guard<std::mutex> l(m);
    base.reset();
    terminado = true;
    cambio.notify_all();
}

EscritorCierres::EscritorCierres(const QString &folder, std::function<void()> listo)
    : e_(std::make_shared<Estado>(folder))
{
    e_->listo = std::move(listo);
}

EscritorCierres::~EscritorCierres()
{
    {
        std::lock_guard<std::mutex> l(e_->m);
        e_->fin = true;
        // Nothing may reach the owner once it is gone.
        e_->listo = nullptr;
    }
    e_->cambio.notify_all();
    std::unique_lock<std::mutex> l(e_->m);
    e_->cambio.wait_for(l, std::chrono::milliseconds(tiempoMaximoMs), [this] { return !e_->arrancado || e_->terminado; });
}

bool EscritorCierres::setBase(const QString &archivo)
{
    {
        std::lock_guard<std::mutex> l(e_->m);
        if (e_->base)
            return e_->base->archivo() == archivo;
        if (e_->arrancado || archivo.isEmpty())
            return false;
        e_->base = std::make_unique<SincroniaWal>(archivo);
    }
    arrancar();
    return true;
}

std::function<void(int)> EscritorCierres::avisoCommit() const
{
    return [w = std::weak_ptr<Estado>(e_)](int frames) {
        if (const std::shared_ptr<Estado> e = w.lock())
            e->commit(frames);
    };
}

void EscritorCierres::arrancar()
{
    std::lock_guard<std::mutex> l(e_->m);
    if (e_->arrancado)
        return;
    e_->arrancado = true;
    // Detached: it holds the state it needs, so a disk that never answers cannot hold the
    // program's exit.
    std::thread([e = e_] { e->bucle(); }).detach();
}

void EscritorCierres::setPunto(std::function<void(const char *)> f)
{
    std::lock_guard<std::mutex> l(e_->m);
    e_->punto = std::move(f);
}

void EscritorCierres::pedir(Peticion p)
{
    {
        std::lock_guard<std::mutex> l(e_->m);
        e_->cola.push_back(std::move(p));
    }
    arrancar();
    e_->cambio.notify_all();
}

void EscritorCierres::guardar(const CierreSesion &c)
{
    pedir({Peticion::Cierre, c, {}, c.id});
}

void EscritorCierres::guardar(const FilaPendiente &f)
{
    pedir({Peticion::Fila, {}, f, f.id});
}

void EscritorCierres::quitar(const QString &id)
{
    pedir({Peticion::Quitar, {}, {}, id});
}

std::vector<EscritorCierres::Resultado> EscritorCierres::tomar()
{
    std::vector<Resultado> r;
    std::lock_guard<std::mutex> l(e_->m);
    r.swap(e_->hechos);
    return r;
}

bool EscritorCierres::ocupado() const
{
    std::lock_guard<std::mutex> l(e_->m);
    return e_->trabajando || !e_->cola.empty();
}

bool EscritorCierres::esperar(int ms) const
{
    std::unique_lock<std::mutex> l(e_->m);
    return e_->cambio.wait_for(l, std::chrono::milliseconds(ms), [this] { return !e_->trabajando && e_->cola.empty(); });
}

} // namespace orv
