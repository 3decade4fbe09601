#pragma once
// Each program's data module: the datasets it binds (a table or a fixed query, the columns it
// exposes, order, detail link, row limit), opened after the login. Opening checks that the
// database holds every bound column with a compatible kind, so a database that lacks one fails at
// start, naming it. A dataset's rows are read fresh each time they are asked for (a table "kept
// open" is re-queried where the program needs fresh rows). Scratch queries (QAuxiliar and the
// like) are plain Database::query() calls and are not listed here.
#include <QList>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace orv {

class Database;

enum class Program { Console, Config, Pos, Listings };

struct DatasetDef {
    QString name;          // component name: "Opciones", "Operadores", "lintarifas", "QSQLCuentas"
    QString table;         // table read (also for the fixed queries)
    QStringList columns;   // bound columns, in order
    QString where;         // fixed condition of a query ("" for tables)
    QString orderBy;       // "" = table order
    int limit = 0;         // at most this many rows (0 = all)
    QString masterDataset; // detail datasets: the master's name
    QString detailColumn;  // column of this table that equals the master's current key
    bool query = false;    // a fixed query, opened when the program uses it, not by open()
};

class TDatos {
public:
    TDatos(Database &db, Program program);

    // Every dataset of a program's module, tables in opening order first, then its queries.
    static QList<DatasetDef> definitions(Program program);

    // Opens every table of the module: checks each bound column (throws DbError naming the
    // dataset, the table and the column that is missing or of another kind).
    void open();
    bool isOpen() const { return open_; }
    // Checks one dataset (a query before its first use).
    void verify(const QString &dataset);

    Program program() const { return program_; }
    Database &database() { return db_; }
    const QList<DatasetDef> &datasets() const { return defs_; }
    const DatasetDef *dataset(const QString &name) const;   // case-insensitive; nullptr if absent

    // The SELECT of a dataset (a detail dataset has one "?" for the master's key).
    QString selectSql(const QString &dataset) const;
    // Runs the SELECT now and returns the rows (masterKey: the master's current key of a detail).
    QList<QSqlRecord> rows(const QString &dataset, const QVariant &masterKey = {});
    // The executed query, for a QSqlQueryModel (model.setQuery(std::move(q))).
    QSqlQuery select(const QString &dataset, const QVariant &masterKey = {});

private:
    const DatasetDef &def(const QString &name) const;
    Database &db_;
    Program program_;
    QList<DatasetDef> defs_;
    bool open_ = false;
};

} // namespace orv
