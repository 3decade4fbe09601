#pragma once
// A built listing as a report of the report layer: its rows, the formatting handlers the listing
// templates bind by name, the labels, and the hooks set in code (kind 3's credit, kind 4's
// balances, the time totals of kinds 11 and 12). Widget-free.
#include "reports/ListingBuild.h"
#include "shared/report/Report.h"
#include <optional>

namespace orv {
class Translator;
}

namespace orv::reports {

// The built-in formats and the published handlers: ppDBText22Format, ppDBText46Format,
// ppDBText48Format, ppDBText105Format, ppDBText32Format, ppDBText1Format, ppDBText2Format,
// ppDBText10Format, Estado_strGetText, Est_cli_GetText. kindTag: the movements page's kind (4, 5
// or 6), which the balance handlers read. The words they print are in the translator's language
// (Spanish without one). The translator must outlive the formatters.
report::Formatters listingFormatters(int kindTag, const Translator *tr = nullptr);

report::RowSet rowSet(const ListingRows &rows);

// The report of a build over its template, ready to render. Without a locale it renders in the
// program's locale of that moment. With a translator, the texts the shipped templates print
// (headings, column titles, "Página %1 de %2") are shown in its language; a text the venue wrote
// in its own template is printed as written.
report::Report listingReport(const BuiltListing &b, report::Template t, const QDateTime &now,
                             const std::optional<QLocale> &locale = std::nullopt, const Translator *tr = nullptr);

// The shipped templates' texts in the translator's language (see above): keyed by the prefix
// and the text in the listings window's language file.
QString listingTextsPrefix();
void translateTemplateTexts(report::Template &t, const Translator &tr);

} // namespace orv::reports
