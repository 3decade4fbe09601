#pragma once
// A row read by Query::readRow() as the values its calls stand for, appended to a list: lets a
// test compare the typed reader with value() and with Qt's own driver, value for value.
#include "shared/db/Query.h"
#include <QDateTime>
#include <QVariantList>

namespace orvtest {

inline void leerFila(const orv::Query &q, const std::vector<orv::Query::ReadAs> &columns, QVariantList &row)
{
    struct EnLista final : orv::Query::RowSink {
        QVariantList &row;
        explicit EnLista(QVariantList &r) : row(r) {}
        void null(const QVariant &v) override { row.append(v); }
        void integer(qlonglong n, bool narrow) override { row.append(narrow ? QVariant(int(n)) : QVariant(n)); }
        void real(double x) override { row.append(QVariant(x)); }
        void localDateTime(QDate day, QTime time) override { row.append(QVariant(QDateTime(day, time))); }
        void value(QVariant v) override { row.append(std::move(v)); }
        void text(const char *utf8, int size) override { row.append(QVariant(QString::fromUtf8(utf8, size))); }
    } en(row);
    q.readRow(columns, en);
}

} // namespace orvtest
