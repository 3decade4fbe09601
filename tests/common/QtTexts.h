#pragma once
// Qt's own texts as a window of the program would show them now: the standard buttons of a
// dialog, the date and money of the default locale.
#include <QDate>
#include <QDialogButtonBox>
#include <QLocale>
#include <QPushButton>
#include <QStringList>
#include "shared/money/Money.h"

namespace orvtest {

struct QtTexts {
    QString ok, cancel, date, money;
    static QtTexts now()
    {
        QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        return {box.button(QDialogButtonBox::Ok)->text(), box.button(QDialogButtonBox::Cancel)->text(),
                QLocale().toString(QDate(2026, 12, 12), QLocale::ShortFormat),
                orv::Money::fromRaw(12345000).toCurrencyString()};
    }
    // What a Spanish and an English program show.
    static QtTexts spanish() { return {QStringLiteral("Aceptar"), QStringLiteral("Cancelar"), QStringLiteral("12/12/26"), QStringLiteral("1234,50\u00a0€")}; }
    static QtTexts english() { return {QStringLiteral("OK"), QStringLiteral("Cancel"), QStringLiteral("12/12/2026"), QStringLiteral("€1,234.50")}; }
    bool operator==(const QtTexts &) const = default;
};

inline char *toString(const QtTexts &t)
{
    const QStringList parts = {t.ok, t.cancel, t.date, t.money};
    return qstrdup(parts.join(QStringLiteral(" | ")).toUtf8().constData());
}

} // namespace orvtest
