/*
 * Reads and writes INI files held in memory as a preamble plus ordered sections of entries.
 * readText turns the bytes into text, parse splits that text into sections and entries, and
 * readers look names up without regard to case through find and findEntry. Every writer passes its
 * edit as a lambda to change. With auto-save on, change re-reads the file, applies the edit and
 * commits it through serialize and QSaveFile, restoring the copy in memory if the write fails.
 * With auto-save off, edits accumulate until save().
 */
#include "platform/IniFile.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

namespace orv {

namespace {

// Anything larger is not one of our settings files; reading it would only waste memory.
constexpr qint64 MaxFileSize = 16 * 1024 * 1024;

// Windows-1252 for 0x80..0x9F; the five bytes it leaves undefined map to the same C1 code points,
// as the platform's own conversion does. Everything else is Latin-1.
const char16_t Cp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Each byte becomes one UTF-16 unit, so the text has exactly as many characters as there are
// bytes. Bytes 0x80 to 0x9F go through the table; every other byte maps to the code point of equal
// value.
QString decodeCp1252(const QByteArray &bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        out.append(b >= 0x80 && b < 0xA0 ? QChar(Cp1252High[b - 0x80]) : QChar(b));
    }
    return out;
}

// The text of the file, or an empty string when it is missing, unreadable, too big or binary.
QString readText(const QString &path)
{
    QFile f(path);
    // The size is checked before reading, and again after reading one byte past the limit, which
    // catches a file that grew in between.
    if (!f.open(QIODevice::ReadOnly) || f.size() > MaxFileSize)
        return {};
    QByteArray bytes = f.read(MaxFileSize + 1);
    if (bytes.size() > MaxFileSize || bytes.contains('\0'))
        return {};
    // A UTF-8 byte-order mark is dropped. Otherwise it would stay in front of the first line, and
    // trimming does not remove it, so a first "[Section" line would not be taken as a section.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    // Any invalid UTF-8 sequence makes the whole file decode as Windows-1252, not just the bad
    // bytes.
    if (utf8.hasError())
        text = decodeCp1252(bytes);
    return text;
}

// Trims, then removes one matching pair of outer quotes: 'a b' in single quotes gives a b. A lone
// quote character, or a mismatched pair, stays as it is.
QString unquote(QString value)
{
    value = value.trimmed();
    if (value.size() >= 2) {
        const QChar q = value.front();
        if ((q == u'"' || q == u'\'') && value.back() == q)
            value = value.mid(1, value.size() - 2);
    }
    return value;
}

// A value that would not read back as written (outer blanks, outer quotes) is put in quotes.
QString quoteIfNeeded(const QString &value)
{
    // Quotes a value that unquote would otherwise change on reading. " x" is written as " x"
    // inside double quotes, and a value already wrapped in quotes gets a second pair, so reading
    // back restores it.
    if (value.isEmpty())
        return value;
    const bool blanks = value.front().isSpace() || value.back().isSpace();
    const bool quotes = value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'')
                        && value.back() == value.front();
    return blanks || quotes ? u'"' + value + u'"' : value;
}

bool hasLineBreak(const QString &s)
{
    return s.contains(u'\n') || s.contains(u'\r');
}

bool validSection(const QString &name)
{
    return !hasLineBreak(name) && !name.contains(u']');
}

bool validKey(const QString &key)
{
    return !key.isEmpty() && !hasLineBreak(key) && !key.contains(u'=') && !key.startsWith(u'[')
           && !key.startsWith(u';');
}

} // namespace

IniFile::IniFile(const QString &path, Values values) : path_(path), values_(values)
{
    reload();
}

void IniFile::reload()
{
    parse(readText(path_));
}

// Rebuilds the preamble and sections from text. Lines are trimmed and classified as section
// headers, comments, keys without "=", or key-value entries.
void IniFile::parse(const QString &text)
{
    preamble_.clear();
    sections_.clear();
    Section *current = nullptr;
    QString normalized = text;
    // CRLF is replaced before lone CR, so "a\r\nb" gives two lines, not three.
    normalized.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
    const QStringList lines = normalized.split(u'\n');
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        if (line.startsWith(u'[')) {
            // A header without "]" takes the rest of the line as its name; text after the last "]"
            // is ignored.
            qsizetype end = line.lastIndexOf(u']');
            if (end < 0)
                end = line.size();
            // A repeated section adds to the first one, which is the one the readers find.
            current = &findOrAdd(line.mid(1, end - 1).trimmed());
            continue;
        }
        // Before the first section, non-empty lines are kept raw in the preamble. Blank lines,
        // both there and inside sections, are dropped, so a file written back loses them.
        if (!current) {
            if (!line.isEmpty())
                preamble_.append(raw);
            continue;
        }
        if (line.isEmpty())
            continue;
        const qsizetype eq = line.indexOf(u'=');
        // Comments, and lines with no key before "=", are not readable but are kept as they were.
        if (line.startsWith(u';') || (eq >= 0 && line.left(eq).trimmed().isEmpty()))
            current->entries.append({line, {}, true, false});
        else if (eq < 0)
            current->entries.append({line, {}, false, false});
        else if (values_ == Values::AsWritten) {
            // A quoted value is taken as quoted; otherwise every blank after "=" counts.
            const QString asWritten = raw.mid(raw.indexOf(u'=') + 1);
            // When unquoting changes more than trimming does, the quotes were real and the
            // unquoted text is kept. Otherwise the raw text after "=" is kept with its blanks. "k
            // = hi " thus gives " hi ", while k=" hi " in double quotes gives " hi ".
            const QString unquoted = unquote(asWritten);
            current->entries.append({line.left(eq).trimmed(), unquoted != asWritten.trimmed() ? unquoted : asWritten,
                                     false, true});
        }
        else
            current->entries.append({line.left(eq).trimmed(), unquote(line.mid(eq + 1)), false, true});
    }
}

// Writes the preamble, then each section preceded by a blank line unless nothing has been written
// yet. Comments and keys without "=" are written as their stored text. The output is always UTF-8,
// even when the file was read as Windows-1252.
QByteArray IniFile::serialize() const
{
    QString out;
    for (const QString &line : preamble_)
        out += line + u'\n';
    for (const Section &s : sections_) {
        if (!out.isEmpty())
            out += u'\n';
        out += u'[' + s.name + QStringLiteral("]\n");
        for (const Entry &e : s.entries) {
            if (e.comment || !e.hasEquals)
                out += e.key + u'\n';
            else
                out += e.key + u'=' + quoteIfNeeded(e.value) + u'\n';
        }
    }
    return out.toUtf8();
}

// Returns the first section whose name matches the trimmed name, ignoring case; parse merges
// repeated sections into that first one.
IniFile::Section *IniFile::find(const QString &section)
{
    const QString name = section.trimmed();
    for (Section &s : sections_)
        if (s.name.compare(name, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

const IniFile::Section *IniFile::find(const QString &section) const
{
    return const_cast<IniFile *>(this)->find(section);
}

IniFile::Section &IniFile::findOrAdd(const QString &section)
{
    if (Section *s = find(section))
        return *s;
    sections_.append({section.trimmed(), {}});
    return sections_.back();
}

namespace {
// Serves both const and non-const entry lists. Comments are skipped and the first match wins.
template <typename Entries> auto findEntry(Entries &entries, const QString &key) -> decltype(&entries[0])
{
    const QString k = key.trimmed();
    for (auto &e : entries)
        if (!e.comment && e.key.compare(k, Qt::CaseInsensitive) == 0)
            return &e;
    return nullptr;
}
} // namespace

QString IniFile::readString(const QString &section, const QString &key, const QString &def) const
{
    const Section *s = find(section);
    if (!s)
        return def;
    const auto *e = findEntry(s->entries, key);
    return e ? e->value : def;
}

int IniFile::readInt(const QString &section, const QString &key, int def) const
{
    // "0x1F" gives 31 and "-5" gives -5. "12abc", "0x" on its own and "-0x5" all fail to parse and
    // give the default.
    const QString text = readString(section, key, QString()).trimmed();
    if (text.isEmpty())
        return def;
    // A whole decimal number, or hexadecimal written "0x..."; anything else gives the default.
    bool ok = false;
    const bool hex = text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive);
    const int v = hex ? text.mid(2).toInt(&ok, 16) : text.toInt(&ok, 10);
    return ok ? v : def;
}

bool IniFile::hasSection(const QString &section) const
{
    return find(section) != nullptr;
}

bool IniFile::hasKey(const QString &section, const QString &key) const
{
    const Section *s = find(section);
    return s && findEntry(s->entries, key) != nullptr;
}

QStringList IniFile::sectionNames() const
{
    QStringList names;
    for (const Section &s : sections_)
        names.append(s.name);
    return names;
}

// Duplicates that differ only in case are listed once, in the spelling of their first occurrence.
QStringList IniFile::keyNames(const QString &section) const
{
    QStringList names;
    if (const Section *s = find(section))
        for (const Entry &e : s->entries)
            if (!e.comment && !names.contains(e.key, Qt::CaseInsensitive))
                names.append(e.key);
    return names;
}

// A snapshot is taken after the reload, so a failed write restores what was on disk. An edit that
// changes nothing is not written and still returns true.
template <typename Change> bool IniFile::change(Change &&fn)
{
    if (autoSave_)
        reload();
    const QStringList oldPreamble = preamble_;
    const QList<Section> old = sections_;
    fn();
    if (!autoSave_ || (preamble_ == oldPreamble && sections_ == old) || commit())
        return true;
    preamble_ = oldPreamble;
    sections_ = old;
    return false;
}

bool IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    // Names and values are checked before change runs, so a refused write neither re-reads nor
    // writes the file.
    if (!validSection(section) || !validKey(key.trimmed()) || hasLineBreak(value))
        return false;
    return change([&] {
        Section &s = findOrAdd(section);
        // An existing key is updated in place, keeping its position and original spelling; a key
        // read without "=" gains one.
        if (Entry *e = findEntry(s.entries, key)) {
            e->value = value;
            e->hasEquals = true;
        } else {
            s.entries.append({key.trimmed(), value, false, true});
        }
    });
}

bool IniFile::writeInt(const QString &section, const QString &key, int value)
{
    return writeString(section, key, QString::number(value));
}

// Removes every non-comment entry with the key, repeats included. A missing section or key leaves
// nothing changed, so nothing is written.
bool IniFile::deleteKey(const QString &section, const QString &key)
{
    return change([&] {
        if (Section *s = find(section)) {
            const QString k = key.trimmed();
            s->entries.removeIf([&](const Entry &e) { return !e.comment && e.key.compare(k, Qt::CaseInsensitive) == 0; });
        }
    });
}

// Every section matching the name is removed, along with its comments.
bool IniFile::eraseSection(const QString &section)
{
    return change([&] {
        const QString name = section.trimmed();
        sections_.removeIf([&](const Section &s) { return s.name.compare(name, Qt::CaseInsensitive) == 0; });
    });
}

bool IniFile::rewriteList(const QString &section, const QStringList &keys)
{
    if (!validSection(section))
        return false;
    return change([&] {
        const QString name = section.trimmed();
        // The section keeps its place in the file; a new one goes at the end.
        Section *s = find(name);
        if (!s)
            s = &findOrAdd(name);
        s->entries.clear();
        // Keys that are invalid, or that repeat an earlier one ignoring case, are dropped.
        for (const QString &raw : keys) {
            const QString key = raw.trimmed();
            if (validKey(key) && !findEntry(s->entries, key))
                s->entries.append({key, QString(), false, true});
        }
    });
}

// Writes the copy in memory even when nothing has changed.
bool IniFile::save()
{
    return commit();
}

bool IniFile::commit()
{
    // QSaveFile writes to a temporary file. A short write cancels it and leaves the old file, and
    // commit() renames the temporary file over the old one.
    QSaveFile f(path_);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = serialize();
    if (f.write(bytes) != bytes.size()) {
        f.cancelWriting();
        return false;
    }
    return f.commit();
}

} // namespace orv
