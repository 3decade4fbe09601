#pragma once
// Translation by key from a window's language file (INI syntax, "<FormName>.sil" in the
// "language" folder): sections "Captions", "Hints", "Multilines", "Strings"; each value holds the
// texts of languages 1..N joined by the delimiter of [OPTIONS] DELIMITER (default "%").
// Missing file, key or language gives the fallback text, never an error: a language whose text
// is missing or empty shows the first language's text, and when that is empty too, the fallback.
//
// Keys, matched without regard to letter case (control names are case-insensitive):
//   Captions    "<Control>.Caption"  text of a button, label, action, menu or tab page; title of a
//               group box or dock; "<FormName>.Caption" (or just "Caption") is the window title.
//   Hints       "<Control>.Hint"     tool tip ("<FormName>.Hint" for the window).
//   Multilines  "<Control>.Items"    the items of a combo box or list, separated by "|"
//                                    (ItemSeparator) inside each language's text; an item list
//                                    replaces the texts of the existing items in order, keeping
//                                    their data and the current choice (an empty control gets them
//                                    all).
//               "<Control>.Lines"    the lines of a label or text box, separated by "|".
//   Strings     "<Key>"              run-time texts fetched with str().
// The form name is the window's objectName (for example "FrmAcceso"), which is also the base name
// of its language file.
#include <QString>
#include <QStringList>
#include <QHash>

class QLabel;
class QWidget;

namespace orv {

// A label with a name, so that a window's language file can give its text (a form row's caption).
// This and apply() below are the window side, built into orv_platform_ui.
QLabel *namedLabel(QWidget *parent, const char *name, const QString &text);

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
    // Multilines: the items of "<Control>.Items" (or ".Lines") in the active language; empty when
    // there is no text.
    QStringList items(const QString &key) const;

    static constexpr QChar ItemSeparator = u'|';

    // Applies Captions, Hints and Multilines to the window's controls found by objectName
    // (the window itself by its own name or by "Caption"). Controls without a text stay as they are.
    void apply(QWidget *window) const;

private:
    QString pick(const QString &value) const;
    QString lookup(const QString &section, const QString &key) const;   // picked text, "" when none
    QHash<QString, QHash<QString, QString>> sections_;   // lower-cased section -> lower-cased key -> value
    QStringList names_;
    QString delimiter_ = QStringLiteral("%");
    int language_ = 1;
    QString formName_;   // base name of the loaded file: "Caption" alone means "<formName>.Caption"
};

} // namespace orv
