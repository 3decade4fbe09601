#pragma once
// The program's active language beyond its own windows: Qt's own texts (the standard buttons,
// the print and file dialogs) and the locale that formats dates, numbers and money. All four
// programs call apply() once their language is known and again whenever it changes, so they show
// the same dates and money whatever the machine's LANG says.
#include <QLocale>
#include <QString>
#include <QTime>

namespace orv {

class Translator;

class ProgramLanguage {
public:
    // "es", "en", ... for a language named as the language files name it ("Español", "English");
    // "" for a name it does not know (Qt's texts stay English). With no name at all (no language
    // file) the position decides: the shipped files list Spanish first, English second.
    static QString code(const QString &languageName, int oneBased);
    // The locale of that language. The money is the venue's, not the language's: every language
    // keeps the euro and day-first dates, so a switch of language never changes an amount's sign.
    static QLocale locale(const QString &languageName, int oneBased);

    // Installs Qt's translations and the default locale for the language; called again on a
    // change, it replaces both (Qt then sends every window its LanguageChange event).
    static void apply(const QString &languageName, int oneBased);
    // The translator's active language (its name read from its file).
    static void apply(const Translator &lenguaje);

    // The code last applied ("" before the first apply).
    static QString current();
    // The language last applied, 1-based (0 before the first apply).
    static int number();
    // "Atención" in the language last applied through a window's translator (its key
    // "Atencion"): the caption of the message boxes that name no caption of their own.
    static QString attentionCaption();
};

// A time in the locale's long format without the time zone Qt's long formats carry
// ("H:mm:ss (t)"): what the operator reads beside a date is the venue's own clock.
QString longTimeWithoutZone(const QTime &t, const QLocale &locale = QLocale());

} // namespace orv
