/*
 * Accepts TCP connections on a loopback port and forwards each one to a unix socket after a wait.
 * The constructor binds a system-chosen port and starts the accept thread. Each accepted client
 * gets its own thread, which sleeps, connects, then relays bytes both ways. `fin_` stops every
 * loop, and `mutex_` guards the list of relay threads. The destructor sets `fin_`, wakes the
 * blocked accept, then joins the accept thread and every relay thread.
 */
#pragma once
// A loopback TCP port in front of a PostgreSQL unix socket that takes each new connection only
// after a delay, as a loaded server or a slow network does; once taken, bytes pass at once.
// Header-only, plain POSIX threads (no event loop needed).
#include <QByteArray>
#include <QString>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace orvtest {

class ProxyLento {
public:
    // destino: the server's socket file (folder + "/.s.PGSQL.5432").
    ProxyLento(QByteArray destino, int retrasoMs) : destino_(std::move(destino)), retraso_(retrasoMs)
    {
        escucha_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t largo = sizeof a;
        // Port 0 lets the system choose a free port, which getsockname reads back. On any failure
        // `puerto_` stays 0 and no thread starts.
        if (::bind(escucha_, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || ::listen(escucha_, 64) != 0
            || ::getsockname(escucha_, reinterpret_cast<sockaddr *>(&a), &largo) != 0)
            return;
        puerto_ = ntohs(a.sin_port);
        hilo_ = std::thread([this] { aceptar(); });
    }
    ~ProxyLento()
    {
        fin_ = true;
        ::shutdown(escucha_, SHUT_RDWR);
        if (hilo_.joinable())
            hilo_.join();
        ::close(escucha_);
        // The accept thread is already joined here, so no relay thread can be added while these
        // are joined.
        std::lock_guard lock(mutex_);
        for (std::thread &t : pares_)
            t.join();
    }
    // "127.0.0.1:port", as a server name of the programs.
    QString servidor() const { return QStringLiteral("127.0.0.1:%1").arg(puerto_); }
    void setRetraso(int ms) { retraso_ = ms; }

private:
    void aceptar()
    {
        while (!fin_) {
            const int c = ::accept4(escucha_, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0) {
                if (fin_)
                    return;
                continue;
            }
            std::lock_guard lock(mutex_);
            pares_.emplace_back([this, c] { pasar(c); });
        }
    }
    void pasar(int cliente)
    {
        const int retraso = retraso_;
        // Sleeps in 10 ms steps so a destructor is not held up: 250 ms gives 25 steps, and any
        // remainder under 10 ms is dropped.
        for (int i = 0; i < retraso / 10 && !fin_; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const int servidor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        // Copies at most one byte less than the path field, so the zeroed struct keeps its
        // terminator.
        std::memcpy(a.sun_path, destino_.constData(), size_t(std::min<qsizetype>(destino_.size(), sizeof a.sun_path - 1)));
        if (!fin_ && ::connect(servidor, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0) {
            pollfd p[2] = {{cliente, POLLIN, 0}, {servidor, POLLIN, 0}};
            char buf[16384];
            while (!fin_) {
                // The 100 ms timeout lets the loop recheck `fin_`.
                if (::poll(p, 2, 100) < 0)
                    break;
                bool cerrado = false;
                for (int i = 0; i < 2 && !cerrado; ++i) {
                    if (!(p[i].revents & (POLLIN | POLLHUP | POLLERR)))
                        continue;
                    const ssize_t n = ::recv(p[i].fd, buf, sizeof buf, 0);
                    // A recv of 0 (the peer closed), an error or a short send ends both sides.
                    // MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE.
                    cerrado = n <= 0 || ::send(p[1 - i].fd, buf, size_t(n), MSG_NOSIGNAL) != n;
                }
                if (cerrado)
                    break;
            }
        }
        ::close(servidor);
        ::close(cliente);
    }

    QByteArray destino_;
    std::atomic<int> retraso_;
    std::atomic<bool> fin_{false};
    int escucha_ = -1;
    quint16 puerto_ = 0;
    std::thread hilo_;
    std::mutex mutex_;
    std::vector<std::thread> pares_;
};

} // namespace orvtest
