#pragma once
#include <QByteArray>
#include <QString>
#include <stdexcept>

namespace orv {

class DbError : public std::runtime_error {
public:
    // What kind of fault it is, for a message in the operator's language: another program holds
    // the lock (or the server cancelled a statement that ran too long), or the server cannot be
    // reached (gone, restarting, not answering). Left Other, the kind is told from the text.
    enum class Kind { Other, Busy, Unreachable };
    explicit DbError(const QString &text, Kind kind = Kind::Other, QByteArray sqlState = {});
    QString text() const { return text_; }
    Kind kind() const { return kind_; }
    bool busy() const { return kind_ == Kind::Busy; }
    bool unreachable() const { return kind_ == Kind::Unreachable; }
    // The engine's SQLSTATE when it gave one (PostgreSQL), empty otherwise.
    const QByteArray &sqlState() const { return sqlState_; }
    // The engine aborted the transaction for a conflict with another one (a deadlock or a
    // serialization failure): the same transaction run again may well succeed.
    bool conflicto() const { return sqlState_ == "40P01" || sqlState_ == "40001"; }
private:
    QString text_;
    Kind kind_;
    QByteArray sqlState_;
};

} // namespace orv
