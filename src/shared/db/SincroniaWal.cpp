/*
 * Makes commits of a SQLite database durable and copies its write-ahead log into the database
 * file. sincronizar opens the database path plus "-wal" and fdatasyncs it. When the log's inode
 * differs from the last one synced, it also fsyncs the folder. copiar opens its own read-write
 * connection on first use, keeps it until destruction, and runs a passive checkpoint on it. Both
 * clear error() on entry and fill it, as "path": message, when they return false.
 */
#include "shared/db/SincroniaWal.h"
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orv {

namespace {

QString errno_(int e)
{
    return QString::fromLocal8Bit(std::strerror(e));
}

} // namespace

SincroniaWal::SincroniaWal(QString archivo) : archivo_(std::move(archivo)) {}

SincroniaWal::~SincroniaWal()
{
    if (conexion_)
        sqlite3_close_v2(conexion_);
}

bool SincroniaWal::sincronizar()
{
    error_.clear();
    const QString ruta = archivo_ + QStringLiteral("-wal");
    const int fd = ::open(QFile::encodeName(ruta).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return true;
        error_ = QStringLiteral("\"%1\": %2").arg(ruta, errno_(errno));
        return false;
    }
    struct stat st {};
    // If fstat fails, nuevo stays false, so the folder is not synced and log_ is unchanged.
    const bool nuevo = ::fstat(fd, &st) == 0 && st.st_ino != log_;
    int r = ::fdatasync(fd);
    // errno is saved before close, which could overwrite it.
    int e = errno;
    ::close(fd);
    if (r == 0 && nuevo) {
        // A log made since the last sync: its name in the folder must reach the disk too.
        const QString carpeta = QFileInfo(archivo_).absolutePath();
        const int dfd = ::open(QFile::encodeName(carpeta).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        r = dfd < 0 ? -1 : ::fsync(dfd);
        e = errno;
        if (dfd >= 0)
            ::close(dfd);
        // log_ advances only after the folder sync succeeds, so a failed one is retried on the
        // next call.
        if (r == 0)
            log_ = st.st_ino;
    }
    if (r != 0) {
        error_ = QStringLiteral("\"%1\": %2").arg(ruta, errno_(e));
        return false;
    }
    return true;
}

bool SincroniaWal::copiar()
{
    error_.clear();
    if (!conexion_) {
        // Read and write, never create: a file that went away is not made again here.
        if (sqlite3_open_v2(QFile::encodeName(archivo_).constData(), &conexion_, SQLITE_OPEN_READWRITE, nullptr)
            != SQLITE_OK) {
            // A failed open can still hand back a handle carrying the message; it is closed and
            // cleared so the next call opens afresh.
            error_ = QStringLiteral("\"%1\": %2").arg(archivo_, QString::fromUtf8(conexion_ ? sqlite3_errmsg(conexion_) : "out of memory"));
            sqlite3_close_v2(conexion_);
            conexion_ = nullptr;
            return false;
        }
    }
    int log = 0, copiados = 0;
    const int r = sqlite3_wal_checkpoint_v2(conexion_, nullptr, SQLITE_CHECKPOINT_PASSIVE, &log, &copiados);
    if (r != SQLITE_OK) {
        error_ = QStringLiteral("\"%1\": %2").arg(archivo_, QString::fromUtf8(sqlite3_errmsg(conexion_)));
        return false;
    }
    return true;
}

} // namespace orv
