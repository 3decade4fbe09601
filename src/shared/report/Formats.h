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
    QString defaultText;
    QLocale locale;
};
using Formatter = std::function<std::optional<QString>(const FormatArgs &)>;

class Formatters {
public:
    static Formatters builtins();
    void add(const QString &name, Formatter f);     // replaces one of the same name (case ignored)
    const Formatter *find(QStringView name) const;  // also "number:N" and "date:<pattern>"
    QStringList names() const;
    // The default text of a value, then the named formatter over it. `known` is false when the
    // name is neither empty nor a formatter (the text then stays the default).
    QString apply(QStringView name, const QVariant &value, const QLocale &locale,
                  const RowSet *rows = nullptr, int row = -1, bool *known = nullptr) const;
private:
    QHash<QString, Formatter> byName_;   // lower-cased name
    QStringList order_;
};

QString defaultText(const QVariant &v, const QLocale &locale);
using orv::longTimeWithoutZone;

} // namespace orv::report
