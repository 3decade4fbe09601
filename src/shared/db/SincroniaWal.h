#pragma once
// The disk work a SQLite connection set aside (Database::setSincroniaAparte) leaves to another
// thread: the write-ahead log synced, which makes durable every commit written to it before, and
// the log copied into the database file (a checkpoint, on a connection of its own, which syncs
// the log and the file). One thread at a time; the connection that set it aside is not touched.
#include <QString>
#include <sys/types.h>

struct sqlite3;

namespace orv {

class SincroniaWal {
public:
    explicit SincroniaWal(QString archivo);
    ~SincroniaWal();
    SincroniaWal(const SincroniaWal &) = delete;
    SincroniaWal &operator=(const SincroniaWal &) = delete;

    // The log is copied into the file once it holds this many frames: SQLite's own default.
    static constexpr int framesCopia = 1000;

    QString archivo() const { return archivo_; }
    // Syncs the log (no log: nothing is owed, every commit is in the file). False with error().
    bool sincronizar();
    // A passive checkpoint: what no reader still needs is copied, without waiting for anyone.
    // False with error() when the database refused it.
    bool copiar();
    QString error() const { return error_; }

private:
    QString archivo_;
    QString error_;
    sqlite3 *conexion_ = nullptr;
    ino_t log_ = 0;   // the log last synced: a new one has its folder entry synced too
};

} // namespace orv
