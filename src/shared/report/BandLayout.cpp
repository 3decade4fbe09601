/*
 * Lays out a band template over a row set as a Document of pages holding drawing primitives,
 * measured in millimetres. layOut runs a one-shot Layout whose run() walks the rows once. It
 * detects group breaks from the trimmed, lower-cased group values, then places group headers and
 * footers, detail bands (in one or several columns), the title and the summary. Meanwhile y_ moves
 * down the page, and a new page starts when a band would pass the page footer's top. Running
 * totals live in Accum objects keyed by item and are reset by group name or at each page. Page
 * numbers stay as %1/%2 placeholders until every page exists, and each problem message is recorded
 * in doc.diagnostics once.
 */
#include "shared/report/BandLayout.h"

#include "shared/report/Barcode.h"
#include "shared/report/Expression.h"
#include "shared/report/FontBook.h"
#include "platform/ProgramPaths.h"

#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QSet>
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <cmath>
#include <map>
#include <unordered_map>

namespace orv::report {
namespace {

// The running aggregate of one Calc or aggregating Variable item. An exact integer sum is kept
// beside the double sum, so while every value is whole the totals come back as qlonglong without
// double rounding.
struct Accum {
    double sum = 0, min = 0, max = 0;
    qint64 isum = 0;
    bool integral = true;
    qint64 count = 0;
    void reset() { *this = Accum(); }
    void add(const QVariant &v)
    {
        // Null and non-numeric values are skipped without counting, so count and avg cover numeric
        // values only.
        if (v.isNull())
            return;
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (!ok)
            return;
        // A string counts as whole when it has no '.' and no exponent. "12" keeps the aggregate
        // integral; one "12.0" makes every later result a double.
        const bool isInt = v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong
            || v.typeId() == QMetaType::UInt || v.typeId() == QMetaType::ULongLong
            || (v.typeId() == QMetaType::QString && !v.toString().contains(u'.') && !v.toString().contains(u'e', Qt::CaseInsensitive));
        integral = integral && isInt;
        if (isInt)
            isum += v.toLongLong();
        // The first value seeds min and max; the count test takes the place of an infinite start
        // value.
        min = count == 0 ? d : std::min(min, d);
        max = count == 0 ? d : std::max(max, d);
        sum += d;
        ++count;
    }
    QVariant value(const QString &fn) const
    {
        if (fn == QLatin1String("count"))
            return QVariant::fromValue<qlonglong>(count);
        if (fn == QLatin1String("min") || fn == QLatin1String("max")) {
            const double d = fn == QLatin1String("min") ? min : max;
            return integral ? QVariant::fromValue<qlonglong>(qlonglong(d)) : QVariant(d);
        }
        if (fn == QLatin1String("avg")) {
            // The average of nothing is 0. An integral average rounds half away from zero: 1 and 2
            // average to 1.5, which gives 2.
            if (count == 0)
                return QVariant::fromValue<qlonglong>(0);
            if (integral)
                return QVariant::fromValue<qlonglong>(qlonglong(std::llround(double(isum) / double(count))));
            return QVariant(sum / double(count));
        }
        // "sum" and any other function name return the sum.
        return integral ? QVariant::fromValue<qlonglong>(isum) : QVariant(sum);
    }
};

class Layout {
public:
    Layout(const Template &t, const std::optional<RowSet> &rows, const Formatters &fmts, const QLocale &locale,
           const QDateTime &now, Document &doc)
        : t_(t), rowsOpt_(rows), fmts_(fmts), locale_(locale), now_(now), doc_(doc)
    {
        // operator[] creates an entry, so only Calc items and Variables whose function is not
        // "value" accumulate. The keys are item addresses inside t_, which must outlive the
        // Layout.
        for (const Band &b : t_.bands)
            for (const Item &it : b.items)
                if (it.kind == ItemKind::Calc || (it.kind == ItemKind::Variable && it.function != QLatin1String("value")))
                    accums_[&it];
        const PageSetup &p = t_.page;
        contentLeft_ = p.left;
        contentWidth_ = p.width - p.left - p.right;
        footer_ = t_.band(BandKind::PageFooter);
        footerH_ = footer_ ? footer_->height : 0;
        // The lowest y the body may reach, above both the bottom margin and the page footer.
        // Example: height 297, bottom 10 and footer 15 give 272.
        bottom_ = p.height - p.bottom - footerH_;
    }

    void run()
    {
        const RowSet empty;
        const RowSet &rows = rowsOpt_ ? *rowsOpt_ : empty;
        rows_ = &rows;
        // Without a row set the loop still runs once, over an empty RowSet, so a detail band
        // prints once.
        const int n = rowsOpt_ ? rows.size() : 1;   // no rows set: one empty record
        const int groups = int(t_.groups.size());
        std::vector<int> groupField(groups);
        for (int g = 0; g < groups; ++g) {
            groupField[g] = rows.field(t_.groups[g].field);
            // A missing field is reported only when a row set was given; its index stays -1.
            if (groupField[g] < 0 && rowsOpt_)
                diag(QStringLiteral("group \"%1\": no field \"%2\"").arg(t_.groups[g].name, t_.groups[g].field));
        }
        std::vector<QString> prev(groups);
        // The row is 0 when there are rows, and -1 when the row set is empty, so bands placed
        // before the loop see no row.
        row_ = lastRow_ = n > 0 ? 0 : -1;
        // The first page, with its header, exists before the title is placed below it.
        newPage();
        if (const Band *title = t_.band(BandKind::Title))
            place(*title, row_);
        const Band *detail = t_.band(BandKind::Detail);
        for (int r = 0; r < n; ++r) {
            int changed = -1;
            // Finds the outermost level whose value changed, and every inner level is reopened
            // with it. With country and city groups, a new city under the same country gives 1,
            // and only the city's footer and header are placed.
            for (int g = 0; g < groups && changed < 0; ++g) {
                const QString v = rows.value(r, groupField[g]).toString().trimmed().toLower();
                if (r == 0 || v != prev[g])
                    changed = g;
            }
            if (changed >= 0) {
                // A pending row of detail cells is closed first, so footers start below it.
                closeCells();
                if (r > 0)
                    closeGroups(changed, r - 1);
                for (int g = changed; g < groups; ++g) {
                    prev[g] = rows.value(r, groupField[g]).toString().trimmed().toLower();
                    // The accumulators reset with each group reopened here, before the row's
                    // values are added.
                    resetCalcs(t_.groups[g].name);
                }
                openGroups(changed, r, detail);
            }
            row_ = r;
            // The row's band first finds its page: a page break resets the page's calculations,
            // and the row then counts on the page that shows it, never on the one before.
            if (detail)
                makeRoomForDetail(*detail, r);
            for (auto &[item, acc] : accums_)
                acc.add(item->kind == ItemKind::Variable ? variableValue(*item, r)
                        : item->field.isEmpty() ? QVariant(1) : rows.value(r, fieldIndex(*item)));
            if (detail)
                placeDetail(*detail, r);
        }
        closeCells();
        const int last = n - 1;
        // All groups close at the last row. With no rows, last is -1 and the summary is placed
        // without a row.
        if (n > 0)
            closeGroups(0, last);
        if (const Band *s = t_.band(BandKind::Summary))
            place(*s, last);
        finishPage();
        // Placeholders are filled only after finishPage, once the page count is final.
        fillPageNumbers();
    }

private:
    void diag(const QString &s)
    {
        // Each distinct message is recorded once, however many rows repeat it.
        if (!diagSeen_.contains(s)) {
            diagSeen_.insert(s);
            doc_.diagnostics << s;
        }
    }

    // Group headers from level `from` inward, for the row that starts them. They go on the page
    // together with the row's band, so a header never stands alone at the foot of a page; a
    // group that asks for it starts on a new page.
    void openGroups(int from, int row, const Band *detail)
    {
        const int groups = int(t_.groups.size());
        open_ = from;
        for (int g = from; g < groups; ++g)
            if (t_.groups[g].newPage && row > 0 && bodyStarted_) {
                row_ = row;
                breakPage();
                break;
            }
        // Room is reserved for all headers plus the first detail band together. A multi-column
        // detail band counts at its fixed height, as makeRoomForDetail does.
        double together = 0;
        for (int g = from; g < groups; ++g)
            if (const Band *b = t_.band(BandKind::GroupHeader, t_.groups[g].name))
                together += bandHeight(*b, row);
        if (detail)
            together += detail->columns > 1 ? detail->height : bandHeight(*detail, row);
        row_ = row;
        ensureRoom(together, QString());
        for (int g = from; g < groups; ++g) {
            if (const Band *b = t_.band(BandKind::GroupHeader, t_.groups[g].name))
                place(*b, row);
            // open_ advances after each header, so a break while placing one repeats only the
            // headers already out.
            open_ = g + 1;
        }
    }

    // Group footers from the innermost level out to `to`, for the last row of their groups.
    void closeGroups(int to, int row)
    {
        for (int g = int(t_.groups.size()) - 1; g >= to; --g) {
            open_ = g + 1;   // a footer pushed to a new page comes under its group's header again
            if (const Band *b = t_.band(BandKind::GroupFooter, t_.groups[g].name))
                place(*b, row);
            // Once its footer is out, the group no longer counts as open.
            open_ = g;
        }
    }

    void makeRoomForDetail(const Band &b, int row)
    {
        // A single-column band checks for room at its own grown height. In several columns the
        // check is made only at a row's first cell and with the fixed height, so the cells of one
        // row share a page.
        if (b.columns <= 1)
            ensureRoom(bandHeight(b, row), bandTag(b.kind));
        else if (cell_ == 0)
            ensureRoom(b.height, bandTag(b.kind));
    }

    int fieldIndex(const Item &it)
    {
        auto f = fieldIdx_.find(&it);
        if (f != fieldIdx_.end())
            return f->second;
        const int idx = rows_->field(it.field);
        if (idx < 0 && rowsOpt_)
            diag(QStringLiteral("item \"%1\": no field \"%2\"").arg(it.name, it.field));
        fieldIdx_[&it] = idx;
        return idx;
    }

    void resetCalcs(const QString &reset)
    {
        for (auto &[item, acc] : accums_)
            if (item->reset.compare(reset, Qt::CaseInsensitive) == 0)
                acc.reset();
    }

    PageModel &page() { return doc_.pages.back(); }

    void newPage()
    {
        doc_.pages.emplace_back();
        // bodyStarted_ goes false, so ensureRoom never breaks a page that holds only headers; a
        // band taller than the page then prints cut instead of breaking pages without end.
        y_ = t_.page.top;
        bodyStarted_ = false;
        resetCalcs(QStringLiteral("page"));
        if (const Band *h = t_.band(BandKind::PageHeader))
            place(*h, row_, /*header*/ true);
    }

    void finishPage()
    {
        // The footer sits at a fixed height above the bottom margin and shows lastRow_, the last
        // row placed on this page.
        if (footer_)
            placeAt(*footer_, contentLeft_, t_.page.height - t_.page.bottom - footerH_, lastRow_, footerH_);
    }

    // A new page in the middle of the body: the headers of the groups still open come again at
    // its top, so a continuation page says whose rows it holds.
    void breakPage()
    {
        finishPage();
        newPage();
        for (int g = 0; g < open_; ++g)
            if (const Band *b = t_.band(BandKind::GroupHeader, t_.groups[g].name))
                place(*b, row_, /*header*/ true);
    }

    double bandHeight(const Band &b, int row)
    {
        // The band grows to fit its growing memo and rich-text items: the item's top plus the
        // wrapped lines times the line height. Example: a memo at 2 mm with 3 lines of 4.2 mm
        // needs 14.6 mm.
        double h = b.height;
        for (const Item &it : b.items) {
            if (it.visible && it.grow && it.kind == ItemKind::DataRichText) {
                h = std::max(h, it.box.y() + richLines(it, row).height);
                continue;
            }
            if (!it.visible || !it.grow || (it.kind != ItemKind::Memo && it.kind != ItemKind::DataMemo))
                continue;
            const auto &e = fonts_.get(it);
            const int lines = int(wrapText(textFor(it, row), it.box.width(), fonts_, e).size());
            h = std::max(h, it.box.y() + lines * e.lineMm);
        }
        return h;
    }

    // Makes room for a band of height h: a new page when it does not fit below what is there.
    // `what` names the band for the message when even a fresh page is too short ("": no message).
    void ensureRoom(double h, const QString &what)
    {
        // The 1e-6 tolerance lets a band that fits exactly not break the page on floating-point
        // rounding.
        if (y_ + h <= bottom_ + 1e-6)
            return;
        // Only a page with body content is broken; on a fresh page the band is placed anyway and
        // cut.
        if (bodyStarted_)
            breakPage();
        if (y_ + h > bottom_ + 1e-6 && !what.isEmpty())
            diag(QStringLiteral("%1 band is taller than the page and is cut").arg(what));
    }

    void place(const Band &b, int row, bool header = false)
    {
        const double h = bandHeight(b, row);
        // Headers skip the room check, since they are placed at a page's top or after room was
        // made for them.
        if (!header)
            ensureRoom(h, bandTag(b.kind));
        placeAt(b, contentLeft_, y_, row, h);
        y_ += h;
        if (!header) {
            bodyStarted_ = true;
            lastRow_ = row;
        }
    }

    // The detail band of a row whose room makeRoomForDetail made.
    void placeDetail(const Band &b, int row)
    {
        lastRow_ = row;
        bodyStarted_ = true;
        if (b.columns <= 1) {
            const double h = bandHeight(b, row);
            placeAt(b, contentLeft_, y_, row, h);
            y_ += h;
            return;
        }
        // The column width is the band's own when given, else an equal share. Three 60 mm cells
        // with a 5 mm gap put cell 2 at left + 130.
        const double cellW = b.columnWidth > 0 ? b.columnWidth : contentWidth_ / b.columns;
        if (cell_ == 0) {
            cellsOpen_ = true;
            // y_ moves down only when the row of cells closes, by the band height plus the row
            // gap.
            cellH_ = b.height + b.rowGap;
        }
        placeAt(b, contentLeft_ + cell_ * (cellW + b.columnGap), y_, row, b.height);
        if (++cell_ == b.columns)
            closeCells();
    }

    void closeCells()
    {
        if (!cellsOpen_)
            return;
        y_ += cellH_;
        cell_ = 0;
        cellsOpen_ = false;
    }

    QVariant valueFor(const Item &it, int row)
    {
        // Row -1 (no rows) and field-less items give a null value.
        if (it.field.isEmpty() || row < 0)
            return {};
        return rows_->value(row, fieldIndex(it));
    }

    QString format(const Item &it, const QVariant &v, int row)
    {
        if (it.format.isEmpty())
            return defaultText(v, locale_);
        // A listing formats the same items thousands of times: find each one's formatter once.
        auto cached = formatterOf_.find(&it);
        if (cached == formatterOf_.end())
            cached = formatterOf_.emplace(&it, fmts_.find(it.format)).first;
        // A formatter that returns nothing or throws falls back to the default text.
        if (const Formatter *f = cached->second) {
            try {
                if (auto s = (*f)(FormatArgs{v, rows_, row, locale_}))
                    return *s;
            } catch (...) {
            }
            return defaultText(v, locale_);
        }
        bool known = true;
        const QString s = fmts_.apply(it.format, v, locale_, rows_, row, &known);
        // A format that neither a formatter nor apply knows is reported once per message.
        if (!known)
            diag(QStringLiteral("item \"%1\": unknown format \"%2\"").arg(it.name, it.format));
        return s;
    }

    // A stored local date-time, printed as it is or by a date formatter, straight from its day and
    // time: no date-time of the zone is made for each row.
    bool dayTimeText(const Item &it, int row, QString &out)
    {
        QDate day;
        QTime time;
        // False when the field is not a stored local date-time; textFor then takes the general
        // formatting path.
        if (it.field.isEmpty() || row < 0 || !rows_ || !rows_->localDayTime(row, fieldIndex(it), day, time))
            return false;
        if (it.format.isEmpty()) {
            out = defaultDateTimeText(day, time, locale_);
            return true;
        }
        auto cached = dayTimeOf_.find(&it);
        if (cached == dayTimeOf_.end())
            cached = dayTimeOf_.emplace(&it, fmts_.findDayTime(it.format)).first;
        // A format with no date-time formatter also sends the value through the general path.
        if (!cached->second)
            return false;
        out = (*cached->second)(day, time, locale_);
        return true;
    }

    QString textFor(const Item &it, int row)
    {
        switch (it.kind) {
        case ItemKind::Label:
        case ItemKind::Memo:
            return it.text;
        case ItemKind::DataText:
        case ItemKind::DataMemo:
            if (QString s; dayTimeText(it, row, s))
                return s;
            return format(it, valueFor(it, row), row);
        case ItemKind::DataRichText:
            return valueFor(it, row).toString();
        case ItemKind::Calc: {
            auto a = accums_.find(&it);
            return a == accums_.end() ? QString() : format(it, a->second.value(it.function), row);
        }
        case ItemKind::Variable: {
            QVariant v;
            if (it.function == QLatin1String("value")) {
                v = variableValue(it, row);
            } else if (auto a = accums_.find(&it); a != accums_.end()) {
                v = a->second.value(it.function);
                // Money averages come out as doubles and are rounded to a whole unit before
                // formatting.
                if (it.type == QLatin1String("money") && v.typeId() == QMetaType::Double)
                    v = QVariant::fromValue<qlonglong>(std::llround(v.toDouble()));   // an average of amounts
            }
            if (v.isNull())
                return {};
            if (it.format.isEmpty() && it.type == QLatin1String("money")) {
                // A money variable without a format is formatted as "currency" through a copy of
                // the item, so the template stays untouched.
                Item money = it;
                money.format = QStringLiteral("currency");
                return format(money, v, row);
            }
            return format(it, v, row);
        }
        case ItemKind::SysVar: {
            if (it.var == QLatin1String("date"))
                return it.format.isEmpty() ? locale_.toString(now_.date(), QLocale::ShortFormat) : locale_.toString(now_, it.format);
            if (it.var == QLatin1String("time"))
                return it.format.isEmpty() ? longTimeWithoutZone(now_.time(), locale_) : locale_.toString(now_, it.format);
            if (it.var == QLatin1String("dateTime"))
                return it.format.isEmpty() ? defaultText(now_, locale_) : locale_.toString(now_, it.format);
            // A page variable with a format prints the format itself, whose %1 and %2
            // fillPageNumbers replaces later.
            if (!it.format.isEmpty())
                return it.format;
            if (it.var == QLatin1String("pages"))
                return QStringLiteral("%2");
            if (it.var == QLatin1String("pageOfPages"))
                return QStringLiteral("%1 / %2");
            // Every other variable, "page" included, gives the page-number placeholder.
            return QStringLiteral("%1");
        }
        default:
            return {};
        }
    }

    void placeAt(const Band &b, double x0, double y0, int row, double bandH)
    {
        for (const Item &it : b.items) {
            if (!it.visible)
                continue;
            QRectF box = it.box.translated(x0, y0);
            // An item reaching below its band is reported unless it grows.
            if (it.box.bottom() > bandH + 1e-6 && !it.grow)
                diag(QStringLiteral("item \"%1\" lies outside its band and is cut").arg(it.name));
            switch (it.kind) {
            case ItemKind::Shape: {
                Prim p;
                p.type = it.shape == QLatin1String("ellipse") ? Prim::Type::Ellipse
                    : it.shape == QLatin1String("roundRect") ? Prim::Type::RoundRect : Prim::Type::Rect;
                p.r = box;
                p.pen = it.pen;
                p.color = it.penColor;
                p.fill = it.fill;
                p.radius = it.radius;
                p.item = it.name;
                page().prims.push_back(std::move(p));
                break;
            }
            case ItemKind::Line: {
                Prim p;
                p.type = Prim::Type::Line;
                const QPointF c = box.center();
                // A line is drawn through the box's centre: vertically when dir is "v", otherwise
                // horizontally.
                p.r = it.dir == QLatin1String("v") ? QRectF(QPointF(c.x(), box.top()), QPointF(c.x(), box.bottom()))
                                                    : QRectF(QPointF(box.left(), c.y()), QPointF(box.right(), c.y()));
                p.pen = it.pen;
                p.color = it.penColor;
                p.item = it.name;
                page().prims.push_back(std::move(p));
                break;
            }
            case ItemKind::Image:
                placeImage(it, box, row);
                break;
            case ItemKind::Barcode:
                placeBarcode(it, box, row);
                break;
            case ItemKind::DataRichText:
                placeRichText(it, box, row);
                break;
            default:
                placeText(it, box, row);
                break;
            }
        }
    }

    void placeBorder(const Item &it, const QRectF &box)
    {
        if (it.border.isEmpty())
            return;
        // Edges are drawn for "all", or for each of the letters l, t, r and b the border string
        // holds.
        const bool all = it.border == QLatin1String("all");
        auto edge = [&](QChar c, QPointF a, QPointF b) {
            if (!all && !it.border.contains(c))
                return;
            Prim p;
            p.type = Prim::Type::Line;
            p.r = QRectF(a, b);
            p.pen = it.borderWidth;
            p.color = it.borderColor;
            p.item = it.name;
            page().prims.push_back(std::move(p));
        };
        edge(u'l', box.topLeft(), box.bottomLeft());
        edge(u't', box.topLeft(), box.topRight());
        edge(u'r', box.topRight(), box.bottomRight());
        edge(u'b', box.bottomLeft(), box.bottomRight());
    }

    void placeText(const Item &it, QRectF box, int row)
    {
        const QString text = textFor(it, row);
        const auto &e = fonts_.get(it);
        const bool wraps = it.wrap || it.kind == ItemKind::Memo || it.kind == ItemKind::DataMemo;
        // Text that does not wrap breaks only at its own line feeds.
        QStringList lines = wraps ? wrapText(text, box.width(), fonts_, e) : text.split(u'\n');
        if (it.grow && wraps)
            box.setHeight(std::max(box.height(), lines.size() * e.lineMm));
        if (it.background.isValid()) {
            Prim bg;
            bg.type = Prim::Type::Rect;
            bg.r = box;
            bg.fill = it.background;
            bg.item = it.name;
            page().prims.push_back(std::move(bg));
        }
        // At least one line is kept. A 10 mm box with 4.2 mm lines holds 2, and the rest are
        // dropped.
        const int fit = std::max(1, int(std::floor(box.height() / e.lineMm + 1e-6)));
        if (lines.size() > fit)
            lines = lines.mid(0, fit);
        const double total = lines.size() * e.lineMm;
        double y = box.top();
        if (it.valign == VAlign::Middle)
            y += (box.height() - total) / 2;
        else if (it.valign == VAlign::Bottom)
            y += box.height() - total;
        const int align = (it.align == HAlign::Left ? Qt::AlignLeft : it.align == HAlign::Center ? Qt::AlignHCenter : Qt::AlignRight)
            | Qt::AlignVCenter;
        const bool pageVars = it.kind == ItemKind::SysVar && (it.var == QLatin1String("page") || it.var == QLatin1String("pages")
                                                              || it.var == QLatin1String("pageOfPages"));
        for (const QString &line : lines) {
            Prim p;
            p.type = Prim::Type::Text;
            p.r = QRectF(box.left(), y, box.width(), e.lineMm);
            p.text = line;
            p.font = e.font;
            p.color = it.color;
            p.align = align;
            // Quick bound: when even the widest character times the length fits, the line is not
            // measured.
            const bool surelyFits = line.size() * e.maxCharMm <= box.width();
            // Page variables are always clipped, since their final text is unknown until
            // fillPageNumbers.
            p.clip = pageVars || e.lineMm > box.height() + 1e-6 || (!surelyFits && fonts_.width(e, line) > box.width() + 1e-6);
            p.pageVars = pageVars;
            p.item = it.name;
            page().prims.push_back(std::move(p));
            y += e.lineMm;
        }
        placeBorder(it, box);
    }

    // A variable's value on a row: its expression over the row's fields; whole numbers stay whole,
    // and a money variable is rounded to the currency's unit.
    QVariant variableValue(const Item &it, int row)
    {
        auto found = expressions_.find(&it);
        if (found == expressions_.end()) {
            // Each expression is parsed once per item, and its field names are resolved to row-set
            // indices at that time.
            Parsed p{Expression::parse(it.text), {}};
            if (!p.expr.isValid())
                diag(QStringLiteral("item \"%1\": expression \"%2\": %3").arg(it.name, it.text, p.expr.error()));
            for (const QString &f : p.expr.fields()) {
                const int idx = rows_->field(f);
                if (idx < 0 && rowsOpt_)
                    diag(QStringLiteral("item \"%1\": no field \"%2\"").arg(it.name, f));
                p.index.push_back(idx);
            }
            found = expressions_.emplace(&it, std::move(p)).first;
        }
        const Parsed &p = found->second;
        // With row -1 every field reads as null.
        const auto v = p.expr.eval([&](int i) { return row < 0 ? QVariant() : rows_->value(row, p.index[size_t(i)]); });
        if (!v)
            return {};
        // Money values and whole values below 9e15 (within the range where doubles hold integers
        // exactly) become qlonglong, so a money 12.6 prints as 13.
        if (it.type == QLatin1String("money") || (v->whole && std::abs(v->number) < 9e15))
            return QVariant::fromValue<qlonglong>(std::llround(v->number));
        return v->number;
    }

    // A rich text laid out at the box's width: one primitive per run of one format on a line.
    struct RichLines {
        std::vector<Prim> prims;   // relative to the box's top left corner
        double height = 0;
    };
    RichLines richLines(const Item &it, int row)
    {
        RichLines out;
        const QString value = textFor(it, row);
        if (value.isEmpty())
            return out;
        const auto &e = fonts_.get(it);
        QTextDocument doc;
        // The layout is measured on the font book's reference device, so widths match the
        // plain-text items.
        doc.documentLayout()->setPaintDevice(fonts_.reference());
        doc.setDefaultFont(e.font);
        doc.setDocumentMargin(0);
        // The box width in millimetres is converted to the device's pixels; the results are
        // converted back with MmPerPx.
        doc.setTextWidth(it.box.width() / MmPerPx);
        if (Qt::mightBeRichText(value))
            doc.setHtml(value);
        else
            doc.setPlainText(value);
        for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
            const QTextLayout *lay = b.layout();
            const QPointF origin = doc.documentLayout()->blockBoundingRect(b).topLeft();
            const QString text = b.text();
            for (int l = 0; l < lay->lineCount(); ++l) {
                const QTextLine line = lay->lineAt(l);
                const double top = (origin.y() + line.y()) * MmPerPx, height = line.height() * MmPerPx;
                out.height = std::max(out.height, top + height);
                for (auto f = b.begin(); !f.atEnd(); ++f) {
                    const QTextFragment frag = f.fragment();
                    // Each format fragment is clipped to the line's range, so a fragment that
                    // spans lines gives one run per line.
                    const int from = std::max(frag.position() - b.position(), line.textStart());
                    const int to = std::min(frag.position() - b.position() + frag.length(), line.textStart() + line.textLength());
                    const QString run = text.mid(from, to - from);
                    // Whitespace-only runs add no primitive.
                    if (run.trimmed().isEmpty())
                        continue;
                    const QTextCharFormat cf = frag.charFormat();
                    const double x = (origin.x() + line.cursorToX(from)) * MmPerPx, x2 = (origin.x() + line.cursorToX(to)) * MmPerPx;
                    Prim p;
                    p.type = Prim::Type::Text;
                    p.r = QRectF(x, top, std::max(0.1, x2 - x), height);
                    p.text = run;
                    // Properties the run's format leaves unset come from the item's font.
                    p.font = cf.font().resolve(e.font);
                    p.font.setHintingPreference(QFont::PreferNoHinting);
                    p.color = cf.foreground().style() != Qt::NoBrush ? cf.foreground().color() : it.color;
                    p.align = Qt::AlignLeft | Qt::AlignVCenter;
                    p.item = it.name;
                    out.prims.push_back(std::move(p));
                }
            }
        }
        return out;
    }

    void placeRichText(const Item &it, QRectF box, int row)
    {
        RichLines lines = richLines(it, row);
        if (it.grow)
            box.setHeight(std::max(box.height(), lines.height));
        if (it.background.isValid()) {
            Prim bg;
            bg.type = Prim::Type::Rect;
            bg.r = box;
            bg.fill = it.background;
            bg.item = it.name;
            page().prims.push_back(std::move(bg));
        }
        for (Prim &p : lines.prims) {
            if (p.r.bottom() > box.height() + 1e-6)
                break;   // the lines the box has no room for
            p.r.translate(box.topLeft());
            page().prims.push_back(std::move(p));
        }
        placeBorder(it, box);
    }

    void placeImage(const Item &it, const QRectF &box, int row)
    {
        std::shared_ptr<const QImage> img;
        QString key;
        // A field item loads the file its row names; a fixed item uses its file only when no data
        // is embedded.
        if (!it.field.isEmpty())
            key = valueFor(it, row).toString().trimmed();
        else if (!it.file.isEmpty() && it.data.isEmpty())
            key = it.file;
        if (!key.isEmpty()) {
            auto f = images_.find(key);
            if (f == images_.end()) {
                QImage loaded(picturePath(key));
                if (loaded.isNull()) {
                    diag(QStringLiteral("item \"%1\": image \"%2\" cannot be read").arg(it.name, key));
                    // An unreadable image is cached as null, so it is reported and tried only
                    // once.
                    f = images_.emplace(key, nullptr).first;
                } else {
                    f = images_.emplace(key, std::make_shared<const QImage>(std::move(loaded))).first;
                }
            }
            img = f->second;
        } else if (!it.data.isEmpty()) {
            const QString dataKey = QStringLiteral("data:") + it.name;
            auto f = images_.find(dataKey);
            if (f == images_.end()) {
                QImage loaded = QImage::fromData(it.data);
                if (loaded.isNull())
                    diag(QStringLiteral("item \"%1\": the embedded picture cannot be read").arg(it.name));
                f = images_.emplace(dataKey, loaded.isNull() ? nullptr : std::make_shared<const QImage>(std::move(loaded))).first;
            }
            img = f->second;
        }
        if (img) {
            QRectF r = box;
            if (it.fit != QLatin1String("stretch") && img->width() > 0 && img->height() > 0) {
                QSizeF s(img->width(), img->height());
                if (it.fit == QLatin1String("none")) {
                    const double dpmX = img->dotsPerMeterX() > 0 ? img->dotsPerMeterX() : 3780;
                    const double dpmY = img->dotsPerMeterY() > 0 ? img->dotsPerMeterY() : 3780;
                    // The natural size in millimetres is pixels × 1000 / dots per metre, bounded
                    // to the box: 378 px at 3780 dots per metre is 100 mm.
                    s = QSizeF(img->width() * 1000.0 / dpmX, img->height() * 1000.0 / dpmY).boundedTo(box.size());
                } else {
                    // Any other fit scales the image into the box, keeping its aspect ratio; the
                    // result is centred.
                    s.scale(box.size(), Qt::KeepAspectRatio);
                }
                r = QRectF(box.center() - QPointF(s.width() / 2, s.height() / 2), s);
            }
            Prim p;
            p.type = Prim::Type::Image;
            p.r = r;
            p.image = img;
            p.item = it.name;
            page().prims.push_back(std::move(p));
        }
        placeBorder(it, box);
    }

    void placeBarcode(const Item &it, const QRectF &box, int row)
    {
        const QString data = it.field.isEmpty() ? it.text : valueFor(it, row).toString();
        // A blank fixed text is still passed to encodeBarcode, which reports it.
        if (data.trimmed().isEmpty() && !it.field.isEmpty())
            return;   // an article without a barcode: the box stays blank
        const BarcodeShape bc = encodeBarcode(it.symbology, data, box.size(), it.module, it.showText);
        if (!bc.ok) {
            diag(QStringLiteral("item \"%1\": %2").arg(it.name, bc.error));
            return;
        }
        for (const QRectF &bar : bc.bars) {
            Prim p;
            p.type = Prim::Type::Bar;
            p.r = bar.translated(box.topLeft());
            p.fill = it.color;
            p.item = it.name;
            page().prims.push_back(std::move(p));
        }
        for (const BarcodeText &t : bc.texts) {
            Prim p;
            p.type = Prim::Type::Text;
            p.r = t.r.translated(box.topLeft());
            p.text = t.text;
            p.font = QFont(it.font);
            // Millimetres become points: 3 mm is 3 / 25.4 × 72 ≈ 8.5 pt, with at least 1 pt.
            p.font.setPointSizeF(std::max(1.0, t.sizeMm / 25.4 * 72.0));
            p.font.setHintingPreference(QFont::PreferNoHinting);
            p.color = it.color;
            p.align = (t.halign == 1 ? Qt::AlignLeft : t.halign == 2 ? Qt::AlignRight : Qt::AlignHCenter) | Qt::AlignBottom;
            p.item = it.name;
            page().prims.push_back(std::move(p));
        }
    }

    void fillPageNumbers()
    {
        const QString pages = QString::number(doc_.pages.size());
        for (size_t i = 0; i < doc_.pages.size(); ++i)
            for (Prim &p : doc_.pages[i].prims)
                if (p.pageVars) {
                    // %1 becomes the page's 1-based number, and %2 the total page count.
                    p.text.replace(QLatin1String("%1"), QString::number(i + 1)).replace(QLatin1String("%2"), pages);
                    p.pageVars = false;
                }
    }

    const Template &t_;
    const std::optional<RowSet> &rowsOpt_;
    const RowSet *rows_ = nullptr;
    const Formatters &fmts_;
    QLocale locale_;
    QDateTime now_;
    Document &doc_;
    FontBook fonts_;
    // Keyed by the items' addresses in t_; filled once in the constructor.
    std::map<const Item *, Accum> accums_;
    struct Parsed {
        Expression expr;
        std::vector<int> index;   // the row set's field of each of the expression's fields
    };
    std::map<const Item *, Parsed> expressions_;
    std::map<const Item *, int> fieldIdx_;
    std::unordered_map<const Item *, const Formatter *> formatterOf_;
    std::unordered_map<const Item *, const DayTimeFormatter *> dayTimeOf_;
    std::map<QString, std::shared_ptr<const QImage>> images_;
    QSet<QString> diagSeen_;
    const Band *footer_ = nullptr;
    double footerH_ = 0, bottom_ = 0, contentLeft_ = 0, contentWidth_ = 0;
    // The top of the next band on the current page.
    double y_ = 0;
    // Whether a body band is on the current page; only then may ensureRoom break it.
    bool bodyStarted_ = false;
    int row_ = -1;
    int lastRow_ = -1;      // the last row placed in the body: the page footer's
    int open_ = 0;          // groups whose header is out and whose footer is not
    // The index of the next cell in the open row of a multi-column detail band.
    int cell_ = 0;
    bool cellsOpen_ = false;
    double cellH_ = 0;
};

} // namespace

void layOut(const Template &t, const std::optional<RowSet> &rows, const Formatters &fmts, const QLocale &locale,
            const QDateTime &now, Document &doc)
{
    // Each call makes a fresh Layout, so no caches or accumulators carry over between documents.
    Layout(t, rows, fmts, locale, now, doc).run();
}

} // namespace orv::report
