#pragma once
// Internal to the database layer: statements run on the engine's own C interface (sqlite3, libpq)
// through the very handle Qt's driver opened, so transactions, locks and the session are shared
// with Qt's side of the connection. Each connection keeps its prepared statements by their text.
#include <QList>
#include <QMetaType>
#include <QPair>
#include <QString>
#include <QVariant>
#include <memory>

namespace orv {
class Database;
}

namespace orv::detail {

using NamedValues = QList<QPair<QString, QVariant>>;

class Statement {
public:
    virtual ~Statement() = default;
    // Binds and runs; throws DbError with the engine's text and the statement.
    virtual void exec(const QVariantList &positional, const NamedValues &named) = 0;
    virtual bool next() = 0;                      // forward only; throws DbError when reading fails
    virtual QVariant value(int i) const = 0;      // invalid when there is no current row or column
    virtual int columnCount() const = 0;
    virtual QString columnName(int i) const = 0;
    virtual QMetaType columnType(int i) const = 0;
    virtual int numRowsAffected() const = 0;
    virtual bool onRow() const = 0;
    virtual bool onlyReads() const = 0;           // running it again changes nothing
};

struct Engine {
    virtual ~Engine() = default;
    virtual std::unique_ptr<Statement> statement(const QString &sql) = 0;
    // Ends every statement (before Qt's driver closes the handle); statements left become inert.
    virtual void close() = 0;

    // From QSqlDriver::handle(): null when the handle is not the expected one.
    static std::shared_ptr<Engine> sqlite(const QVariant &handle);
    static std::shared_ptr<Engine> postgres(const QVariant &handle, const Database *db);
};

} // namespace orv::detail
