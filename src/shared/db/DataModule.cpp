/*
 * Builds each program's list of dataset definitions and serves their SELECTs. The list comes from
 * `definitions()`, which draws on the schema and option helpers, and is fixed when `TDatos` is
 * constructed. `open()` checks every non-query dataset against the live database, and `verify()`
 * checks one named dataset on demand. `selectSql()` builds a dataset's statement from its
 * definition; `select()` runs it, binding the master key for a detail dataset, and `rows()` drains
 * it into records.
 */
#include "shared/db/DataModule.h"
#include "shared/options/Options.h"
#include "shared/db/Database.h"
#include "shared/db/Schema.h"

#include <QSqlError>

namespace orv {

namespace {

// Lists the table's columns in schema order, or returns an empty list when the schema has no such
// table.
QStringList allColumns(const QString &table)
{
    QStringList list;
    if (const TableDef *t = schemaTable(table))
        for (const ColumnDef &c : t->columns)
            list << c.name;
    return list;
}

// The list is taken by value, so the caller's copy is untouched; the drop test ignores case, so
// {"Id","NOMBRE"} minus {"id"} leaves {"NOMBRE"}.
QStringList without(QStringList list, const QStringList &drop)
{
    list.removeIf([&](const QString &c) { return drop.contains(c, Qt::CaseInsensitive); });
    return list;
}

// An empty column list means every schema column of the table, so a dataset can never bind zero
// columns unless the schema lacks the table.
DatasetDef table(const QString &name, const QString &tableName, const QStringList &columns = {},
                 const QString &orderBy = {})
{
    DatasetDef d;
    d.name = name;
    d.table = tableName;
    d.columns = columns.isEmpty() ? allColumns(tableName) : columns;
    d.orderBy = orderBy;
    return d;
}

// Setting `query` makes `open()` skip this dataset; it is checked only through `verify()`.
DatasetDef query(const QString &name, const QString &tableName, const QStringList &columns,
                 const QString &where, const QString &orderBy)
{
    DatasetDef d = table(name, tableName, columns, orderBy);
    d.where = where;
    d.query = true;
    return d;
}

// Option columns bound only by the POS program: every other program drops them, while POS drops
// "desgloseiva" instead.
const QStringList PosOptionColumns{
    QStringLiteral("impresoratick_tpv"), QStringLiteral("desgloseiva_tpv"), QStringLiteral("activarvisor"),
    QStringLiteral("caractereslineavisor"), QStringLiteral("alingvisor"), QStringLiteral("modovisor"),
    QStringLiteral("puertovisor")};

// Every program gets ID, NOMBRE and PASS first, followed by a program-specific subset of the
// rights columns.
QStringList operatorColumns(Program p)
{
    const QStringList &rights = rightsColumns();
    QStringList r;
    switch (p) {
    // Takes the first 30 rights columns, or all of them if there are fewer.
    case Program::Console: r = rights.mid(0, 30); break;
    case Program::Config: r = rights; break;
    case Program::Pos: {
        QStringList drop{QStringLiteral("CODDELCAD"), QStringLiteral("CODGESIMP"), QStringLiteral("CODGESSEG"),
                         QStringLiteral("DISINFORMES")};
        // Adds INFORME1 through INFORME13 to the dropped rights.
        for (int i = 1; i <= 13; ++i)
            drop << QStringLiteral("INFORME%1").arg(i);
        r = without(rights, drop);
        break;
    }
    case Program::Listings:
        r = without(rights, {QStringLiteral("CODDELCAD"), QStringLiteral("CODGESIMP"), QStringLiteral("CODGESSEG")});
        break;
    }
    return QStringList{QStringLiteral("ID"), QStringLiteral("NOMBRE"), QStringLiteral("PASS")} + r;
}

} // namespace

// The four common datasets come first for every program. The branches below then add per-program
// ones. The Console and Listings programs both define "Udart" and "QSQLCuentas", but no single
// program gets two datasets with the same name.
QList<DatasetDef> TDatos::definitions(Program p)
{
    const bool console = p == Program::Console, config = p == Program::Config, pos = p == Program::Pos,
               listings = p == Program::Listings;
    QList<DatasetDef> d;
    d << table(QStringLiteral("Opciones"), QStringLiteral("opciones"),
               pos ? without(optionColumns(), {QStringLiteral("desgloseiva")}) : without(optionColumns(), PosOptionColumns));
    d << table(QStringLiteral("Operadores"), QStringLiteral("operadores"), operatorColumns(p));
    d << table(QStringLiteral("TContador"), QStringLiteral("contador"));
    d << table(QStringLiteral("tasas"), QStringLiteral("tasas"), {}, QStringLiteral("valor DESC"));
    if (console) {
        d << table(QStringLiteral("Puestos"), QStringLiteral("puestos"));
        d << table(QStringLiteral("Grupos"), QStringLiteral("Grupos"));
    }
    if (console || config || listings) {
        d << table(QStringLiteral("Bonos"), QStringLiteral("bonos"));
        d << table(QStringLiteral("Copias"), QStringLiteral("copias"));
        d << table(QStringLiteral("Recargas"), QStringLiteral("recargas"));
    }
    if (console || config) {
        d << table(QStringLiteral("Impresoras"), QStringLiteral("impresoras"));
        d << table(QStringLiteral("Tarifas"), QStringLiteral("tarifas"));
        // A detail of "Tarifas": `selectSql()` adds "id_tarifa = ?", and `select()` binds the
        // master's key to it.
        DatasetDef lin = table(QStringLiteral("lintarifas"), QStringLiteral("lintarifas"), {},
                               QStringLiteral("id_tarifa, franja_fin"));
        lin.masterDataset = QStringLiteral("Tarifas");
        lin.detailColumn = QStringLiteral("id_tarifa");
        d << lin;
        d << table(QStringLiteral("Franjas"), QStringLiteral("franjas"), {}, QStringLiteral("franja_fin"));
    }
    if (console)
        d << table(QStringLiteral("Udart"), QStringLiteral("udart"));
    if (listings)
        d << table(QStringLiteral("Udart"), QStringLiteral("udart"), allColumns(QStringLiteral("udart")).mid(0, 6));
    if (pos)
        d << table(QStringLiteral("Udart_tpv"), QStringLiteral("udart_tpv"));
    if (config || pos || listings)
        d << table(QStringLiteral("Articulos"), QStringLiteral("articulos"), {}, QStringLiteral("CODIGO"));
    if (pos || listings) {
        d << table(QStringLiteral("Familias"), QStringLiteral("familias"), {}, QStringLiteral("familia"));
        DatasetDef turnos = table(QStringLiteral("Turnos"), QStringLiteral("turnos"));
        // `selectSql()` turns this into " LIMIT 10".
        turnos.limit = 10;
        d << turnos;
        // No condition and no order, so the ticket rows come in table order.
        d << query(QStringLiteral("QT"), QStringLiteral("ticket"),
                   {QStringLiteral("ID_TICK"), QStringLiteral("NUM_TICKET"), QStringLiteral("FECHA"),
                    QStringLiteral("HORA"), QStringLiteral("IMPORTE")},
                   {}, {});
    }
    if (console) {
        d << query(QStringLiteral("QSQLCuentas"), QStringLiteral("cuentas"),
                   {QStringLiteral("Login"), QStringLiteral("Nombre"), QStringLiteral("Tipo"), QStringLiteral("Tarifa"),
                    QStringLiteral("Escritorio")},
                   QStringLiteral("Tipo <> '9'"), QStringLiteral("Login ASC"));
        d << query(QStringLiteral("QSQLCodigos"), QStringLiteral("cuentas"),
                   {QStringLiteral("Login"), QStringLiteral("Tipo"), QStringLiteral("Tarifa"), QStringLiteral("Escritorio")},
                   QStringLiteral("Tipo = '9'"), QStringLiteral("Login ASC"));
    }
    // Empty columns mean every column of cuentas, with no condition.
    if (listings)
        d << query(QStringLiteral("QSQLCuentas"), QStringLiteral("cuentas"), {}, {}, QStringLiteral("Login"));
    return d;
}

TDatos::TDatos(Database &db, Program program) : db_(db), program_(program), defs_(definitions(program)) {}

// Searches linearly and returns the first case-insensitive match. The pointer points into `defs_`.
const DatasetDef *TDatos::dataset(const QString &name) const
{
    for (const DatasetDef &d : defs_)
        if (d.name.compare(name, Qt::CaseInsensitive) == 0)
            return &d;
    return nullptr;
}

// Same lookup as `dataset()`, but an unknown name throws instead of returning null.
const DatasetDef &TDatos::def(const QString &name) const
{
    const DatasetDef *d = dataset(name);
    if (!d)
        throw DbError(QStringLiteral("The data module has no dataset \"%1\".").arg(name));
    return *d;
}

namespace {

// The live schema is looked up by lowercased table and column names. The kind check runs only for
// columns the static schema knows; any other column only has to exist. The first problem found
// throws.
void check(const DatasetDef &d, const LiveSchema &live, DbEngine engine)
{
    const auto t = live.constFind(d.table.toLower());
    if (t == live.constEnd())
        throw DbError(QStringLiteral("The dataset \"%1\" cannot open: the database lacks the table \"%2\".").arg(d.name, d.table));
    const TableDef *schema = schemaTable(d.table);
    for (const QString &c : d.columns) {
        const auto col = t->constFind(c.toLower());
        if (col == t->constEnd())
            throw DbError(QStringLiteral("The dataset \"%1\" cannot open: the database lacks the column \"%2.%3\".")
                              .arg(d.name, d.table, c));
        const ColumnDef *cd = schema ? schema->column(c) : nullptr;
        if (cd && !kindMatches(engine, cd->kind, *col))
            throw DbError(QStringLiteral("The dataset \"%1\" cannot open: the column \"%2.%3\" is of the type \"%4\", "
                                         "which does not hold the values the program binds to it.")
                              .arg(d.name, d.table, c, *col));
    }
}

} // namespace

// Query datasets are skipped here. Because `check()` throws, `open_` stays false unless every
// table passes.
void TDatos::open()
{
    const LiveSchema live = liveSchema(db_);
    for (const DatasetDef &d : defs_)
        if (!d.query)
            check(d, live, db_.engine());
    open_ = true;
}

// Reads the live schema afresh on each call.
void TDatos::verify(const QString &dataset)
{
    check(def(dataset), liveSchema(db_), db_.engine());
}

// For "lintarifas" this gives "SELECT <columns> FROM lintarifas WHERE id_tarifa = ? ORDER BY
// id_tarifa, franja_fin". For the Console program's "QSQLCuentas" it gives "... WHERE Tipo <> '9'
// ORDER BY Login ASC". A fixed condition and the detail link are joined with AND.
QString TDatos::selectSql(const QString &dataset) const
{
    const DatasetDef &d = def(dataset);
    QString sql = QStringLiteral("SELECT %1 FROM %2").arg(d.columns.join(QStringLiteral(", ")), d.table);
    QStringList conditions;
    if (!d.where.isEmpty())
        conditions << d.where;
    if (!d.detailColumn.isEmpty())
        conditions << d.detailColumn + QStringLiteral(" = ?");
    if (!conditions.isEmpty())
        sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    if (!d.orderBy.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + d.orderBy;
    if (d.limit > 0)
        sql += QStringLiteral(" LIMIT %1").arg(d.limit);
    return sql;
}

// For a dataset with no detail column, `masterKey` is ignored and nothing is bound. An unknown
// dataset name throws before any statement is made.
QSqlQuery TDatos::select(const QString &dataset, const QVariant &masterKey)
{
    const DatasetDef &d = def(dataset);
    Query q(db_, selectSql(dataset));
    QSqlQuery &qt = q.raw();   // asked for first: the statement runs once, through Qt's driver
    if (!d.detailColumn.isEmpty())
        q.bind(masterKey);
    q.exec();
    return std::move(qt);
}

// Runs the SELECT through `select()` and copies every row into memory as a record.
QList<QSqlRecord> TDatos::rows(const QString &dataset, const QVariant &masterKey)
{
    QSqlQuery q = select(dataset, masterKey);
    QList<QSqlRecord> list;
    while (q.next())
        list << q.record();
    return list;
}

} // namespace orv
