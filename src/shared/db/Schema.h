#pragma once
// The shared schema of all four programs, for both engines. The programs never create tables;
// venue-db does, through createSchema().
#include <QString>
#include <QStringList>
#include <QList>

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

// Creates every table (and, on PostgreSQL, the citext extension). Fails on an existing table.
void createSchema(Database &db);

// Missing tables and columns, as "table" or "table.column" (empty when the schema is complete).
QStringList missingSchemaItems(Database &db);

} // namespace orv
