#pragma once
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QVariant>
#include "shared/money/Money.h"

namespace orv {

enum class DbEngine { SQLite, PostgreSQL };

// What differs between the two engines in a statement's text and in the values bound and read.
class Dialect {
public:
    explicit Dialect(DbEngine e) : engine_(e) {}
    DbEngine engine() const { return engine_; }
    QString now() const;                           // the server's now, as an SQL expression
    QString dateOnly(const QString &expr) const;   // the day of a date-time expression, comparable with dateValue()
    QString timeOnly(const QString &expr) const;   // its time of day, comparable with timeValue()
    // What a SELECT ends with to lock the rows it reads until the transaction ends: FOR UPDATE on
    // PostgreSQL; nothing on SQLite, whose writer lock (BEGIN IMMEDIATE) already holds them.
    QString forUpdate() const;
    // Values to bind for the kinds of DESIGN section 5.
    QVariant dateTimeValue(const QDateTime &dt) const;
    QVariant dateValue(const QDate &d) const;      // a day, for comparisons with dateOnly()
    QVariant timeOfDayValue(const QTime &t) const; // stored on 1900-01-01
    QVariant timeValue(const QTime &t) const;      // for comparisons with timeOnly()
    // Reading back.
    static QDateTime toDateTime(const QVariant &v);
    static QDate toDate(const QVariant &v);        // a QDate, or a "yyyy-MM-dd" (ISO) text
    static Money toMoney(const QVariant &v);   // raw 1/10000 units (also an exact numeric's text)
    static QVariant moneyValue(Money m) { return QVariant::fromValue<qlonglong>(m.raw()); }
private:
    DbEngine engine_;
};

} // namespace orv
