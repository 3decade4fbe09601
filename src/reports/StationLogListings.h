#pragma once
// The three listings built from the console's daily station logs, not the database: station
// activity (kind 2), user statistics (kind 11) and station statistics (kind 12). Every day of the
// period is read through the shared log reader (which never keeps the console from writing the
// day's file for longer than a copy of it takes); the rows go to the report in memory.
//
// A day without a file (a day the venue was closed, or a file lost) and a line that does not
// decipher are left out and counted, so the listing can say how much it could not read.
#include "reports/Filters.h"
#include "reports/ListingQueries.h"
#include <QLocale>

namespace orv {
class Translator;
}

namespace orv::reports {

struct LogReading {
    int days = 0;           // days of the period
    int daysMissing = 0;    // without a file, or a file that could not be read
    int linesSkipped = 0;   // lines that did not decipher into the nine fields
};

struct LogListing {
    ListingRows rows;
    LogReading reading;
    QString templatePath;
};

// The texts the activity list shows for the event codes and the two session modes.
struct ActividadTexts {
    QStringList events;     // [n] for event n (1..6); "log<n>" of the language file
    QString contador, prepago;
    static ActividadTexts fromTranslator(const Translator *tr);
};

// folder: where the daily logs are (empty: the programs' database folder).
LogListing listActividad(const ActividadFilter &f, const ActividadTexts &texts, const QString &folder = {},
                         const QLocale &locale = QLocale());
LogListing listEstClientes(const EstClientesFilter &f, const QString &folder = {});
LogListing listEstPuestos(const EstPuestosFilter &f, const QString &folder = {});

} // namespace orv::reports
