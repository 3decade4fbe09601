#pragma once
// INI files with the semantics the programs have always relied on: section and key names are
// matched without regard to letter case, the order of sections and keys is kept, sections this
// program does not know are kept untouched, and a whole section can be erased and rewritten.
// Written as UTF-8; read as UTF-8, or as Windows-1252 when the bytes are not valid UTF-8.
// A missing, empty, unreadable or corrupt file reads as empty: callers fall back to defaults
// (binary files, those holding a NUL byte or larger than 16 MB, count as corrupt).
//
// Reading follows the platform's private-profile rules: blanks around section names, keys and
// values are dropped, a value enclosed in one pair of single or double quotes loses them, lines
// starting with ";" are comments (kept when the file is written back), a line without "=" is a key
// with an empty value, and the first of repeated keys wins. Writing is atomic (a temporary file
// renamed over the old one), so a crash never leaves half a file.
//
// Names that cannot be stored in the file (a section name with "]" or a line break; a key that is
// empty or holds "=" or a line break, or starts with "[" or ";") and values with line breaks are
// refused: the writer returns false and nothing changes, so a typed name can never corrupt the
// file. rewriteList() leaves such names out.
#include <QString>
#include <QStringList>
#include <QList>

namespace orv {

class IniFile {
public:
    // Values are read trimmed, as the platform's profile functions read them; language files keep
    // the blanks around their texts, which the programs join to figures and names.
    enum class Values { Trimmed, AsWritten };

    // Loads the file at once (when it exists); nothing is written until save() or a writer below.
    explicit IniFile(const QString &path, Values values = Values::Trimmed);

    const QString &path() const { return path_; }

    // Reads. Missing section or key gives the default.
    QString readString(const QString &section, const QString &key, const QString &def = {}) const;
    int readInt(const QString &section, const QString &key, int def = 0) const;   // decimal or "0x" hex
    bool hasSection(const QString &section) const;
    bool hasKey(const QString &section, const QString &key) const;
    QStringList sectionNames() const;
    QStringList keyNames(const QString &section) const;   // in file order, as written

    // Writes change the copy in memory and then write the whole file back (like the platform's
    // private-profile functions, each write re-reads the file first, so changes that another
    // program made meanwhile are kept, and is on disk when the call returns). They return false
    // (and leave the file as it was) when the file cannot be written.
    bool writeString(const QString &section, const QString &key, const QString &value);
    bool writeInt(const QString &section, const QString &key, int value);
    bool deleteKey(const QString &section, const QString &key);
    bool eraseSection(const QString &section);
    // Erase a section and write the keys given, in order, each with an empty value; a key that
    // repeats an earlier one (ignoring case) keeps its first place. The section keeps its place
    // in the file (a new one goes at the end).
    bool rewriteList(const QString &section, const QStringList &keys);

    // Re-reads the file from disk (another program may have written it).
    void reload();

    // Batch several changes into one write: setAutoSave(false), change, save().
    void setAutoSave(bool on) { autoSave_ = on; }
    bool save();

private:
    // A comment line keeps its text in `key` (raw); a key read without "=" keeps that form.
    struct Entry {
        QString key; QString value; bool comment = false; bool hasEquals = true;
        bool operator==(const Entry &) const = default;
    };
    struct Section {
        QString name; QList<Entry> entries;
        bool operator==(const Section &) const = default;
    };
    Section *find(const QString &section);
    const Section *find(const QString &section) const;
    Section &findOrAdd(const QString &section);
    void parse(const QString &text);
    QByteArray serialize() const;
    // Runs one change as the platform does: re-read the file, change, write. With auto-save off the
    // change stays in memory until save(). On a failed write the copy in memory is restored too.
    template <typename Change> bool change(Change &&fn);
    bool commit();

    QString path_;
    QStringList preamble_;           // lines before the first section, written back as they were
    QList<Section> sections_;
    bool autoSave_ = true;
    Values values_ = Values::Trimmed;
};

} // namespace orv
