#pragma once
// One build of a listing, the same for every kind: its rows (a statement on the database, or the
// daily station logs), its template, and the texts of the labels the template may hold. The
// window checks the right and shows; this part needs no window.
#include "reports/Filters.h"
#include "reports/ListingQueries.h"
#include "reports/StationLogListings.h"
#include <QList>
#include <QLocale>
#include <QPair>
#include <optional>

namespace orv {
class Database;
class Translator;
}

namespace orv::reports {

struct ListingContext {
    const Translator *tr = nullptr;   // the window's language file (log texts, modes)
    QLocale locale;                   // short dates and times of the labels
    QString logFolder;                // the daily logs (empty: the programs' database folder)
    QString venue;                    // ppVenue
};

struct BuiltListing {
    int kind = 0;
    ListingRows rows;
    QString templatePath;
    QString title;                           // the kind's name, for a template without a title
    QList<QPair<QString, QString>> labels;   // item name, text; absent items are skipped
    std::optional<LogReading> reading;       // log kinds
};

// Runs the kind's statement or reads its logs (throws DbError from the database).
BuiltListing buildListing(int kind, const Filters &filters, Database &db, const ListingContext &ctx);

// The filter in words for the page header (ppFilter), e.g. "01/12/26 - 12/12/26  Operador: ANA".
QString filterText(int kind, const Filters &f, const QLocale &locale, const Translator *tr = nullptr);
// What the log reading could not read, for ppLog ("" when everything was read).
QString readingText(const LogReading &r, const Translator *tr);

} // namespace orv::reports
