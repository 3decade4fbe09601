#pragma once
// Rows handed to a report, held in memory; fields are found by name ignoring letter case (the first
// of two equal names wins), because PostgreSQL lower-cases column aliases that SQLite keeps.
#include <QStringList>
#include <QVariant>
#include <vector>

class QSqlQuery;

namespace orv::report {

struct SortKey {
    QString field;
    bool descending = false;
};

class RowSet {
public:
    RowSet() = default;
    static RowSet fromQuery(QSqlQuery &q);      // every row of an executed SELECT
    static RowSet fromRows(QStringList fields, std::vector<QVariantList> rows);

    int field(QStringView name) const;          // -1 when absent
    QVariant value(int row, int field) const;   // null when out of range
    QStringList fieldNames() const { return fields_; }
    int size() const { return int(rows_.size()); }
    bool isEmpty() const { return rows_.empty(); }

    RowSet slice(int first, int count) const;   // clamped to what exists
    void sort(const QList<SortKey> &keys);      // stable; unknown fields are ignored

private:
    QStringList fields_;
    std::vector<QVariantList> rows_;
};

} // namespace orv::report
