#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <stdexcept>

namespace orv {

class DbError : public std::runtime_error {
public:
    // What kind of fault it is, for a message in the operator's language: another program holds
    // the lock (or the server cancelled a statement that ran too long), the server cannot be
    // reached (gone, restarting, not answering), the database takes no writes (a read-only file,
    // server or user), or it refused a change against its rules (a repeated unique value, a row
    // others refer to, a value beyond its column). Left Other, the kind is told from the text.
    enum class Kind { Other, Busy, Unreachable, ReadOnly, Constraint };
    explicit DbError(const QString &text, Kind kind = Kind::Other, QByteArray sqlState = {});

    // Why a database could not be opened (Database::open), so the operator can be told in the
    // program's language; `datos` holds what the message names: the file, or the database and the
    // server, then the driver's own text when there is one. text() keeps the whole English one.
    enum class Apertura {
        Ninguna,
        SinArchivo,       // no file given
        NoExiste,         // {file}
        EsCarpeta,        // {file}
        NoLegible,        // {file}
        NoEsBase,         // {file}, or {file, driver's text} when its first read failed
        SinControlador,   // {Qt's SQL driver package}
        NoAbre,           // {file, driver's text}
        NoConecta         // {database, server, driver's text}
    };
    DbError &conApertura(Apertura motivo, QStringList datos)
    {
        apertura_ = motivo;
        datos_ = std::move(datos);
        return *this;
    }
    Apertura apertura() const { return apertura_; }
    const QStringList &datos() const { return datos_; }
    QString text() const { return text_; }
    Kind kind() const { return kind_; }
    bool busy() const { return kind_ == Kind::Busy; }
    bool unreachable() const { return kind_ == Kind::Unreachable; }
    // The engine's SQLSTATE when it gave one (PostgreSQL), empty otherwise.
    const QByteArray &sqlState() const { return sqlState_; }
    // The engine aborted the transaction for a conflict with another one (a deadlock or a
    // serialization failure): the same transaction run again may well succeed.
    bool conflicto() const { return sqlState_ == "40P01" || sqlState_ == "40001"; }
    // The engine gave up waiting for a row lock (PostgreSQL's lock_timeout). Inside a transaction
    // that takes several locks this may be a deadlock the server has not yet looked for: its
    // deadlock_timeout is commonly as long as the programs' lock wait.
    bool esperaAgotada() const { return sqlState_ == "55P03"; }
private:
    QString text_;
    Kind kind_;
    QByteArray sqlState_;
    Apertura apertura_ = Apertura::Ninguna;
    QStringList datos_;
};

} // namespace orv
