#pragma once
// Translation by key from a window's language file (INI syntax, "<FormName>.sil" in the
// "language" folder): sections "Captions", "Hints", "Multilines", "Strings"; each value holds the
// texts of languages 1..N joined by the delimiter of [OPTIONS] DELIMITER (default "%").
// Missing file, key or language gives the fallback text, never an error.
#include <QString>
#include <QStringList>
#include <QHash>

class QWidget;

namespace orv {

class Translator {
public:
    Translator() = default;
    // Loads ProgramPaths::languageFile(formName).
    explicit Translator(const QString &formName);
    bool loadFile(const QString &path);

    void setLanguage(int oneBased) { language_ = oneBased < 1 ? 1 : oneBased; }
    int language() const { return language_; }
    QStringList languageNames() const { return names_; }

    // Strings section ("run-time texts fetched by key"): the text of the active language.
    QString str(const QString &key, const QString &fallback = {}) const;
    // Any of the four sections; for Captions/Hints/Multilines the key is "<Control>.<Property>"
    // as the files write it (for example "BtnOK.Caption").
    QString text(const QString &section, const QString &key, const QString &fallback = {}) const;

    // Applies Captions, Hints and Multilines to the window's controls found by objectName
    // (the window itself by its own name or by "Caption"). Controls without a text stay as they are.
    void apply(QWidget *window) const;

private:
    QString pick(const QString &value) const;
    QHash<QString, QHash<QString, QString>> sections_;   // lower-cased section -> lower-cased key -> value
    QStringList names_;
    QString delimiter_ = QStringLiteral("%");
    int language_ = 1;
};

} // namespace orv
