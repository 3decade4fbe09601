// The template file: its XML read with every attribute checked, and written back.
#include "shared/report/Template.h"

#include "shared/report/Expression.h"
#include "platform/ProgramLanguage.h"
#include "platform/Translator.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <algorithm>
#include <functional>
#include <optional>
#include <cmath>

namespace orv::report {

// The key is looked up in the FrmDesigner section only when the program language number is above
// zero; otherwise the English text stays. A new Translator is built on each such call. Then each
// {n} is replaced by args[n-1]: "version {1} is newer than this program reads ({2})" with
// {"3","1"} gives "version 3 is newer than this program reads (1)".
QString loaderText(const char *key, const char *english, const QStringList &args)
{
    QString s = QString::fromUtf8(english);
    if (const int n = ProgramLanguage::number(); n > 0) {
        Translator t(QStringLiteral("FrmDesigner"));
        t.setLanguage(n);
        s = t.str(QLatin1String(key), s);
    }
    for (qsizetype i = 0; i < args.size(); ++i)
        s.replace(u'{' + QString::number(i + 1) + u'}', args.at(i));
    return s;
}

namespace {

constexpr double MaxLength = 2000;   // mm: no sheet or item is bigger than two metres
// Written into every saved file. The parser refuses a version below 1 or above this one.
constexpr int FormatVersion = 1;

QString composeMessage(const QString &file, const QString &message, qint64 line)
{
    QString where = file;
    if (line > 0)
        where += loaderText("PlantillaLinea", ", line {1}", {QString::number(line)});
    return where + QStringLiteral(": ") + message;
}

// Fixed three decimals, then trailing zeros and a bare point are dropped. 12.5 gives "12.500",
// then "12.5"; 3 gives "3". -0.0004 gives "-0.000", then "-0", which is written as "0".
QString num(double v)
{
    QString s = QString::number(v, 'f', 3);
    while (s.endsWith(u'0'))
        s.chop(1);
    if (s.endsWith(u'.'))
        s.chop(1);
    if (s == QLatin1String("-0"))
        s = QStringLiteral("0");
    return s;
}

// An invalid colour becomes an empty string, which parseColor reads back as an invalid colour, so
// "no colour" survives a save and a load.
QString colorText(const QColor &c) { return c.isValid() ? c.name(QColor::HexRgb) : QString(); }

// The attributes an item may carry, in the order the writer puts them.
struct ItemAttr {
    const char *name;
    unsigned kinds;   // bit per ItemKind
    std::function<std::optional<QString>(const Item &)> get;
    std::function<bool(Item &, const QString &)> set;   // false: malformed value
};

// Used against ItemAttr::kinds and in readItem and serialize. AllKinds sets the twelve low bits.
constexpr unsigned bit(ItemKind k) { return 1u << static_cast<unsigned>(k); }
constexpr unsigned AllKinds = 0xfffu;
// The kinds that print text, and so take font, style, alignment, colour and format attributes.
// isTextKind tests against this mask too.
constexpr unsigned TextKinds = bit(ItemKind::Label) | bit(ItemKind::Memo) | bit(ItemKind::DataText)
    | bit(ItemKind::DataMemo) | bit(ItemKind::Calc) | bit(ItemKind::SysVar) | bit(ItemKind::DataRichText)
    | bit(ItemKind::Variable);

// Accepts only finite values inside [lo, hi], bounds included. On failure out is left untouched.
bool parseNumber(const QString &s, double &out, double lo, double hi)
{
    bool ok = false;
    double v = s.toDouble(&ok);   // QString::toDouble is locale-independent: "." only
    if (!ok || !std::isfinite(v) || v < lo || v > hi)
        return false;
    out = v;
    return true;
}

// Only "1" and "0" are accepted; "true" or "yes" count as malformed.
bool parseBool(const QString &s, bool &out)
{
    if (s == QLatin1String("1")) { out = true; return true; }
    if (s == QLatin1String("0")) { out = false; return true; }
    return false;
}

// Empty means no colour. Otherwise the text must be exactly # and six hex digits, so "#abc" or
// "red" are rejected.
bool parseColor(const QString &s, QColor &out)
{
    if (s.isEmpty()) { out = QColor(); return true; }
    static const QRegularExpression re(QStringLiteral("^#[0-9a-fA-F]{6}$"));
    if (!re.match(s).hasMatch())
        return false;
    out = QColor(s);
    return true;
}

// Case-sensitive exact match against the tag list; out is written only on a hit.
template <class T>
bool pick(const QString &s, std::initializer_list<std::pair<const char *, T>> opts, T &out)
{
    for (const auto &[n, v] : opts)
        if (s == QLatin1String(n)) { out = v; return true; }
    return false;
}

bool oneOf(const QString &s, std::initializer_list<const char *> opts)
{
    for (const char *o : opts)
        if (s == QLatin1String(o))
            return true;
    return false;
}

// def is captured when the table is built, so the getter omits a value only when it equals that
// default exactly.
ItemAttr numAttr(const char *n, unsigned kinds, double Item::*m, double lo, double hi, double def)
{
    return {n, kinds,
            [m, def](const Item &i) -> std::optional<QString> { if (i.*m == def) return std::nullopt; return num(i.*m); },
            [m, lo, hi](Item &i, const QString &s) { return parseNumber(s, i.*m, lo, hi); }};
}
ItemAttr boolAttr(const char *n, unsigned kinds, bool Item::*m, bool def)
{
    return {n, kinds,
            [m, def](const Item &i) -> std::optional<QString> { if (i.*m == def) return std::nullopt; return QString(i.*m ? u'1' : u'0'); },
            [m](Item &i, const QString &s) { return parseBool(s, i.*m); }};
}
ItemAttr colorAttr(const char *n, unsigned kinds, QColor Item::*m, QColor def)
{
    return {n, kinds,
            [m, def](const Item &i) -> std::optional<QString> {
                if (i.*m == def)
                    return std::nullopt;
                return colorText(i.*m);
            },
            [m](Item &i, const QString &s) { return parseColor(s, i.*m); }};
}
// valid is optional. When it is absent, any text, including empty, is stored.
ItemAttr textAttr(const char *n, unsigned kinds, QString Item::*m, QString def,
                  std::function<bool(const QString &)> valid = {})
{
    return {n, kinds,
            [m, def](const Item &i) -> std::optional<QString> { if (i.*m == def) return std::nullopt; return i.*m; },
            [m, valid](Item &i, const QString &s) {
                if (valid && !valid(s))
                    return false;
                i.*m = s;
                return true;
            }};
}

// Built once on first use. A default-constructed Item supplies each attribute's default. The
// reader looks an attribute up by name and by the item kind's bit, so a name used outside its
// kinds counts as unknown. The writer walks the vector in order, which fixes the attribute order
// in saved files.
const std::vector<ItemAttr> &itemAttrs()
{
    static const std::vector<ItemAttr> attrs = [] {
        const Item d;
        std::vector<ItemAttr> a;
        const unsigned dataKinds = bit(ItemKind::DataText) | bit(ItemKind::DataMemo) | bit(ItemKind::Calc)
            | bit(ItemKind::Barcode) | bit(ItemKind::Image) | bit(ItemKind::DataRichText);
        const unsigned summed = bit(ItemKind::Calc) | bit(ItemKind::Variable);
        // Position and size have no default and are always written. x and y may be negative down
        // to -2000 mm; w and h range from 0 to 2000.
        a.push_back({"x", AllKinds, [](const Item &i) -> std::optional<QString> { return num(i.box.x()); },
                     [](Item &i, const QString &s) { double v; if (!parseNumber(s, v, -MaxLength, MaxLength)) return false; i.box.moveLeft(v); return true; }});
        a.push_back({"y", AllKinds, [](const Item &i) -> std::optional<QString> { return num(i.box.y()); },
                     [](Item &i, const QString &s) { double v; if (!parseNumber(s, v, -MaxLength, MaxLength)) return false; i.box.moveTop(v); return true; }});
        a.push_back({"w", AllKinds, [](const Item &i) -> std::optional<QString> { return num(i.box.width()); },
                     [](Item &i, const QString &s) { double v; if (!parseNumber(s, v, 0, MaxLength)) return false; i.box.setWidth(v); return true; }});
        a.push_back({"h", AllKinds, [](const Item &i) -> std::optional<QString> { return num(i.box.height()); },
                     [](Item &i, const QString &s) { double v; if (!parseNumber(s, v, 0, MaxLength)) return false; i.box.setHeight(v); return true; }});
        a.push_back(boolAttr("visible", AllKinds, &Item::visible, d.visible));
        a.push_back(textAttr("field", dataKinds, &Item::field, d.field));
        // "value" is accepted only for variables. The kind is already known at read time, because
        // readItem sets it from the element name before any attribute.
        a.push_back({"function", summed,
                     [d](const Item &i) -> std::optional<QString> { if (i.function == d.function) return std::nullopt; return i.function; },
                     [](Item &i, const QString &s) {
                         if (!oneOf(s, {"sum", "count", "min", "max", "avg"}) && !(i.kind == ItemKind::Variable && s == QLatin1String("value")))
                             return false;
                         i.function = s;
                         return true;
                     }});
        a.push_back(textAttr("reset", summed, &Item::reset, d.reset));
        a.push_back(textAttr("type", bit(ItemKind::Variable), &Item::type, d.type,
                             [](const QString &s) { return oneOf(s, {"number", "money"}); }));
        a.push_back(textAttr("var", bit(ItemKind::SysVar), &Item::var, d.var,
                             [](const QString &s) { return oneOf(s, {"page", "pages", "pageOfPages", "date", "time", "dateTime"}); }));
        a.push_back(textAttr("format", TextKinds, &Item::format, d.format));
        a.push_back(textAttr("font", TextKinds | bit(ItemKind::Barcode), &Item::font, d.font));
        // Size is limited to 1 through 400.
        a.push_back(numAttr("size", TextKinds | bit(ItemKind::Barcode), &Item::size, 1, 400, d.size));
        a.push_back(boolAttr("bold", TextKinds, &Item::bold, d.bold));
        a.push_back(boolAttr("italic", TextKinds, &Item::italic, d.italic));
        a.push_back(boolAttr("underline", TextKinds, &Item::underline, d.underline));
        a.push_back(colorAttr("color", TextKinds | bit(ItemKind::Barcode), &Item::color, d.color));
        a.push_back(colorAttr("background", TextKinds, &Item::background, d.background));
        a.push_back({"align", TextKinds,
                     [](const Item &i) -> std::optional<QString> { if (i.align == HAlign::Left) return std::nullopt; return i.align == HAlign::Center ? QStringLiteral("center") : QStringLiteral("right"); },
                     [](Item &i, const QString &s) { return pick<HAlign>(s, {{"left", HAlign::Left}, {"center", HAlign::Center}, {"right", HAlign::Right}}, i.align); }});
        a.push_back({"valign", TextKinds,
                     [](const Item &i) -> std::optional<QString> { if (i.valign == VAlign::Top) return std::nullopt; return i.valign == VAlign::Middle ? QStringLiteral("middle") : QStringLiteral("bottom"); },
                     [](Item &i, const QString &s) { return pick<VAlign>(s, {{"top", VAlign::Top}, {"middle", VAlign::Middle}, {"bottom", VAlign::Bottom}}, i.valign); }});
        a.push_back(boolAttr("wrap", TextKinds, &Item::wrap, d.wrap));
        a.push_back(boolAttr("grow", bit(ItemKind::Memo) | bit(ItemKind::DataMemo) | bit(ItemKind::DataRichText), &Item::grow, d.grow));
        // Accepts empty, "all", or one to four of the letters l, t, r and b, e.g. "lr" or "tb".
        a.push_back(textAttr("border", TextKinds | bit(ItemKind::Image), &Item::border, d.border, [](const QString &s) {
            static const QRegularExpression re(QStringLiteral("^(all|[ltrb]{1,4})?$"));
            return re.match(s).hasMatch();
        }));
        a.push_back(numAttr("borderWidth", TextKinds | bit(ItemKind::Image), &Item::borderWidth, 0, 20, d.borderWidth));
        a.push_back(colorAttr("borderColor", TextKinds | bit(ItemKind::Image), &Item::borderColor, d.borderColor));
        a.push_back(textAttr("file", bit(ItemKind::Image), &Item::file, d.file));
        // Saved as Base64 of the raw picture bytes and omitted when there are none. For images,
        // readItem decodes this attribute itself.
        a.push_back({"data", bit(ItemKind::Image),
                     [](const Item &i) -> std::optional<QString> { if (i.data.isEmpty()) return std::nullopt; return QString::fromLatin1(i.data.toBase64()); },
                     [](Item &i, const QString &s) {
                         auto r = QByteArray::fromBase64Encoding(s.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
                         if (!r)
                             return false;
                         i.data = *r;
                         return true;
                     }});
        a.push_back(textAttr("fit", bit(ItemKind::Image), &Item::fit, d.fit,
                             [](const QString &s) { return oneOf(s, {"keep", "stretch", "none"}); }));
        a.push_back(textAttr("shape", bit(ItemKind::Shape), &Item::shape, d.shape,
                             [](const QString &s) { return oneOf(s, {"rect", "roundRect", "ellipse"}); }));
        a.push_back(textAttr("dir", bit(ItemKind::Line), &Item::dir, d.dir,
                             [](const QString &s) { return oneOf(s, {"h", "v"}); }));
        a.push_back(numAttr("pen", bit(ItemKind::Shape) | bit(ItemKind::Line), &Item::pen, 0, 20, d.pen));
        a.push_back(colorAttr("penColor", bit(ItemKind::Shape) | bit(ItemKind::Line), &Item::penColor, d.penColor));
        a.push_back(colorAttr("fill", bit(ItemKind::Shape), &Item::fill, d.fill));
        a.push_back(numAttr("radius", bit(ItemKind::Shape), &Item::radius, 0, 100, d.radius));
        // Omitted when auto, and otherwise written with symbologyTag, whose tags are the ones the
        // setter accepts.
        a.push_back({"symbology", bit(ItemKind::Barcode),
                     [](const Item &i) -> std::optional<QString> { if (i.symbology == Symbology::Auto) return std::nullopt; return symbologyTag(i.symbology); },
                     [](Item &i, const QString &s) {
                         return pick<Symbology>(s, {{"auto", Symbology::Auto}, {"ean13", Symbology::Ean13}, {"ean8", Symbology::Ean8},
                                                    {"upca", Symbology::UpcA}, {"code128", Symbology::Code128}, {"code39", Symbology::Code39}},
                                                i.symbology);
                     }});
        // Module width is limited to 0.1 through 5.
        a.push_back(numAttr("module", bit(ItemKind::Barcode), &Item::module, 0.1, 5, d.module));
        // The file attribute hrt is stored in showText.
        a.push_back(boolAttr("hrt", bit(ItemKind::Barcode), &Item::showText, d.showText));
        return a;
    }();
    return attrs;
}

// One table serves both the reader and kindTag, so a tag listed here is both read and written.
const std::vector<std::pair<const char *, ItemKind>> &kindTags()
{
    static const std::vector<std::pair<const char *, ItemKind>> t = {
        {"label", ItemKind::Label},   {"memo", ItemKind::Memo},     {"field", ItemKind::DataText},
        {"dbmemo", ItemKind::DataMemo}, {"calc", ItemKind::Calc},   {"sysvar", ItemKind::SysVar},
        {"image", ItemKind::Image},   {"shape", ItemKind::Shape},   {"line", ItemKind::Line},
        {"barcode", ItemKind::Barcode}, {"dbrichtext", ItemKind::DataRichText}, {"variable", ItemKind::Variable}};
    return t;
}

const std::vector<std::pair<const char *, BandKind>> &bandTags()
{
    static const std::vector<std::pair<const char *, BandKind>> t = {
        {"title", BandKind::Title},           {"pageHeader", BandKind::PageHeader},
        {"groupHeader", BandKind::GroupHeader}, {"detail", BandKind::Detail},
        {"groupFooter", BandKind::GroupFooter}, {"summary", BandKind::Summary},
        {"pageFooter", BandKind::PageFooter}};
    return t;
}

// These kinds keep their text as element content rather than in an attribute; every other kind
// must be an empty element.
bool hasElementText(ItemKind k)
{
    return k == ItemKind::Label || k == ItemKind::Memo || k == ItemKind::Barcode || k == ItemKind::Variable;
}

// Reads one template from bytes. Every fault throws Error through fail, carrying the reader's
// current line. A damaged or unreadable picture only adds a text to warnings_, which
// Template::parse copies out after run.
class Parser {
public:
    Parser(const QByteArray &xml, const QString &origin) : r_(xml), origin_(origin) {}

    // The root must be <report format="orvenda-report"> with a version from 1 to FormatVersion.
    // Its children may be one page and any number of groups and bands, in any order.
    Template run()
    {
        Template t;
        if (!r_.readNextStartElement())
            fail(r_.hasError() ? r_.errorString() : QStringLiteral("empty file"));
        if (r_.name() != QLatin1String("report")
            || r_.attributes().value(QLatin1String("format")) != QLatin1String("orvenda-report"))
            fail(loaderText("PlantillaAjena", "not a report template of this system"));
        checkAttrs({"format", "version"});
        bool ok = false;
        const int version = r_.attributes().value(QLatin1String("version")).toInt(&ok);
        if (!ok || version < 1)
            fail(loaderText("PlantillaVersion", "missing or bad version"));
        if (version > FormatVersion)
            fail(loaderText("PlantillaVersionNueva", "version {1} is newer than this program reads ({2})", {QString::number(version), QString::number(FormatVersion)}));
        bool sawPage = false;
        while (r_.readNextStartElement()) {
            const auto n = r_.name();
            if (n == QLatin1String("page")) {
                // A second <page> fails rather than overriding the first.
                if (sawPage)
                    fail(loaderText("PlantillaSegundaPagina", "a second <page>"));
                sawPage = true;
                readPage(t.page);
            } else if (n == QLatin1String("group")) {
                readGroup(t);
            } else if (n == QLatin1String("band")) {
                readBand(t);
            } else {
                fail(loaderText("PlantillaElemento", "unknown element <{1}>", {n.toString()}));
            }
        }
        if (r_.hasError())
            fail(r_.errorString());
        // After the root closes, reading continues to the end so that malformed trailing content
        // raises an error.
        while (!r_.atEnd()) {   // nothing may follow the root
            r_.readNext();
            if (r_.hasError())
                fail(r_.errorString());
        }
        // This runs after all children are read, so a group may be declared after the bands that
        // use it.
        for (const Band &b : t.bands)
            if ((b.kind == BandKind::GroupHeader || b.kind == BandKind::GroupFooter)
                && std::none_of(t.groups.begin(), t.groups.end(), [&](const Group &g) { return g.name.compare(b.group, Qt::CaseInsensitive) == 0; }))
                fail(loaderText("PlantillaBandaGrupo", "band for an undeclared group \"{1}\"", {b.group}));
        // Example: width 210 with left and right margins of 20 leaves 170 mm. Margins adding up to
        // 210 or more are refused. A template without <page> is checked against PageSetup's
        // defaults.
        if (t.page.width - t.page.left - t.page.right <= 0 || t.page.height - t.page.top - t.page.bottom <= 0)
            fail(loaderText("PlantillaMargenes", "the margins leave no room on the page"));
        return t;
    }

private:
    // Throws, so nothing after a call to fail runs on that path.
    [[noreturn]] void fail(const QString &msg) { throw Error(origin_, msg, r_.lineNumber()); }
    // Logs the message with file and line and keeps it. Parsing continues.
    void warn(const QString &msg)
    {
        const QString text = composeMessage(origin_, msg, r_.lineNumber());
        qWarning("%s", qUtf8Printable(text));
        warnings_ << text;
    }

    // Names are compared case-sensitively; any attribute not listed fails.
    void checkAttrs(std::initializer_list<const char *> allowed)
    {
        for (const auto &a : r_.attributes()) {
            bool known = false;
            for (const char *k : allowed)
                known = known || a.name() == QLatin1String(k);
            if (!known)
                fail(loaderText("PlantillaAtributo", "unknown attribute \"{1}\" on <{2}>", {a.name().toString(), r_.name().toString()}));
        }
    }

    // A missing attribute gives def. A present one that is malformed or out of range fails instead
    // of falling back to def.
    double number(const char *name, double def, double lo, double hi)
    {
        const auto v = r_.attributes().value(QLatin1String(name));
        if (v.isNull())
            return def;
        double out = 0;
        if (!parseNumber(v.toString(), out, lo, hi))
            fail(loaderText("PlantillaValor", "bad value \"{1}\" for {2}", {v.toString(), QString::fromLatin1(name)}));
        return out;
    }

    // Width and height must be at least 10 mm. Child elements of <page> are skipped unchecked.
    void readPage(PageSetup &p)
    {
        checkAttrs({"width", "height", "left", "top", "right", "bottom", "printer"});
        p.width = number("width", p.width, 10, MaxLength);
        p.height = number("height", p.height, 10, MaxLength);
        p.left = number("left", p.left, 0, MaxLength);
        p.top = number("top", p.top, 0, MaxLength);
        p.right = number("right", p.right, 0, MaxLength);
        p.bottom = number("bottom", p.bottom, 0, MaxLength);
        p.printer = r_.attributes().value(QLatin1String("printer")).toString();
        r_.skipCurrentElement();
    }

    // The name must be an identifier unique in any case, the field must be non-empty, and newPage,
    // if given, must be 1 or 0. The line number is kept for checkTemplate's reports. Child
    // elements are skipped unchecked.
    void readGroup(Template &t)
    {
        checkAttrs({"name", "field", "newPage"});
        Group g;
        g.line.number = r_.lineNumber();
        g.name = r_.attributes().value(QLatin1String("name")).toString();
        g.field = r_.attributes().value(QLatin1String("field")).toString();
        if (!isIdentifier(g.name))
            fail(loaderText("PlantillaNombreGrupo", "bad group name \"{1}\"", {g.name}));
        if (g.field.isEmpty())
            fail(loaderText("PlantillaGrupoSinCampo", "group \"{1}\" has no field", {g.name}));
        for (const Group &o : t.groups)
            if (o.name.compare(g.name, Qt::CaseInsensitive) == 0)
                fail(loaderText("PlantillaGrupoRepetido", "duplicate group \"{1}\"", {g.name}));
        const auto np = r_.attributes().value(QLatin1String("newPage"));
        if (!np.isNull() && !parseBool(np.toString(), g.newPage))
            fail(loaderText("PlantillaNewPage", "bad value for newPage"));
        t.groups.push_back(g);
        r_.skipCurrentElement();
    }

    void readBand(Template &t)
    {
        checkAttrs({"kind", "height", "group", "columns", "columnWidth", "columnGap", "rowGap"});
        Band b;
        // A missing kind gives an empty string, which matches no tag and fails as unknown.
        const QString kind = r_.attributes().value(QLatin1String("kind")).toString();
        bool found = false;
        for (const auto &[tag, k] : bandTags())
            if (kind == QLatin1String(tag)) { b.kind = k; found = true; }
        if (!found)
            fail(loaderText("PlantillaTipoBanda", "unknown band kind \"{1}\"", {kind}));
        b.height = number("height", b.height, 0, MaxLength);
        b.group = r_.attributes().value(QLatin1String("group")).toString();
        const bool isGroupBand = b.kind == BandKind::GroupHeader || b.kind == BandKind::GroupFooter;
        // A group band must name a group and no other band may. A detail band with group="g" gives
        // false == false and fails; a group header without a group gives true == true and fails.
        if (isGroupBand == b.group.isEmpty())
            fail(isGroupBand ? QStringLiteral("group band without a group") : QStringLiteral("only group bands name a group"));
        // The column count is truncated to int, so "2.5" gives 2.
        b.columns = int(number("columns", 1, 1, 50));
        b.columnWidth = number("columnWidth", 0, 0, MaxLength);
        b.columnGap = number("columnGap", 0, 0, MaxLength);
        b.rowGap = number("rowGap", 0, 0, MaxLength);
        // Gaps are allowed on any band; only columns and columnWidth are limited to the detail
        // band.
        if (b.kind != BandKind::Detail && (b.columns != 1 || b.columnWidth != 0))
            fail(loaderText("PlantillaColumnas", "only the detail band has columns"));
        // One band per kind and group, with the group compared in any case. That allows a single
        // detail band, but a header and a footer for each group.
        for (const Band &o : t.bands)
            if (o.kind == b.kind && o.group.compare(b.group, Qt::CaseInsensitive) == 0)
                fail(loaderText("PlantillaSegundaBanda", "a second {1} band", {kind}));
        // Each readItem call consumes its item up to the item's end tag, so the loop stops at
        // </band>.
        while (r_.readNextStartElement())
            b.items.push_back(readItem(t, b));
        if (r_.hasError())
            fail(r_.errorString());
        t.bands.push_back(std::move(b));
    }

    // The kind comes from the element name and is set before any attribute, because the attribute
    // table and the function setter depend on it.
    Item readItem(const Template &t, const Band &current)
    {
        Item it;
        it.line.number = r_.lineNumber();
        bool found = false;
        for (const auto &[tag, k] : kindTags())
            if (r_.name() == QLatin1String(tag)) { it.kind = k; found = true; }
        if (!found)
            fail(loaderText("PlantillaObjeto", "unknown item <{1}>", {r_.name().toString()}));
        const unsigned kb = bit(it.kind);
        bool badPicture = false;
        for (const auto &a : r_.attributes()) {
            const QString an = a.name().toString();
            // The name is taken as it is here and validated only after all attributes are read.
            if (an == QLatin1String("name")) {
                it.name = a.value().toString();
                continue;
            }
            // Only images take this path. On any other kind, data is not in the table for that
            // kind and fails as unknown.
            if (an == QLatin1String("data") && it.kind == ItemKind::Image) {
                // A damaged picture must not cost the operator the whole template: the item
                // paints empty and the message says where.
                auto r = QByteArray::fromBase64Encoding(a.value().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
                // An empty decoded result is also treated as damaged.
                if (r && !r.decoded.isEmpty())
                    it.data = *r;
                else
                    badPicture = true;
                continue;
            }
            const ItemAttr *atributo = nullptr;
            for (const ItemAttr &s : itemAttrs())
                if (an == QLatin1String(s.name) && (s.kinds & kb))
                    atributo = &s;
            // This also fires for an attribute that exists only for other kinds, e.g. "shape" on a
            // label.
            if (!atributo)
                fail(loaderText("PlantillaAtributo", "unknown attribute \"{1}\" on <{2}>", {an, r_.name().toString()}));
            if (!atributo->set(it, a.value().toString()))
                fail(loaderText("PlantillaValorObjeto", "bad value \"{1}\" for {2} of \"{3}\"", {a.value().toString(), an, it.name}));
        }
        // Bytes that decode from Base64 but are not a readable picture are treated like
        // undecodable ones. A picture file is checked only when the item has neither embedded data
        // nor a field, and a failure there is also just a warning.
        if (it.kind == ItemKind::Image) {
            if (!badPicture && !it.data.isEmpty() && QImage::fromData(it.data).isNull())
                badPicture = true;
            if (badPicture) {
                it.data.clear();
                warn(loaderText("PlantillaImagenIncluida", "the embedded picture of \"{1}\" cannot be read", {it.name}));
            } else if (it.data.isEmpty() && it.field.isEmpty() && !it.file.isEmpty()
                       && !QImageReader(picturePath(it.file)).canRead()) {
                warn(loaderText("PlantillaFicheroImagen", "the picture file \"{1}\" of \"{2}\" cannot be read", {it.file, it.name}));
            }
        }
        // The item name must be an identifier. Its messages here are built without loaderText.
        if (!isIdentifier(it.name))
            fail(it.name.isEmpty() ? QStringLiteral("an item without a name") : QStringLiteral("bad item name \"%1\"").arg(it.name));
        // The current band is not yet in t.bands, so its items are checked separately. Item names
        // must be unique across the whole template, in any case.
        auto clash = [&](const Band &b) {
            return std::any_of(b.items.begin(), b.items.end(), [&](const Item &o) { return o.name.compare(it.name, Qt::CaseInsensitive) == 0; });
        };
        if (clash(current) || std::any_of(t.bands.begin(), t.bands.end(), clash))
            fail(loaderText("PlantillaNombreRepetido", "duplicate item name \"{1}\"", {it.name}));
        if (hasElementText(it.kind)) {
            // ErrorOnUnexpectedElement makes a child element inside the text a reader error.
            it.text = r_.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
            if (r_.hasError())
                fail(r_.errorString());
        } else {
            // For kinds without text the element must be empty. readNextStartElement returns false
            // at the end tag, consuming it.
            if (r_.readNextStartElement())
                fail(loaderText("PlantillaElementoDentro", "unexpected element <{1}> inside \"{2}\"", {r_.name().toString(), it.name}));
            if (r_.hasError())
                fail(r_.errorString());
        }
        return it;
    }

    QXmlStreamReader r_;
    QString origin_;
public:
    // Filled only by warn. Template::parse reads it after run returns.
    QStringList warnings_;
};

} // namespace

// what() carries the composed file, line and message text; the three parts also stay available
// separately.
Error::Error(const QString &file, const QString &message, qint64 line)
    : std::runtime_error(composeMessage(file, message, line).toStdString()), file_(file), message_(message), line_(line)
{
}

// Reverse lookup in kindTags; a kind that is not listed gives an empty string.
QString kindTag(ItemKind k)
{
    for (const auto &[tag, kind] : kindTags())
        if (kind == k)
            return QLatin1String(tag);
    return {};
}

bool isTextKind(ItemKind k) { return (TextKinds & bit(k)) != 0; }

QString bandTag(BandKind k)
{
    for (const auto &[tag, kind] : bandTags())
        if (kind == k)
            return QLatin1String(tag);
    return {};
}

// Gives the same tags the symbology setter accepts. A value outside the switch gives an empty
// string.
QString symbologyTag(Symbology s)
{
    switch (s) {
    case Symbology::Auto: return QStringLiteral("auto");
    case Symbology::Ean13: return QStringLiteral("ean13");
    case Symbology::Ean8: return QStringLiteral("ean8");
    case Symbology::UpcA: return QStringLiteral("upca");
    case Symbology::Code128: return QStringLiteral("code128");
    case Symbology::Code39: return QStringLiteral("code39");
    }
    return {};
}

// One to 64 ASCII characters, starting with a letter or an underscore: "Total_1" passes, while
// "1Total" and "Total-1" do not.
bool isIdentifier(const QString &name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,63}$"));
    return re.match(name).hasMatch();
}

// origin names the source in every error and warning and is stored with the template.
Template Template::parse(const QByteArray &xml, const QString &origin)
{
    Parser parser(xml, origin);
    Template t = parser.run();
    t.warnings = parser.warnings_;
    t.origin = origin;
    return t;
}

// Files over 16 MiB are refused before their contents are read. The path serves as origin.
Template Template::load(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw Error(path, loaderText("PlantillaNoLeida", "cannot be read ({1})", {f.errorString()}));
    if (f.size() > 16 * 1024 * 1024)
        throw Error(path, loaderText("PlantillaGrande", "too big for a template"));
    return parse(f.readAll(), path);
}

// Writes the structure the parser accepts: the page with all six measures, then groups, then
// bands. Optional band and item attributes appear only when they differ from the defaults the
// reader assumes. Numbers are rounded to three decimals by num.
QByteArray Template::serialize() const
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(2);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("report"));
    w.writeAttribute(QStringLiteral("format"), QStringLiteral("orvenda-report"));
    w.writeAttribute(QStringLiteral("version"), QString::number(FormatVersion));
    w.writeEmptyElement(QStringLiteral("page"));
    w.writeAttribute(QStringLiteral("width"), num(page.width));
    w.writeAttribute(QStringLiteral("height"), num(page.height));
    w.writeAttribute(QStringLiteral("left"), num(page.left));
    w.writeAttribute(QStringLiteral("top"), num(page.top));
    w.writeAttribute(QStringLiteral("right"), num(page.right));
    w.writeAttribute(QStringLiteral("bottom"), num(page.bottom));
    if (!page.printer.isEmpty())
        w.writeAttribute(QStringLiteral("printer"), page.printer);
    for (const Group &g : groups) {
        w.writeEmptyElement(QStringLiteral("group"));
        w.writeAttribute(QStringLiteral("name"), g.name);
        w.writeAttribute(QStringLiteral("field"), g.field);
        if (g.newPage)
            w.writeAttribute(QStringLiteral("newPage"), QStringLiteral("1"));
    }
    for (const Band &b : bands) {
        // A band without items is written as an empty element, so the closing writeEndElement
        // below must use the same test.
        if (b.items.empty())
            w.writeEmptyElement(QStringLiteral("band"));
        else
            w.writeStartElement(QStringLiteral("band"));
        w.writeAttribute(QStringLiteral("kind"), bandTag(b.kind));
        w.writeAttribute(QStringLiteral("height"), num(b.height));
        if (!b.group.isEmpty())
            w.writeAttribute(QStringLiteral("group"), b.group);
        if (b.columns != 1)
            w.writeAttribute(QStringLiteral("columns"), QString::number(b.columns));
        if (b.columnWidth != 0)
            w.writeAttribute(QStringLiteral("columnWidth"), num(b.columnWidth));
        if (b.columnGap != 0)
            w.writeAttribute(QStringLiteral("columnGap"), num(b.columnGap));
        if (b.rowGap != 0)
            w.writeAttribute(QStringLiteral("rowGap"), num(b.rowGap));
        for (const Item &it : b.items) {
            // A text kind with empty text becomes an empty element, which readElementText reads
            // back as empty text.
            const bool withText = hasElementText(it.kind) && !it.text.isEmpty();
            if (withText)
                w.writeStartElement(kindTag(it.kind));
            else
                w.writeEmptyElement(kindTag(it.kind));
            // The name goes first, then the table's attributes in table order, limited to those
            // whose kinds include this item's.
            w.writeAttribute(QStringLiteral("name"), it.name);
            const unsigned kb = bit(it.kind);
            for (const ItemAttr &a : itemAttrs()) {
                if (!(a.kinds & kb))
                    continue;
                if (const auto v = a.get(it))
                    w.writeAttribute(QLatin1String(a.name), *v);
            }
            if (withText) {
                w.writeCharacters(it.text);
                w.writeEndElement();
            }
        }
        if (!b.items.empty())
            w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

// Parent directories are created first. QSaveFile writes to a temporary file and replaces the
// target only on commit, so a failed write or commit leaves any previous file in place. Both
// failures throw Error.
void Template::save(const QString &path) const
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        throw Error(path, loaderText("PlantillaNoEscrita", "cannot be written ({1})", {f.errorString()}));
    const QByteArray bytes = serialize();
    if (f.write(bytes) != bytes.size() || !f.commit())
        throw Error(path, loaderText("PlantillaNoEscrita", "cannot be written ({1})", {f.errorString()}));
}

} // namespace orv::report
