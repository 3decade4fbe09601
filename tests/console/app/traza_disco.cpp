// Preloaded into the console's test build: every fsync, fdatasync and unlink of the process, and
// every write of 32 bytes at the start of a file (a write-ahead log's header), is appended to the
// file ORV_TRAZA_DISCO names, one line each, in the order they happened:
//   <ms> <M|W> <call> <path>
// ms: the monotonic clock; M: the main thread, W: any other. A sync is written once it returned,
// an unlink before it is made, so a sync written before an unlink was done before it.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

int salida()
{
    static std::atomic<int> fd{-2};
    int f = fd.load();
    if (f == -2) {
        const char *ruta = std::getenv("ORV_TRAZA_DISCO");
        f = ruta ? ::open(ruta, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600) : -1;
        int esperado = -2;
        if (!fd.compare_exchange_strong(esperado, f)) {
            if (f >= 0)
                ::close(f);
            f = esperado;
        }
    }
    return f;
}

void anotar(const char *llamada, const char *ruta)
{
    const int f = salida();
    if (f < 0)
        return;
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    const bool principal = ::syscall(SYS_gettid) == ::getpid();
    char linea[4400];
    const int n = std::snprintf(linea, sizeof linea, "%lld %c %s %s\n",
                                static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000,
                                principal ? 'M' : 'W', llamada, ruta);
    if (n > 0)
        (void)!::write(f, linea, std::min<size_t>(size_t(n), sizeof linea - 1));
}

void anotarFd(const char *llamada, int fd)
{
    char enlace[64];
    char ruta[4096];
    std::snprintf(enlace, sizeof enlace, "/proc/self/fd/%d", fd);
    const ssize_t n = ::readlink(enlace, ruta, sizeof ruta - 1);
    ruta[n > 0 ? n : 0] = '\0';
    anotar(llamada, ruta);
}

template <class F>
F siguiente(const char *nombre)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, nombre));
}

} // namespace

extern "C" {

int fsync(int fd)
{
    static const auto real = siguiente<int (*)(int)>("fsync");
    const int r = real(fd);
    anotarFd("fsync", fd);
    return r;
}

int fdatasync(int fd)
{
    static const auto real = siguiente<int (*)(int)>("fdatasync");
    const int r = real(fd);
    anotarFd("fdatasync", fd);
    return r;
}

// Only a write-ahead log's header (32 bytes at its start): SQLite writes it when the log starts over.
ssize_t pwrite64(int fd, const void *buf, size_t n, off64_t offset)
{
    static const auto real = siguiente<ssize_t (*)(int, const void *, size_t, off64_t)>("pwrite64");
    if (n == 32 && offset == 0)
        anotarFd("pwrite-header", fd);
    return real(fd, buf, n, offset);
}

ssize_t pwrite(int fd, const void *buf, size_t n, off_t offset)
{
    static const auto real = siguiente<ssize_t (*)(int, const void *, size_t, off_t)>("pwrite");
    if (n == 32 && offset == 0)
        anotarFd("pwrite-header", fd);
    return real(fd, buf, n, offset);
}

int unlink(const char *path)
{
    static const auto real = siguiente<int (*)(const char *)>("unlink");
    anotar("unlink", path);
    return real(path);
}

} // extern "C"
