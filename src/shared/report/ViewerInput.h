#pragma once
// What the preview's typed page and zoom boxes mean. A page text that is not a number is ignored
// (nullopt); a number is clamped to the pages there are. A zoom text that is not a number means
// 100 %; a number is clamped to 10..999 %.
#include <QString>
#include <optional>

namespace orv::report {

inline std::optional<int> pageFromText(const QString &text, int pageCount)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    if (!ok || pageCount < 1)
        return std::nullopt;
    return std::clamp(n, 1, pageCount);
}

inline int zoomFromText(const QString &text)
{
    QString t = text.trimmed();
    if (t.endsWith(u'%'))
        t.chop(1);
    bool ok = false;
    const int n = t.trimmed().toInt(&ok);
    return ok ? std::clamp(n, 10, 999) : 100;
}

} // namespace orv::report
