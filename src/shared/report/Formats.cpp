/*
 * Converts database values into report text. defaultText gives a value's plain text, and a
 * Formatters table maps case-insensitive names to callbacks that may refuse a value. builtins
 * fills the table, and each date formatter it adds also registers a day-and-time form in a second
 * table. apply is the entry point. It looks a name up, then tries the number:N and date:pattern
 * forms. It falls back to defaultText whenever a formatter refuses or throws, or the name is
 * unknown.
 */
#include "shared/report/Formats.h"
#include "shared/money/Formatos.h"

#include "shared/db/Database.h"

namespace orv::report {

namespace {

bool isIntegral(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Long: case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

// Valid whenever the date is, so a time-only value needs some valid day to pass.
struct DayTime {
    QDate date;
    QTime time;
    bool isValid() const { return date.isValid(); }
    QDateTime toDateTime() const { return QDateTime(date, time); }
};

// Reads n decimal digits from index from, or -1 if any is not a digit; a -1 makes the QDate or
// QTime built from it invalid. The caller keeps from + n within the string.
int digits(const QString &s, int from, int n)
{
    int v = 0;
    for (int i = from; i < from + n; ++i) {
        const char16_t c = s[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        v = v * 10 + (c - u'0');
    }
    return v;
}

// SQLite hands dates over as text ("yyyy-MM-dd HH:mm:ss.zzz"): read that shape directly, as a
// listing formats thousands of them; anything else goes through the database layer's reader.
DayTime asDateTime(const QVariant &v)
{
    if (v.typeId() == QMetaType::QTime)
        return {QDate(1900, 1, 1), v.toTime()};
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString();
        if (s.size() >= 10 && s[4] == u'-' && s[7] == u'-') {
            const QDate d(digits(s, 0, 4), digits(s, 5, 2), digits(s, 8, 2));
            // Exactly ten characters is a day alone, read as midnight.
            if (s.size() == 10 && d.isValid())
                return {d, QTime(0, 0)};
            if (s.size() >= 19 && (s[10] == u' ' || s[10] == u'T') && s[13] == u':' && s[16] == u':') {
                int ms = 0;
                // Milliseconds are read only in the 23-character form with a dot at index 19; a
                // bad digit gives -1, which the check below rejects while std::max keeps it out of
                // the QTime.
                if (s.size() == 23 && s[19] == u'.')
                    ms = digits(s, 20, 3);
                const QTime t(digits(s, 11, 2), digits(s, 14, 2), digits(s, 17, 2), std::max(0, ms));
                if (d.isValid() && t.isValid() && (s.size() == 19 || (s.size() == 23 && ms >= 0)))
                    return {d, t};
            }
        }
    }
    // Any other shape or type, and any fast-path text that failed its checks, goes to the database
    // layer's reader.
    const QDateTime dt = Dialect::toDateTime(v);
    return {dt.date(), dt.time()};
}

std::optional<Money> asMoney(const QVariant &v)
{
    if (v.isNull())
        return std::nullopt;
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
        return Money::fromDouble(v.toDouble());
    if (isIntegral(v))
        return Money::fromRaw(v.toLongLong());
    bool ok = false;
    // Text is tried as an integer first, so "12345" is raw stored units, while "1.5" fails that
    // and is read as a double of whole units.
    const qlonglong raw = v.toString().trimmed().toLongLong(&ok);
    if (ok)
        return Money::fromRaw(raw);
    const double d = v.toString().trimmed().toDouble(&ok);
    if (ok)
        return Money::fromDouble(d);
    return std::nullopt;
}

} // namespace

QString defaultText(const QVariant &v, const QLocale &locale)
{
    if (v.isNull() || !v.isValid())
        return {};
    switch (v.typeId()) {
    case QMetaType::Double: case QMetaType::Float: {
        // Two decimals, then trailing zeros and a bare separator are trimmed: 3.50 gives "3.5" and
        // 3.00 gives "3".
        QString s = locale.toString(v.toDouble(), 'f', 2);
        const QString point = locale.decimalPoint();
        if (s.contains(point)) {
            while (s.endsWith(u'0'))
                s.chop(1);
            if (s.endsWith(point))
                s.chop(point.size());
        }
        return s;
    }
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        return defaultDateTimeText(dt.date(), dt.time(), locale);
    }
    case QMetaType::QDate:
        return locale.toString(v.toDate(), QLocale::ShortFormat);
    case QMetaType::QTime:
        return longTimeWithoutZone(v.toTime(), locale);
    case QMetaType::Bool:
        // Booleans print as 1 or 0 rather than true or false.
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    default:
        return v.toString();
    }
}

QString defaultDateTimeText(QDate day, QTime time, const QLocale &locale)
{
    return locale.toString(day, QLocale::ShortFormat) + u' ' + longTimeWithoutZone(time, locale);
}

Formatters Formatters::builtins()
{
    Formatters f;
    f.add(QStringLiteral("currency"), [](const FormatArgs &a) -> std::optional<QString> {
        if (auto m = asMoney(a.value))
            return m->toCurrencyString(a.locale);
        return std::nullopt;
    });
    f.add(QStringLiteral("integer"), [](const FormatArgs &a) -> std::optional<QString> {
        bool ok = false;
        const double d = a.value.toDouble(&ok);
        if (!ok)
            return std::nullopt;
        // std::llround rounds halves away from zero, so 2.5 prints as 3, with the locale's group
        // separators.
        return a.locale.toString(qlonglong(std::llround(d)));
    });
    f.add(QStringLiteral("hms"), [](const FormatArgs &a) -> std::optional<QString> {
        bool ok = false;
        const qlonglong s = a.value.toLongLong(&ok);
        if (!ok)
            return std::nullopt;
        return FormatoHMS(s);
    });
    // Each date formatter also in its day-and-time form. One that prints only the day reads a
    // QDate as it is (its start of day, a local date-time made for nothing, has that same day).
    const auto addDate = [&f](const QString &name, bool dayOnly, QString (*fn)(const DayTime &, const QLocale &)) {
        // A day-only formatter reads a QDate straight from the variant; every other value goes
        // through asDateTime and is refused when no valid day comes out.
        f.add(name, [fn, dayOnly](const FormatArgs &a) -> std::optional<QString> {
            if (dayOnly && a.value.typeId() == QMetaType::QDate) {
                const QDate day = *static_cast<const QDate *>(a.value.constData());
                if (!day.isValid())
                    return std::nullopt;
                return fn(DayTime{day, QTime()}, a.locale);
            }
            const DayTime dt = asDateTime(a.value);
            if (!dt.isValid())
                return std::nullopt;
            return fn(dt, a.locale);
        });
        // The day-and-time form calls the same function, so both give the same text for the same
        // day and time.
        f.dayTime_.insert(name, [fn](QDate day, QTime time, const QLocale &l) { return fn(DayTime{day, time}, l); });
    };
    addDate(QStringLiteral("time"), false, [](const DayTime &d, const QLocale &) { return d.time.toString(QStringLiteral("hh:mm:ss")); });
    addDate(QStringLiteral("shortdate"), true, [](const DayTime &d, const QLocale &l) { return l.toString(d.date, QLocale::ShortFormat); });
    addDate(QStringLiteral("longtime"), false, [](const DayTime &d, const QLocale &l) { return longTimeWithoutZone(d.time, l); });
    addDate(QStringLiteral("datetime"), false, [](const DayTime &d, const QLocale &l) { return defaultDateTimeText(d.date, d.time, l); });
    return f;
}

void Formatters::add(const QString &name, Formatter f)
{
    // Keys are lower-cased; order_ keeps the first spelling and position of each name, and adding
    // it again replaces only its callback.
    const QString key = name.toLower();
    if (!byName_.contains(key))
        order_ << name;
    byName_.insert(key, std::move(f));
    // Replacing a built-in date formatter drops its day-and-time form, which would no longer match
    // the new callback.
    dayTime_.remove(key);
}

const DayTimeFormatter *Formatters::findDayTime(QStringView name) const
{
    // Checked first so an empty table skips the lower-cased copy of the name.
    if (dayTime_.isEmpty())
        return nullptr;
    auto it = dayTime_.constFind(name.toString().toLower());
    return it == dayTime_.constEnd() ? nullptr : &it.value();
}

const Formatter *Formatters::find(QStringView name) const
{
    auto it = byName_.constFind(name.toString().toLower());
    return it == byName_.constEnd() ? nullptr : &it.value();
}

QStringList Formatters::names() const
{
    // The parametric forms are not in the table, so one example of each is appended for listing.
    return order_ + QStringList{QStringLiteral("number:2"), QStringLiteral("date:dd/MM/yyyy")};
}

QString Formatters::apply(QStringView name, const QVariant &value, const QLocale &locale,
                          const RowSet *rows, int row, bool *known) const
{
    // The default text only where it is the answer: most values a formatter takes never need it.
    const auto def = [&] { return defaultText(value, locale); };
    // known stays true unless the name falls through every branch below.
    if (known)
        *known = true;
    if (name.isEmpty())
        return def();
    FormatArgs a{value, rows, row, locale};
    try {
        if (const Formatter *f = find(name)) {
            if (auto s = (*f)(a))
                return *s;
            return def();
        }
        if (name.startsWith(u"number:")) {
            bool okDecimals = false, ok = false;
            // The decimals are read from the text after "number:". A count outside 0..10 or
            // unparsable, or a value that is not a number, leaves the default text. "number:3" on
            // 2.5 gives 2.500 with the locale's separator.
            const int decimals = name.mid(7).toInt(&okDecimals);
            const double d = value.toDouble(&ok);
            if (!ok || !okDecimals || decimals < 0 || decimals > 10)
                return def();
            return locale.toString(d, 'f', decimals);
        }
        if (name.startsWith(u"date:")) {
            const DayTime dt = asDateTime(value);
            // The text after "date:" is a Qt date-time pattern applied to the value as a local
            // QDateTime.
            return dt.isValid() ? locale.toString(dt.toDateTime(), name.mid(5).toString()) : def();
        }
    } catch (...) {
        return def();   // a handler that fails leaves the text as it was
    }
    if (known)
        *known = false;
    return def();
}

} // namespace orv::report
