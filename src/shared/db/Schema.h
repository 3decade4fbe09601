#pragma once
// The shared schema of all four programs, for both engines. The programs never create tables;
// venue-db does, through createSchema().
#include <QString>
#include <QStringList>
#include <QList>
#include <QHash>
#include "shared/db/Database.h"

namespace orv {

class Database;

enum class ColKind { Text, Int, Small, Byte, Bit, Money, Float, Memo, DateTime, TimeOfDay, Identity };

struct ColumnDef {
    QString name;
    ColKind kind;
    int size = 20;          // text(n)
    bool primaryKey = false;
    bool unique = false;
};

struct TableDef {
    QString name;
    QList<ColumnDef> columns;
    const ColumnDef *column(const QString &name) const;   // case-insensitive
};

const QList<TableDef> &schemaTables();                     // every table, opciones included
const TableDef *schemaTable(const QString &name);          // case-insensitive
// The 67 rights columns of operadores and esquemas_op, in table order.
const QStringList &rightsColumns();

// The indexes createSchema() makes, as CREATE INDEX statements valid on both engines.
const QStringList &schemaIndexes();

// Creates every table and index (and, on PostgreSQL, the citext extension). Fails on an existing table.
void createSchema(Database &db);

// Adds the indexes of schemaIndexes() a database made by an earlier version lacks (by name), in
// one transaction; an earlier index that an added one serves whole is dropped, nothing else is
// dropped or changed. Returns the names added (empty when none was
// missing). Throws DbError when they cannot be made (a read-only file, a role that does not own
// the tables).
QStringList addMissingIndexes(Database &db);

// The columns added to existing tables since databases were first made, as "table.column".
const QStringList &schemaAddedColumns();
// Adds those a database made by an earlier version lacks (empty columns; a table that is missing
// altogether is left to the schema check), in one transaction. Returns the ones added. Throws
// DbError when they cannot be added (a read-only file, a role that does not own the tables).
QStringList addMissingColumns(Database &db);

// Missing tables and columns, as "table" or "table.column" (empty when the schema is complete).
QStringList missingSchemaItems(Database &db);

// The CREATE TABLE statement of one table for an engine (kinds mapped as the design's table says).
QString createTableSql(const TableDef &table, DbEngine engine);

// The tables and columns the database holds: lower-case table -> lower-case column -> declared
// type (lower case; PostgreSQL gives "citext" for the extension's type).
using LiveSchema = QHash<QString, QHash<QString, QString>>;
LiveSchema liveSchema(Database &db);
// Whether a column declared so can deliver a value of the kind (SQLite keeps date-times as text).
bool kindMatches(DbEngine engine, ColKind kind, const QString &declaredType);

} // namespace orv
