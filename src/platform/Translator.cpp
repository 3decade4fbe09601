/*
 * Loads one window's language file into lower-cased section and key tables, then answers lookups
 * for the active language. loadFile resets all state before reading, so a missing file leaves an
 * empty translator whose lookups give the fallback. lookup finds the value, also trying the key
 * with or without the form name, and pick splits it by the delimiter to choose the language's
 * text.
 */
#include "platform/Translator.h"
#include <QCoreApplication>

#include "platform/IniFile.h"
#include "platform/ProgramPaths.h"

#include <QFileInfo>

namespace orv {

namespace {
const QString NamesSection = QStringLiteral("Language names - for internal use only!");
const QString TextSections[] = {QStringLiteral("Captions"), QStringLiteral("Hints"), QStringLiteral("Multilines"),
                                QStringLiteral("Strings")};

} // namespace

Translator::Translator(const QString &formName)
{
    loadFile(ProgramPaths::languageFile(formName));
    formName_ = formName;
}

bool Translator::loadFile(const QString &path)
{
    sections_.clear();
    names_.clear();
    delimiter_ = QStringLiteral("%");
    formName_ = QFileInfo(path).completeBaseName();
    if (!QFileInfo(path).isFile())
        return false;

    const IniFile ini(path, IniFile::Values::AsWritten);
    // Names are read as Language_1, Language_2 and so on, stopping at the first number with no
    // key.
    for (int n = 1; ini.hasKey(NamesSection, QStringLiteral("Language_%1").arg(n)); ++n)
        names_.append(ini.readString(NamesSection, QStringLiteral("Language_%1").arg(n)).trimmed());
    // An empty delimiter could not split anything: keep the default.
    const QString delimiter = ini.readString(QStringLiteral("OPTIONS"), QStringLiteral("DELIMITER")).trimmed();
    if (!delimiter.isEmpty())
        delimiter_ = delimiter;
    for (const QString &section : TextSections) {
        // Each of the four sections gets a table even when the file lacks it.
        QHash<QString, QString> &values = sections_[section.toLower()];
        for (const QString &key : ini.keyNames(section))
            values.insert(key.toLower(), ini.readString(section, key));
    }
    // True only when the file held at least one section.
    return !ini.sectionNames().isEmpty();
}

QString Translator::pick(const QString &value) const
{
    const QStringList texts = value.split(delimiter_);
    // language_ is at least 1 (setLanguage). With "Hola%Hello", language 2 gives "Hello"; language
    // 3, or "Hola%" with language 2, gives "Hola".
    if (language_ <= texts.size() && !texts[language_ - 1].isEmpty())
        return texts[language_ - 1];
    return texts.front();
}

QString Translator::lookup(const QString &section, const QString &key) const
{
    const auto s = sections_.constFind(section.toLower());
    if (s == sections_.constEnd())
        return {};
    const QString k = key.toLower();
    auto v = s->constFind(k);
    // The window's own entries may be written with or without the form name.
    if (v == s->constEnd() && !formName_.isEmpty()) {
        const QString prefix = formName_.toLower() + u'.';
        // For form "FrmAcceso", key "caption" is retried as "frmacceso.caption", and
        // "frmacceso.caption" as "caption"; "btnok.caption" is not retried.
        if (!k.contains(u'.'))
            v = s->constFind(prefix + k);
        else if (k.startsWith(prefix))
            v = s->constFind(k.mid(prefix.size()));
    }
    return v == s->constEnd() ? QString() : pick(*v);
}

QString Translator::str(const QString &key, const QString &fallback) const
{
    return text(QStringLiteral("Strings"), key, fallback);
}

QString Translator::text(const QString &section, const QString &key, const QString &fallback) const
{
    const QString t = lookup(section, key);
    return t.isEmpty() ? fallback : t;
}

QStringList Translator::items(const QString &key) const
{
    const QString t = lookup(QStringLiteral("Multilines"), key);
    // "Uno|Dos" gives two items; a text with no separator gives one item.
    return t.isEmpty() ? QStringList() : t.split(ItemSeparator);
}

} // namespace orv
