#pragma once
// Text measured as the report lays it out: fonts on a 1200 dpi reference, so every device (PDF,
// printer, preview) breaks the lines at the same words.
#include "shared/report/Template.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QString>
#include <QStringList>
#include <cmath>
#include <map>
#include <unordered_map>

namespace orv::report {

constexpr double RefDpi = 1200;
constexpr double MmPerPx = 25.4 / RefDpi;

// Fonts measured on a 1200 dpi reference so every device shows the same line breaks.
class FontBook {
public:
    struct Entry {
        QFont font;
        QFontMetricsF metrics;
        double lineMm;
        double maxCharMm;   // no line of n characters is wider than n times this
    };
    const Entry &get(const Item &it)
    {
        auto known = byItem_.find(&it);
        if (known != byItem_.end())
            return *known->second;
        const Entry &e = byKey(it);
        byItem_.emplace(&it, &e);
        return e;
    }
    const Entry &byKey(const Item &it)
    {
        const QString key = it.font + u'|' + QString::number(it.size) + u'|' + QChar(u'0' + it.bold)
            + QChar(u'0' + it.italic) + QChar(u'0' + it.underline);
        auto found = cache_.find(key);
        if (found != cache_.end())
            return found->second;
        QFont f(it.font);
        f.setPointSizeF(it.size);
        f.setBold(it.bold);
        f.setItalic(it.italic);
        f.setUnderline(it.underline);
        f.setHintingPreference(QFont::PreferNoHinting);
        QFontMetricsF fm(f, &ref_);
        const double line = fm.lineSpacing() * MmPerPx;
        return cache_.emplace(key, Entry{f, fm, line, fm.maxWidth() * MmPerPx}).first->second;
    }
    double width(const Entry &e, const QString &s) const { return e.metrics.horizontalAdvance(s) * MmPerPx; }
    QPaintDevice *reference() { return &ref_; }

    FontBook() : ref_(1, 1, QImage::Format_RGB32)
    {
        ref_.setDotsPerMeterX(int(std::lround(RefDpi / 0.0254)));
        ref_.setDotsPerMeterY(int(std::lround(RefDpi / 0.0254)));
    }

private:
    QImage ref_;
    std::map<QString, Entry> cache_;
    std::unordered_map<const Item *, const Entry *> byItem_;
};

// Greedy word wrap; a word wider than the box is broken between characters.
QStringList wrapText(const QString &text, double width, FontBook &fonts, const FontBook::Entry &e);

} // namespace orv::report
