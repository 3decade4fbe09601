#include "shared/db/Dialect.h"
#include "shared/db/DbInternal.h"

#include <QLocale>

namespace orv {

namespace {

const char *DateTimeFormat = "yyyy-MM-dd HH:mm:ss.zzz";
const char *DateFormat = "yyyy-MM-dd";
const char *TimeFormat = "HH:mm:ss.zzz";
const QDate TimeOfDayDay(1900, 1, 1);

} // namespace

QString Dialect::forUpdate() const
{
    return engine_ == DbEngine::PostgreSQL ? QStringLiteral(" FOR UPDATE") : QString();
}

QString Dialect::now() const
{
    // Both are fixed for the whole statement, so FECHA and HORA stamped in one INSERT are equal.
    if (engine_ == DbEngine::SQLite)
        return QStringLiteral("strftime('%Y-%m-%d %H:%M:%f','now','localtime')");
    return QStringLiteral("LOCALTIMESTAMP(3)");
}

QString Dialect::dateOnly(const QString &expr) const
{
    if (engine_ == DbEngine::SQLite)
        return QStringLiteral("substr(%1, 1, 10)").arg(expr);
    return QStringLiteral("CAST(%1 AS DATE)").arg(expr);
}

QString Dialect::timeOnly(const QString &expr) const
{
    if (engine_ == DbEngine::SQLite)
        return QStringLiteral("substr(%1, 12, 12)").arg(expr);
    return QStringLiteral("CAST(%1 AS TIME(3))").arg(expr);
}

// Values are bound as text in the stored layout on both engines: PostgreSQL takes it for the
// parameter's timestamp, date or time type, and no time-zone conversion of the driver intervenes.
QVariant Dialect::dateTimeValue(const QDateTime &dt) const
{
    if (!dt.isValid())
        return QVariant(QMetaType::fromType<QString>());
    return QLocale::c().toString(dt, QLatin1String(DateTimeFormat));
}

QVariant Dialect::dateValue(const QDate &d) const
{
    if (!d.isValid())
        return QVariant(QMetaType::fromType<QString>());
    return QLocale::c().toString(d, QLatin1String(DateFormat));
}

QVariant Dialect::timeOfDayValue(const QTime &t) const
{
    if (!t.isValid())
        return QVariant(QMetaType::fromType<QString>());
    return dateTimeValue(QDateTime(TimeOfDayDay, t));
}

QVariant Dialect::timeValue(const QTime &t) const
{
    if (!t.isValid())
        return QVariant(QMetaType::fromType<QString>());
    return QLocale::c().toString(t, QLatin1String(TimeFormat));
}

namespace {

template<typename View>
char16_t at(View s, qsizetype i)
{
    return QChar(s[i]).unicode();
}

// Digits of a fixed width from `at`; -1 when one is not a digit.
template<typename View>
int fixedDigits(View s, qsizetype from, int width)
{
    int v = 0;
    for (qsizetype i = from; i < from + width; ++i) {
        const char16_t c = at(s, i);
        if (c < u'0' || c > u'9')
            return -1;
        v = v * 10 + (c - u'0');
    }
    return v;
}

// The stored layout read by hand ("yyyy-MM-dd", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm:ss.zzz",
// also with 'T'): a listing reads thousands of these, and the general parser costs several times
// the statement. Invalid when the text has another shape.
template<typename View>
QDate storedDateOf(View s)
{
    if (s.size() < 10 || at(s, 4) != u'-' || at(s, 7) != u'-')
        return {};
    const int y = fixedDigits(s, 0, 4);
    return y < 0 ? QDate() : QDate(y, fixedDigits(s, 5, 2), fixedDigits(s, 8, 2));
}

template<typename View>
bool storedDayTimeOf(View s, QDate &day, QTime &time)
{
    const qsizetype n = s.size();
    if (n != 10 && n != 19 && n != 23)
        return false;
    const QDate d = storedDateOf(s);
    if (!d.isValid())
        return false;
    if (n == 10) {
        day = d;
        time = QTime(0, 0);
        return true;
    }
    if ((at(s, 10) != u' ' && at(s, 10) != u'T') || at(s, 13) != u':' || at(s, 16) != u':' || (n == 23 && at(s, 19) != u'.'))
        return false;
    const int h = fixedDigits(s, 11, 2), m = fixedDigits(s, 14, 2), sec = fixedDigits(s, 17, 2);
    const int ms = n == 23 ? fixedDigits(s, 20, 3) : 0;
    if (h < 0 || m < 0 || sec < 0 || ms < 0 || !QTime::isValid(h, m, sec, ms))
        return false;
    day = d;
    time = QTime(h, m, sec, ms);
    return true;
}

template<typename View>
QDateTime storedDateTimeOf(View s)
{
    QDate d;
    QTime t;
    return storedDayTimeOf(s, d, t) ? QDateTime(d, t) : QDateTime();
}

QDate storedDate(QStringView s)
{
    return storedDateOf(s);
}

QDateTime storedDateTime(QStringView s)
{
    return storedDateTimeOf(s);
}

} // namespace

QDateTime Dialect::toDateTime(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return {};
    switch (v.metaType().id()) {
    case QMetaType::QDateTime:
        return v.toDateTime();
    case QMetaType::QDate:
        return v.toDate().startOfDay();
    case QMetaType::QTime:
        return QDateTime(TimeOfDayDay, v.toTime());
    default:
        break;
    }
    const QString s = v.toString().trimmed();
    if (QDateTime stored = storedDateTime(s); stored.isValid())
        return stored;
    for (const char *f : {"yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss.zzz",
                          "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd HH:mm", "yyyy-MM-dd"}) {
        const QDateTime dt = QDateTime::fromString(s, QLatin1String(f));
        if (dt.isValid())
            return dt;
    }
    return {};
}

QDate Dialect::toDate(const QVariant &v)
{
    if (v.metaType().id() != QMetaType::QString)
        return v.toDate();
    const QString *s = static_cast<const QString *>(v.constData());
    if (s->size() == 10)
        if (const QDate d = storedDate(*s); d.isValid())
            return d;
    return QDate::fromString(*s, Qt::ISODate);
}

Money Dialect::toMoney(const QVariant &v)
{
    const int type = v.typeId();
    // The engines' integers (1/10000 units): read in place, not through QVariant's conversion.
    if (type == QMetaType::LongLong)
        return Money::fromRaw(*static_cast<const qlonglong *>(v.constData()));
    if (type == QMetaType::Int)
        return Money::fromRaw(*static_cast<const int *>(v.constData()));
    if (type == QMetaType::QString) {
        // An exact numeric from PostgreSQL, such as "1234" or "1234.5000" (raw units).
        const QString s = v.toString().trimmed();
        const int dot = s.indexOf(QLatin1Char('.'));
        if (dot >= 0) {
            const qlonglong whole = s.left(dot).toLongLong();
            const QString frac = s.mid(dot + 1);
            const bool up = !frac.isEmpty() && frac.at(0) >= QLatin1Char('5');
            const bool neg = s.startsWith(QLatin1Char('-'));
            return Money::fromRaw(whole + (up ? (neg ? -1 : 1) : 0));
        }
        return Money::fromRaw(s.toLongLong());
    }
    return Money::fromRaw(v.toLongLong());
}

namespace detail {

QDate storedDate(QLatin1String text)
{
    return storedDateOf(text);
}

QDateTime storedDateTime(QLatin1String text)
{
    return storedDateTimeOf(text);
}

bool storedDayTime(QLatin1String text, QDate &day, QTime &time)
{
    return storedDayTimeOf(text, day, time);
}

} // namespace detail

} // namespace orv
