/*
 * Breaks text into lines no wider than a width in millimetres, measured with one FontBook entry.
 * Each newline-separated paragraph is wrapped greedily at spaces, and a word too wide alone is
 * split between characters.
 */
#include "shared/report/FontBook.h"

namespace orv::report {

QStringList wrapText(const QString &text, double width, FontBook &fonts, const FontBook::Entry &e)
{
    QStringList out;
    const QStringList paragraphs = text.split(u'\n');
    for (QString para : paragraphs) {
        if (para.endsWith(u'\r'))
            para.chop(1);
        if (fonts.width(e, para) <= width) {
            out << para;
            continue;
        }
        QString line;
        const QStringList words = para.split(u' ');
        for (const QString &word : words) {
            const QString candidate = line.isEmpty() ? word : line + u' ' + word;
            if (fonts.width(e, candidate) <= width) {
                line = candidate;
                continue;
            }
            if (!line.isEmpty())
                out << line;
            line = word;
            // Each pass cuts the longest prefix that fits, but always at least one character, so
            // the loop ends even in a box narrower than one glyph.
            while (fonts.width(e, line) > width && line.size() > 1) {
                int n = int(line.size()) - 1;
                while (n > 1 && fonts.width(e, line.left(n)) > width)
                    --n;
                out << line.left(n);
                line = line.mid(n);
            }
        }
        out << line;
    }
    return out;
}

} // namespace orv::report
