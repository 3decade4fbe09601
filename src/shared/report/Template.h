#pragma once
// The report template: page setup, groups and bands holding items, and its file format.
//
// File format (UTF-8 XML, ours; the loader in Template.cpp holds the full list of attributes):
//   <report format="orvenda-report" version="1">
//     <page width="85.6" height="54" left="0" top="0" right="0" bottom="0" printer=""/>
//     <group name="Ticket" field="ID_TICK" newPage="0"/>
//     <band kind="detail" height="37" columns="3" columnWidth="70" columnGap="0">
//       <label name="ppLogin" x="5" y="5" w="60" h="6" size="12" bold="1">Usuario</label>
//     </band>
//   </report>
// Lengths in mm ("." decimal sign), font sizes in pt, colours #rrggbb (empty = transparent),
// booleans 0/1. Item names are identifiers, unique ignoring letter case. The loader is strict:
// anything unknown or malformed throws Error naming the file, line and what is wrong; only a
// picture that cannot be read is let through (it paints empty) with a warning saying the same.
// Pictures live inside the file (<image data="base64 of the PNG or JPEG"/>); an older template's
// file="path" is still read, and the designer embeds that picture when it saves the template.
#include <QByteArray>
#include <QColor>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <stdexcept>
#include <vector>

namespace orv {
class Translator;
}

namespace orv::report {

// A template that cannot be read, parsed or written. what() holds the whole message.
// A message of the template loader in the program's language: the designer's language file gives
// `key` (with {1}, {2}, {3} for what is filled in); before any language is active (tools, tests)
// and where the file lacks the key, the English text given.
QString loaderText(const char *key, const char *english, const QStringList &args = {});

class Error : public std::runtime_error {
public:
    Error(const QString &file, const QString &message, qint64 line = 0);
    QString file() const { return file_; }
    QString message() const { return message_; }
    qint64 line() const { return line_; }
    QString text() const { return QString::fromUtf8(what()); }
private:
    QString file_, message_;
    qint64 line_;
};

enum class ItemKind { Label, Memo, DataText, DataMemo, Calc, SysVar, Image, Shape, Line, Barcode, DataRichText, Variable };
enum class BandKind { Title, PageHeader, GroupHeader, Detail, GroupFooter, Summary, PageFooter };
enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Middle, Bottom };
enum class Symbology { Auto, Ean13, Ean8, UpcA, Code128, Code39 };

QString kindTag(ItemKind k);            // the element name: "label", "memo", "field", ...
bool isTextKind(ItemKind k);            // items that print a text (label .. sysvar, rich text, variable)
QString bandTag(BandKind k);            // "title", "pageHeader", ...
QString symbologyTag(Symbology s);      // "auto", "ean13", ...

// The line of the template file that declares an item or group (0: not read from a file). It is
// no part of the template's value: two templates equal whatever lines they came from.
struct SourceLine {
    qint64 number = 0;
    bool operator==(const SourceLine &) const { return true; }
};

struct Item {
    ItemKind kind = ItemKind::Label;
    QString name;
    QRectF box;                 // mm, relative to the band's top left corner
    bool visible = true;
    QString text;               // label and memo text; a barcode's static data; a variable's expression
    QString field;              // data text, data memo, data rich text, calc, barcode, image: the row's field
    QString format;             // formatter name or pattern; sysvar pattern ("Página %1 de %2")
    // Text
    QString font = QStringLiteral("DejaVu Sans");
    double size = 10;
    bool bold = false, italic = false, underline = false;
    QColor color = QColor(0, 0, 0);
    QColor background;          // invalid = transparent
    HAlign align = HAlign::Left;
    VAlign valign = VAlign::Top;
    bool wrap = false;          // break into lines at the box's width (memo and dbmemo always do)
    bool grow = false;          // memo and dbmemo: the band grows so every line shows
    QString border;             // "", "all", or any of the letters l t r b
    double borderWidth = 0.2;
    QColor borderColor = QColor(0, 0, 0);
    // Calculation; a variable also takes "value" (the expression on the row being printed)
    QString function = QStringLiteral("sum");   // sum, count, min, max, avg
    QString reset;              // "" = whole report, "page", or a group's name
    // Variable: "number", or "money" (fields and result in the currency's 1/10000 units)
    QString type = QStringLiteral("number");
    // System variable: page, pages, pageOfPages, date, time, dateTime
    QString var;
    // Image
    QString file;               // linked picture: relative to the programs' folder, or absolute
    QByteArray data;            // embedded picture, PNG or JPEG bytes (base64 in the file); wins over `file`
    QString fit = QStringLiteral("keep");       // keep, stretch, none
    // Shape and line
    QString shape = QStringLiteral("rect");     // rect, roundRect, ellipse
    double pen = 0.3;
    QColor penColor = QColor(0, 0, 0);
    QColor fill;
    double radius = 2;
    QString dir = QStringLiteral("h");          // line: h or v through the box's centre
    // Barcode
    Symbology symbology = Symbology::Auto;
    double module = 0.33;       // widest module width in mm; shrinks to fit the box
    bool showText = true;
    SourceLine line;

    bool operator==(const Item &) const = default;
};

struct Band {
    BandKind kind = BandKind::Detail;
    double height = 10;
    QString group;              // group header and footer: the group's name
    int columns = 1;            // detail: label sheet columns
    double columnWidth = 0;     // detail: width of one label (0 = the content width / columns)
    double columnGap = 0;
    double rowGap = 0;
    std::vector<Item> items;
    bool operator==(const Band &) const = default;
};

struct Group {
    QString name, field;
    bool newPage = false;
    SourceLine line;
    bool operator==(const Group &) const = default;
};

struct PageSetup {
    double width = 210, height = 297;   // as the sheet lies: width > height is landscape
    double left = 10, top = 10, right = 10, bottom = 10;
    QString printer;                    // preferred printer, preselected when installed
    bool operator==(const PageSetup &) const = default;
};

struct Template {
    PageSetup page;
    std::vector<Group> groups;          // outermost first
    std::vector<Band> bands;
    // What the loader met that the template survives (a picture that cannot be read: the item
    // paints empty), each naming the file and line. Not part of the template's value.
    QStringList warnings;
    QString origin;                     // the file it was read from (or "built-in <name>")

    static Template parse(const QByteArray &xml, const QString &origin);   // throws Error
    static Template load(const QString &path);                             // throws Error
    QByteArray serialize() const;
    void save(const QString &path) const;       // atomic replace; throws Error

    Item *find(QStringView name);               // letter case ignored; nullptr when absent
    const Item *find(QStringView name) const;
    Band *band(BandKind kind, const QString &group = {});
    const Band *band(BandKind kind, const QString &group = {}) const;
    QStringList names() const;
    // An identifier, not used by another item (letter case ignored; `self` is skipped).
    bool nameIsFree(const QString &name, const Item *self = nullptr) const;
    QString freeName(ItemKind kind) const;      // "Label1", "Barcode3", ...
    QString freeGroupName() const;              // "Group1", "Group2", ...
    // Adds a group on `field` as the innermost one, with its header and footer bands; returns the
    // new group's name.
    QString addGroup(const QString &field);
    // Removes the group, its header and footer bands, and makes calculations that reset on it
    // run over the whole report. False when there is no such group.
    bool removeGroup(const QString &name);
    // Copies every picture still linked by path into the template; returns the names of the items
    // whose file could not be read (they keep their path).
    QStringList embedLinkedPictures();

    bool operator==(const Template &o) const { return page == o.page && groups == o.groups && bands == o.bands; }
};

bool isIdentifier(const QString &name);

// Something a template binds that does not exist, so the item would print blank, 0 or a raw
// value without a word: a data field the rows lack, a format no one provides, a calculation reset
// by a group the template lacks, a group on a missing field, a variable's expression that cannot be
// read.
struct TemplateProblem {
    enum Kind { NoField, NoFormat, NoResetGroup, NoGroupField, BadExpression };
    Kind kind = NoField;
    QString item;       // the item's name (the group's, for NoGroupField)
    QString name;       // the field, format or group that does not exist; the expression
    qint64 line = 0;    // where the template file declares the item (0: unknown)
    bool operator==(const TemplateProblem &) const = default;
};
// `fields`: the rows' field names (nullptr: the report has no rows, so fields are not checked);
// `formats`: the format names known (letter case ignored; "number:N" and "date:<pattern>" always
// are, and so is an empty format).
QList<TemplateProblem> checkTemplate(const Template &t, const QStringList *fields, const QStringList &formats);
// For the log: "item \"X\" (line 12): no field \"Y\"".
QString problemLogText(const TemplateProblem &p);
// For the operator, in the language of `tr` (its file's "Problema..." strings; Spanish without
// one): "X (línea 12): el campo \"Y\" no existe".
QString problemText(const TemplateProblem &p, const Translator *tr = nullptr);
// The heading above a list of problems.
QString problemsHeading(const Translator *tr = nullptr);

// The bytes to embed for a picture file: its own bytes when PNG or JPEG of a sensible size, else
// the picture re-encoded as PNG (scaled down to 2000 px on its longer side). Empty, with `error`
// set, when the file is not a readable picture.
QByteArray pictureBytes(const QString &path, QString *error = nullptr);
// A linked picture's path as the renderer opens it: absolute as is, else in the programs' folder.
QString picturePath(const QString &file);

// Where a template comes from: the programs' folder (letter case ignored), else the copy built
// into the program. `relative` is e.g. "reports/seasonlogin.rtm".
struct Resolved {
    QString pathToSave;     // the programs' folder path the designer saves to
    Template tpl;
    bool builtIn = false;
};
Resolved openTemplate(const QString &relative);   // throws Error (present but broken, or unknown)
QByteArray builtInTemplate(const QString &relative);   // empty when none is built in

} // namespace orv::report
