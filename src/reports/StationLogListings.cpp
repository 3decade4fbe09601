/*
 * Builds the three log-based listings. readPeriod walks each day's log file and hands every entry
 * to a callback. The activity listing turns each kept entry into a display row. The two statistics
 * listings add time or copies per key into a hash, then emit the totals ordered by sortedTotals.
 * Each listing takes its template from the kind catalogue and reports its reading counts beside
 * its rows.
 */
#include "reports/StationLogListings.h"
#include "reports/Catalogue.h"
#include "platform/Translator.h"
#include "shared/stationlog/SessionLog.h"

#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <functional>

namespace orv::reports {

namespace {

// Calls `each` for every entry of every day from..to, in calendar order; a reversed period reads
// nothing.
LogReading readPeriod(const QDate &from, const QDate &to, const QString &folder,
                      const std::function<void(const SessionLogEntry &)> &each)
{
    LogReading r;
    // An invalid date or a reversed period returns all counts at zero.
    if (!from.isValid() || !to.isValid() || from > to)
        return r;
    const SessionLog log(nullptr, folder);
    for (QDate day = from; day <= to; day = day.addDays(1)) {
        // Every day of the period is counted before its file is checked, so days minus daysMissing
        // is the number of days whose file was read.
        ++r.days;
        const QString path = log.fileFor(day);
        if (!QFileInfo::exists(path)) {
            ++r.daysMissing;
            continue;
        }
        const SessionLogContents c = LeerLog(path);
        // A file that exists but cannot be opened counts as a missing day, not as skipped lines.
        if (!c.opened) {
            ++r.daysMissing;
            continue;
        }
        r.linesSkipped += c.skipped;
        for (const SessionLogEntry &e : c.entries)
            each(e);
    }
    return r;
}

// Totals by key, as rows sorted by total ascending (equal totals by key, so the order is stable).
std::vector<std::pair<QString, qint64>> sortedTotals(const QHash<QString, qint64> &totals)
{
    std::vector<std::pair<QString, qint64>> v;
    v.reserve(size_t(totals.size()));
    for (auto it = totals.cbegin(); it != totals.cend(); ++it)
        v.emplace_back(it.key(), it.value());
    // Example: {b,5}, {a,5}, {c,2} come out as c, a, b.
    std::sort(v.begin(), v.end(), [](const auto &a, const auto &b) {
        return a.second != b.second ? a.second < b.second : a.first < b.first;
    });
    return v;
}

} // namespace

ActividadTexts ActividadTexts::fromTranslator(const Translator *tr)
{
    // Index 0 stays empty and is never looked up in the translator. Codes 1 to 6 use the keys log1
    // to log6.
    static const char *const fallback[] = {"", "Fin de sesión", "Contador detenido", "Contador reanudado",
                                           "Inicio modo administrador", "Fin modo administrador", "Trabajo impreso"};
    ActividadTexts t;
    for (int n = 0; n <= 6; ++n) {
        const QString def = QString::fromUtf8(fallback[n]);
        t.events << (n == 0 || !tr ? def : tr->str(QStringLiteral("log%1").arg(n), def));
    }
    t.contador = tr ? tr->str(QStringLiteral("CONTADOR"), QStringLiteral("Contador")) : QStringLiteral("Contador");
    t.prepago = tr ? tr->str(QStringLiteral("PREPAGO"), QStringLiteral("Prepago")) : QStringLiteral("Prepago");
    return t;
}

LogListing listActividad(const ActividadFilter &f, const ActividadTexts &texts, const QString &folder,
                         const QLocale &locale)
{
    LogListing out;
    // Takes the kind's first template; the path is empty when the kind lists none.
    out.templatePath = kindInfo(KindActividad).templates.value(0);
    out.rows.fields = QStringList{QStringLiteral("Fecha"), QStringLiteral("Hora"), QStringLiteral("NPuesto"),
                                  QStringLiteral("Log"), QStringLiteral("Cliente"), QStringLiteral("Modo"),
                                  QStringLiteral("Tiempo"), QStringLiteral("Copias"), QStringLiteral("Ticket"),
                                  QStringLiteral("Operador")};
    out.reading = readPeriod(f.from, f.to, folder, [&](const SessionLogEntry &e) {
        // The station number is field 1 of the entry. The station filter compares it as text.
        const QString station = e.fields.value(1);
        if (f.station && station != *f.station)
            return;
        QString mode = e.modeOrPrinter;
        // On print jobs this field holds the printer, so only session entries have the two mode
        // words translated.
        if (e.event != int(SessionLogEvent::PrintJob)) {
            if (mode == QLatin1String("CONTADOR"))
                mode = texts.contador;
            else if (mode == QLatin1String("PREPAGO"))
                mode = texts.prepago;
        }
        // A code outside 1 to 6 prints as its number, for example 9 as "9".
        const QString event = e.event >= 1 && e.event < texts.events.size() ? texts.events.at(e.event)
                                                                             : QString::number(e.event);
        // The values must stay in the same order as the ten field names above.
        out.rows.rows.push_back(QVariantList{
            locale.toString(e.when.date(), QLocale::ShortFormat),
            e.when.time().toString(QStringLiteral("HH:mm:ss")),
            station,
            event,
            e.login,
            mode,
            e.event == int(SessionLogEvent::SessionEnded) ? timeOfDayText(e.seconds) : QString(),
            e.event == int(SessionLogEvent::PrintJob) ? e.fields.value(6) : QString(),
            e.ticket,
            e.operatorName,
        });
    });
    return out;
}

LogListing listEstClientes(const EstClientesFilter &f, const QString &folder)
{
    LogListing out;
    // Template 1 is for copies and template 0 for time.
    out.templatePath = kindInfo(KindEstClientes).templates.value(f.copies ? 1 : 0);
    QHash<QString, qint64> totals;
    const int wanted = int(f.copies ? SessionLogEvent::PrintJob : SessionLogEvent::SessionEnded);
    out.reading = readPeriod(f.from, f.to, folder, [&](const SessionLogEntry &e) {
        // Only the chosen event counts, and entries without a login are left out.
        if (e.event != wanted || e.login.isEmpty())
            return;
        totals[e.login] += f.copies ? e.copies : e.seconds;
    });
    if (f.copies)
        out.rows.fields = QStringList{QStringLiteral("Cliente"), QStringLiteral("SumaDeCopias"), QStringLiteral("Suma")};
    else
        out.rows.fields = QStringList{QStringLiteral("Cliente"), QStringLiteral("SumaDeTiempo")};
    for (const auto &[login, total] : sortedTotals(totals)) {
        QVariantList row{login, QVariant::fromValue<qlonglong>(total)};
        if (f.copies)
            row << QVariant();
        out.rows.rows.push_back(std::move(row));
    }
    return out;
}

LogListing listEstPuestos(const EstPuestosFilter &f, const QString &folder)
{
    LogListing out;
    out.templatePath = kindInfo(KindEstPuestos).templates.value(0);
    QHash<QString, qint64> totals;
    // Only session ends count, summed by the station in field 1.
    out.reading = readPeriod(f.from, f.to, folder, [&](const SessionLogEntry &e) {
        if (e.event == int(SessionLogEvent::SessionEnded))
            totals[e.fields.value(1)] += e.seconds;
    });
    out.rows.fields = QStringList{QStringLiteral("Terminal"), QStringLiteral("SumaDeTiempo")};
    for (const auto &[station, total] : sortedTotals(totals)) {
        bool ok = false;
        // A numeric station goes to the report as an int, so "07" becomes 7, while a name such as
        // "A2" stays text. The order has already been fixed by sortedTotals on the text key.
        const int n = station.toInt(&ok);
        out.rows.rows.push_back(QVariantList{ok ? QVariant(n) : QVariant(station), QVariant::fromValue<qlonglong>(total)});
    }
    return out;
}

} // namespace orv::reports
