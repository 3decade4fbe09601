#pragma once
// The layout of a template's bands on pages: titles, headers, groups, details in label columns,
// summaries and footers, with each item's text, picture or barcode placed in millimetres.
#include "shared/report/Formats.h"
#include "shared/report/PageModel.h"
#include "shared/report/RowSet.h"
#include "shared/report/Template.h"

#include <QDateTime>
#include <QLocale>
#include <optional>

namespace orv::report {

// Lays t out into doc over the rows (none: one empty record), adding what it could not place to
// doc's diagnostics.
void layOut(const Template &t, const std::optional<RowSet> &rows, const Formatters &fmts, const QLocale &locale,
            const QDateTime &now, Document &doc);

} // namespace orv::report
