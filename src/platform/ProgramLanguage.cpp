#include "platform/ProgramLanguage.h"
#include "platform/Translator.h"
#include <QCoreApplication>
#include <QEvent>
#include <QLibraryInfo>
#include <QRegularExpression>
#include <QTranslator>

namespace orv {

namespace {

struct Known {
    const char *prefix;   // the first letters of the name, in the language itself or in English/Spanish
    const char *code;
    QLocale::Language language;
    QLocale::Territory territory;
};

// Territories chosen so that every language keeps the euro and day-first dates.
const Known KnownLanguages[] = {
    {"espa", "es", QLocale::Spanish, QLocale::Spain},
    {"span", "es", QLocale::Spanish, QLocale::Spain},
    {"cast", "es", QLocale::Spanish, QLocale::Spain},
    {"catal", "ca", QLocale::Catalan, QLocale::Spain},
    {"fran", "fr", QLocale::French, QLocale::France},
    {"fren", "fr", QLocale::French, QLocale::France},
    {"deut", "de", QLocale::German, QLocale::Germany},
    {"germ", "de", QLocale::German, QLocale::Germany},
    {"alem", "de", QLocale::German, QLocale::Germany},
    {"ital", "it", QLocale::Italian, QLocale::Italy},
    {"portu", "pt", QLocale::Portuguese, QLocale::Portugal},
    {"engl", "en", QLocale::English, QLocale::Ireland},
    {"ingl", "en", QLocale::English, QLocale::Ireland},
};

const Known *find(const QString &languageName, int oneBased)
{
    const QString name = languageName.trimmed().toLower();
    if (!name.isEmpty()) {
        for (const auto &k : KnownLanguages)
            if (name.startsWith(QLatin1String(k.prefix)))
                return &k;
        return nullptr;
    }
    // No file named it: the shipped order.
    return oneBased == 2 ? &KnownLanguages[11] : &KnownLanguages[0];
}

QString &currentCode()
{
    static QString code;
    return code;
}

int &currentNumber()
{
    static int n = 0;
    return n;
}

// The message boxes' caption in the program's language, from its main window's language file.
QString &attention()
{
    static QString caption = QStringLiteral("Atención");
    return caption;
}

} // namespace

QString ProgramLanguage::code(const QString &languageName, int oneBased)
{
    const Known *k = find(languageName, oneBased);
    return k ? QString::fromLatin1(k->code) : QString();
}

QLocale ProgramLanguage::locale(const QString &languageName, int oneBased)
{
    const Known *k = find(languageName, oneBased);
    // A language this table does not know still gets the venue's money and dates, in Spanish form.
    return k ? QLocale(k->language, k->territory) : QLocale(QLocale::Spanish, QLocale::Spain);
}

void ProgramLanguage::apply(const QString &languageName, int oneBased)
{
    const QString c = code(languageName, oneBased);
    QLocale::setDefault(locale(languageName, oneBased));
    currentCode() = c;
    currentNumber() = oneBased < 1 ? 1 : oneBased;
    // Windows already made take the new default too (those that set their own locale keep it).
    if (auto *app = QCoreApplication::instance()) {
        QEvent e(QEvent::LocaleChange);
        QCoreApplication::sendEvent(app, &e);
    }

    static QTranslator *installed = nullptr;
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed;
        installed = nullptr;
    }
    // Qt's own texts are English already; other languages load Qt's catalogue when it is there.
    if (c.isEmpty() || c == QLatin1String("en") || !QCoreApplication::instance())
        return;
    auto *t = new QTranslator(QCoreApplication::instance());
    if (t->load(QStringLiteral("qtbase_") + c, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(t);
        installed = t;
    } else {
        delete t;
    }
}

void ProgramLanguage::apply(const Translator &lenguaje)
{
    apply(lenguaje.languageNames().value(lenguaje.language() - 1), lenguaje.language());
    attention() = lenguaje.str(QStringLiteral("Atencion"), QStringLiteral("Atención"));
}

QString ProgramLanguage::attentionCaption()
{
    return attention();
}

QString longTimeWithoutZone(const QTime &t, const QLocale &locale)
{
    thread_local QString forLocale, pattern;
    if (forLocale != locale.name() || pattern.isEmpty()) {
        QString f = locale.timeFormat(QLocale::LongFormat);
        f.remove(QRegularExpression(QStringLiteral("\\s*\\(?t+\\)?")));
        forLocale = locale.name();
        pattern = f.trimmed();
    }
    return locale.toString(t, pattern);
}

QString ProgramLanguage::current()
{
    return currentCode();
}

int ProgramLanguage::number()
{
    return currentNumber();
}

} // namespace orv
