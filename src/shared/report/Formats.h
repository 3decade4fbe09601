#pragma once
// Turning a value into the text a report item prints. Built-in names:
//   ""           the value's own text (numbers in the locale, date-times as short date + long time)
//   currency     money: an integer (or integer text) is 1/10000 units as stored, a double is whole units
//   integer, number:N (N decimals), hms (seconds as H:MM:SS), time (hh:mm:ss), shortdate,
//   longtime (the locale's long time without its zone), datetime, date:<Qt pattern>
// A program adds its own (published handler names of the listings); a formatter that returns
// nothing or throws leaves the default text.
#include "platform/ProgramLanguage.h"
#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

namespace orv::report {

class RowSet;

struct FormatArgs {
    QVariant value;
    const RowSet *rows = nullptr;
    int row = -1;
    QLocale locale;
};
using Formatter = std::function<std::optional<QString>(const FormatArgs &)>;
// The same text made from a local date-time's day and time, for a formatter that reads no more
// of a value: a listing's stored date-times are formatted without a QDateTime of each.
using DayTimeFormatter = std::function<QString(QDate day, QTime time, const QLocale &locale)>;

class Formatters {
public:
    static Formatters builtins();
    void add(const QString &name, Formatter f);     // replaces one of the same name (case ignored)
    const Formatter *find(QStringView name) const;  // also "number:N" and "date:<pattern>"
    // The day-and-time form of a built-in date formatter (null for any other, or once replaced);
    // for a valid local date-time it gives what the formatter gives for QDateTime(day, time).
    const DayTimeFormatter *findDayTime(QStringView name) const;
    QStringList names() const;
    // The default text of a value, then the named formatter over it. `known` is false when the
    // name is neither empty nor a formatter (the text then stays the default).
    QString apply(QStringView name, const QVariant &value, const QLocale &locale,
                  const RowSet *rows = nullptr, int row = -1, bool *known = nullptr) const;
private:
    QHash<QString, Formatter> byName_;   // lower-cased name
    QHash<QString, DayTimeFormatter> dayTime_;
    QStringList order_;
};

QString defaultText(const QVariant &v, const QLocale &locale);
// defaultText() of a local QDateTime(day, time).
QString defaultDateTimeText(QDate day, QTime time, const QLocale &locale);
using orv::longTimeWithoutZone;

} // namespace orv::report
