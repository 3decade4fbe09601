#include "console/stations/EscritorCierres.h"
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace orv {

struct EscritorCierres::Estado {
    struct Peticion {
        bool guardar;
        CierreSesion cierre;   // the id alone for a removal
    };
    explicit Estado(const QString &folder) : diario(folder) {}

    mutable std::mutex m;
    mutable std::condition_variable cambio;
    std::deque<Peticion> cola;
    std::vector<Resultado> hechos;
    bool trabajando = false;
    bool fin = false;
    bool arrancado = false;
    std::function<void()> listo;
    std::function<void(const char *)> punto;
    DiarioCierres diario;   // touched by the worker only once it runs

    void bucle();
};

void EscritorCierres::Estado::bucle()
{
    for (;;) {
        std::deque<Peticion> lote;
        {
            std::unique_lock<std::mutex> l(m);
            cambio.wait(l, [this] { return fin || !cola.empty(); });
            if (cola.empty())
                return;
            lote.swap(cola);
            trabajando = true;
        }
        std::function<void(const char *)> p;
        {
            std::lock_guard<std::mutex> l(m);
            p = punto;
        }
        if (p)
            p("diario");
        std::vector<Resultado> r;
        r.reserve(lote.size());
        for (const Peticion &p : lote) {
            Resultado x;
            x.guardar = p.guardar;
            x.id = p.cierre.id;
            x.ok = p.guardar ? diario.guardar(p.cierre, false) : diario.quitar(p.cierre.id, false);
            x.error = diario.error();
            r.push_back(std::move(x));
        }
        // One sync of the folder for the whole batch: each rename and unlink in it is durable after.
        if (!diario.sincronizarCarpeta()) {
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
            avisar = listo;
        }
        cambio.notify_all();
        if (avisar)
            avisar();
    }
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
    esperar(tiempoMaximoMs);
}

void EscritorCierres::setPunto(std::function<void(const char *)> f)
{
    std::lock_guard<std::mutex> l(e_->m);
    e_->punto = std::move(f);
}

void EscritorCierres::pedir(bool guardar, const CierreSesion &c)
{
    {
        std::lock_guard<std::mutex> l(e_->m);
        e_->cola.push_back({guardar, c});
        if (!e_->arrancado) {
            e_->arrancado = true;
            // Detached: it holds the state it needs, so a disk that never answers cannot hold
            // the program's exit.
            std::thread([e = e_] { e->bucle(); }).detach();
        }
    }
    e_->cambio.notify_all();
}

void EscritorCierres::guardar(const CierreSesion &c)
{
    pedir(true, c);
}

void EscritorCierres::quitar(const QString &id)
{
    CierreSesion c;
    c.id = id;
    pedir(false, c);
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
