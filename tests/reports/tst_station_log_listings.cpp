// The station-log listings over a folder of daily logs written by the console's own writer: a
// period from 31 January to 2 February (2 February's file missing, one corrupt line on the 31st),
// the activity rows with their texts, the user and station totals, a reversed period, and a day
// read while another writer keeps appending to it.
#include "reports/Catalogue.h"
#include "reports/StationLogListings.h"
#include "common/FakeClock.h"
#include "shared/stationlog/SessionLog.h"
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <thread>

using namespace orv;
using namespace orv::reports;

namespace {

void write(const QString &folder, const QDateTime &when, int station, const QString &login, qint64 seconds,
           qint64 copies, int mode, SessionLogEvent ev, const QString &ticketOrPrinter)
{
    FakeClock clock(when);
    SessionLog log(&clock, folder);
    const SessionLogWrite w = log.EscribirLog(station, login, seconds, copies, mode, QStringLiteral("ANA"), ev, ticketOrPrinter);
    QVERIFY2(w.ok, qPrintable(w.error));
}

// 31 Jan: ZOE 25 h at station 7 (ticket 000123), an anonymous counter session of 90 s at station 4,
// a stop at 7, ZOE prints 3 x 2 pages at station 2; a corrupt line.
// 1 Feb: ADA 600 s prepaid at station 7; ADA prints 4 at station 10; zoe (other case) 60 s at 7.
void fill(const QString &folder)
{
    const QDate d31(2026, 1, 31), d1(2026, 2, 1);
    write(folder, QDateTime(d31, QTime(10, 0)), 7, "ZOE", 25 * 3600, 0, 1, SessionLogEvent::SessionEnded, "000123");
    write(folder, QDateTime(d31, QTime(10, 5)), 4, "", 90, 0, 1, SessionLogEvent::SessionEnded, "000124");
    write(folder, QDateTime(d31, QTime(11, 0)), 7, "", 0, 0, 2, SessionLogEvent::CounterStopped, "");
    write(folder, QDateTime(d31, QTime(12, 0)), 2, "ZOE", 0, 6, 0, SessionLogEvent::PrintJob, "HP-1");
    QFile f(SessionLog(nullptr, folder).fileFor(d31));
    QVERIFY(f.open(QIODevice::Append));
    f.write("this is not a log line\r\n");
    f.close();
    write(folder, QDateTime(d1, QTime(9, 0)), 7, "ADA", 600, 0, 2, SessionLogEvent::SessionEnded, "000125");
    write(folder, QDateTime(d1, QTime(9, 30)), 10, "ADA", 0, 4, 0, SessionLogEvent::PrintJob, "HP-1");
    write(folder, QDateTime(d1, QTime(9, 45)), 7, "zoe", 60, 0, 1, SessionLogEvent::SessionEnded, "000126");
}

QStringList column(const ListingRows &r, const char *field)
{
    QStringList out;
    for (int i = 0; i < int(r.rows.size()); ++i)
        out << r.value(i, QString::fromLatin1(field)).toString();
    return out;
}

} // namespace

class TstStationLogListings : public QObject {
    Q_OBJECT
private slots:
    void actividad()
    {
        QTemporaryDir dir;
        fill(dir.path());
        ActividadFilter f{QDate(2026, 1, 31), QDate(2026, 2, 2), {}};
        const LogListing l = listActividad(f, ActividadTexts::fromTranslator(nullptr), dir.path(), QLocale::c());
        QCOMPARE(l.reading.days, 3);
        QCOMPARE(l.reading.daysMissing, 1);
        QCOMPARE(l.reading.linesSkipped, 1);
        QCOMPARE(int(l.rows.rows.size()), 7);
        QCOMPARE(column(l.rows, "NPuesto"), (QStringList{"7", "4", "7", "2", "7", "10", "7"}));
        // Only session ends carry a time (a 25-hour session shows 01:00:00), only print jobs copies.
        QCOMPARE(column(l.rows, "Tiempo"), (QStringList{"01:00:00", "00:01:30", "", "", "00:10:00", "", "00:01:00"}));
        QCOMPARE(column(l.rows, "Copias"), (QStringList{"", "", "", "6", "", "4", ""}));
        QCOMPARE(column(l.rows, "Modo"), (QStringList{"Contador", "Contador", "Prepago", "HP-1", "Prepago", "HP-1", "Contador"}));
        QCOMPARE(column(l.rows, "Log").value(2), QStringLiteral("Contador detenido"));
        QCOMPARE(column(l.rows, "Hora").value(0), QStringLiteral("10:00:00"));
        QCOMPARE(column(l.rows, "Ticket").value(0), QStringLiteral("000123"));
        QCOMPARE(l.templatePath, QStringLiteral("reports/actividad_01.rtm"));

        // One station: "7" matches "7" only (not 17, not 07).
        f.station = QStringLiteral("7");
        QCOMPARE(int(listActividad(f, ActividadTexts::fromTranslator(nullptr), dir.path()).rows.rows.size()), 4);
        f.station = QStringLiteral("07");
        QCOMPARE(int(listActividad(f, ActividadTexts::fromTranslator(nullptr), dir.path()).rows.rows.size()), 0);
        // A reversed period reads nothing.
        const LogListing none = listActividad({QDate(2026, 2, 2), QDate(2026, 1, 31), {}}, {}, dir.path());
        QCOMPARE(none.reading.days, 0);
        QVERIFY(none.rows.rows.empty());
    }

    void estadisticas()
    {
        QTemporaryDir dir;
        fill(dir.path());
        // Users by time: accounts only, login case kept apart, ascending totals.
        LogListing l = listEstClientes({QDate(2026, 1, 31), QDate(2026, 2, 2), false}, dir.path());
        QCOMPARE(l.rows.fields, (QStringList{"Cliente", "SumaDeTiempo"}));
        QCOMPARE(column(l.rows, "Cliente"), (QStringList{"zoe", "ADA", "ZOE"}));
        QCOMPARE(column(l.rows, "SumaDeTiempo"), (QStringList{"60", "600", "90000"}));
        QCOMPARE(l.templatePath, QStringLiteral("reports/estclientes_02.rtm"));
        // Users by copies.
        l = listEstClientes({QDate(2026, 1, 31), QDate(2026, 2, 2), true}, dir.path());
        QCOMPARE(l.rows.fields, (QStringList{"Cliente", "SumaDeCopias", "Suma"}));
        QCOMPARE(column(l.rows, "Cliente"), (QStringList{"ADA", "ZOE"}));
        QCOMPARE(column(l.rows, "SumaDeCopias"), (QStringList{"4", "6"}));
        QCOMPARE(l.templatePath, QStringLiteral("reports/estclientes_03.rtm"));
        // Stations: every ended session, with or without an account.
        l = listEstPuestos({QDate(2026, 1, 31), QDate(2026, 2, 1)}, dir.path());
        QCOMPARE(column(l.rows, "Terminal"), (QStringList{"4", "7"}));
        QCOMPARE(column(l.rows, "SumaDeTiempo"), (QStringList{"90", QString::number(25 * 3600 + 600 + 60)}));
        QCOMPARE(l.reading.daysMissing, 0);

        QCOMPARE(EstCliText(86400 + 3600 + 61), QStringLiteral("25  Horas  1  Min.  1  Seg.  "));
        QCOMPARE(FormatoTiempo(25 * 3600), QStringLiteral("25:00:00"));
        QCOMPARE(FormatoTiempo(59), QStringLiteral("0:00:59"));
    }

    // The console keeps appending to the day's file while the listing reads it: every read sees
    // whole lines only, and the writer never fails because of the reader.
    void readWhileWriting()
    {
        QTemporaryDir dir;
        const QDate day(2026, 3, 1);
        std::atomic<bool> stop{false};
        std::atomic<int> written{0}, failed{0};
        std::thread writer([&] {
            FakeClock clock(QDateTime(day, QTime(12, 0)));
            SessionLog log(&clock, dir.path());
            while (!stop) {
                const SessionLogWrite w = log.EscribirLog(3, "ZOE", 10, 0, 1, "ANA", SessionLogEvent::SessionEnded, "1");
                (w.ok ? written : failed)++;
            }
        });
        int reads = 0;
        while (written < 2000 && reads < 500) {
            const LogListing l = listEstPuestos({day, day}, dir.path());
            QCOMPARE(l.reading.linesSkipped, 0);
            ++reads;
        }
        stop = true;
        writer.join();
        QCOMPARE(failed.load(), 0);
        const LogListing l = listEstPuestos({day, day}, dir.path());
        QCOMPARE(l.rows.value(0, u"SumaDeTiempo").toLongLong(), qint64(written.load()) * 10);
    }
};

QTEST_GUILESS_MAIN(TstStationLogListings)
#include "tst_station_log_listings.moc"
