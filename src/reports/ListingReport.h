#pragma once
// A built listing as a report of the report layer: its rows, the formatting handlers the listing
// templates bind by name, the labels, and the hooks set in code (kind 3's credit, kind 4's
// balances, the time totals of kinds 11 and 12). Widget-free.
#include "reports/ListingBuild.h"
#include "shared/report/Report.h"

namespace orv::reports {

// The built-in formats and the published handlers: ppDBText22Format, ppDBText46Format,
// ppDBText48Format, ppDBText105Format, ppDBText32Format, ppDBText1Format, ppDBText2Format,
// ppDBText10Format, Estado_strGetText, Est_cli_GetText. kindTag: the movements page's kind (4, 5
// or 6), which the balance handlers read.
report::Formatters listingFormatters(int kindTag);

report::RowSet rowSet(const ListingRows &rows);

// The report of a build over its template, ready to render.
report::Report listingReport(const BuiltListing &b, report::Template t, const QDateTime &now,
                             const QLocale &locale = QLocale());

} // namespace orv::reports
