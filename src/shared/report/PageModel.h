#pragma once
// A report laid out into pages: device-independent primitives in mm on the sheet, text already
// broken into lines. One painter draws it on a PDF, a printer or the preview.
#include "shared/report/Template.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace orv::report {

struct Prim {
    enum class Type { Text, Rect, RoundRect, Ellipse, Line, Image, Bar };
    Type type = Type::Text;
    QRectF r;                 // mm on the sheet; a line goes from r.topLeft() to r.bottomRight()
    QString text;             // Text: one line
    QFont font;               // Text: point size set
    QColor color;             // Text colour, or pen colour of shapes and lines
    QColor fill;              // shapes and Bar (invalid = none)
    double pen = 0;           // mm
    double radius = 0;        // RoundRect, mm
    int align = 0;            // Qt::Alignment flags of a Text line
    bool clip = false;        // the line is wider than its box
    bool pageVars = false;    // text holds %1 (page) and %2 (pages), filled once pages are known
    QString item;             // the template item it comes from (tests, designer)
    std::shared_ptr<const QImage> image;
};

struct PageModel {
    std::vector<Prim> prims;
    // The texts of one item on this page, joined by '\n' ("" when the item printed nothing).
    QString textOf(QStringView item) const;
};

struct Document {
    PageSetup page;
    QString title;
    std::vector<PageModel> pages;
    QStringList diagnostics;  // recorded for tests and logs, never shown to the operator
    // What the template binds that does not exist (checkTemplate against the rows and formats
    // the report had): shown to the operator by the preview and written to the log.
    QList<TemplateProblem> problems;
    int pageCount() const { return int(pages.size()); }
};

} // namespace orv::report
