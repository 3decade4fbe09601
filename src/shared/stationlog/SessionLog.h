#pragma once
// The daily station log: one file per day, "database/yyyymmdd.log" in the programs' folder, one
// line per station event the venue accounts for later (ended sessions, stopped and resumed
// counters, administrator mode, printed jobs). Each line is nine TAB-terminated fields, enciphered
// on its own (Blowfish CFB-8 under the SHA-1 of an empty pass phrase, see LegacyCipher) as its
// UTF-8 bytes, written as Base64 and ended by CR LF. The listings program reads the same files.
//
// Appends take an exclusive advisory lock (flock) on the file for the few microseconds of the
// write; readers take a shared one while they copy the file. A writer that cannot get the lock
// within its timeout, or cannot open or write the file, gets an error back: nothing is thrown, so a
// log line that cannot be written never stops or repeats the operation that wrote it.
//
// Widget-free. An instance keeps only the day's resolved file name and the last result (to report
// a failure once); use one instance per thread. Several instances, threads or programs may append
// to the same file at once.
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace orv {

class Clock;

// Event codes of field 3.
enum class SessionLogEvent : int {
    SessionEnded = 1,     // a session closed, or a station entered the pause state
    CounterStopped = 2,
    CounterResumed = 3,
    AdminStarted = 4,
    AdminEnded = 5,
    PrintJob = 6,         // field 5 carries the printer, field 7 pages x copies
};

// The session modes that field 5 names ("CONTADOR", "PREPAGO"); any other mode writes "".
constexpr int SessionLogModeCounter = 1;
constexpr int SessionLogModePrepaid = 2;

// The result of one append.
struct SessionLogWrite {
    bool ok = false;
    QString path;    // the day's file
    QString error;   // why the line was not written (empty when ok)
    // A failure the caller should show the operator: the first one after a success (or the first
    // ever), or one with another reason than the previous. Repeated identical failures (a folder
    // that stays unwritable while the station timer keeps closing sessions) are not shown again.
    bool reportNow = false;
};

// One line as read back.
struct SessionLogEntry {
    QStringList fields;      // the nine texts, as written
    double moment = 0;       // field 1: days since 1899-12-30, the time as the fraction
    QDateTime when;          // the same moment as a local date-time
    int station = 0;         // field 2
    int event = 0;           // field 3
    QString login;           // field 4
    QString modeOrPrinter;   // field 5
    qint64 seconds = 0;      // field 6
    qint64 copies = 0;       // field 7
    QString ticket;          // field 8
    QString operatorName;    // field 9
};

struct SessionLogContents {
    bool opened = false;           // false: missing or unreadable file (see error)
    QString error;
    QList<SessionLogEntry> entries;
    int skipped = 0;               // lines that did not decipher into nine well-formed fields
};

class SessionLog {
public:
    // clock: nullptr uses Clock::instance() at each write. folder: the folder of the files; empty
    // means ProgramPaths::databaseDir() at each write (the programs' folder may be set late).
    explicit SessionLog(Clock *clock = nullptr, QString folder = {});

    // Appends one line to today's file (today by the clock). The argument order is the one every
    // caller already knows: station, login, seconds, copies, mode, operator, event, and the
    // ticket number, or the printer's name for a print job. Never throws.
    SessionLogWrite EscribirLog(int station, const QString &login, qint64 seconds, qint64 copies, int mode,
                                const QString &operatorName, SessionLogEvent event,
                                const QString &ticketOrPrinter);
    // The same line at a given moment, in that moment's day file. With once, a line the file
    // already holds (the very same moment and fields) is not written again: a close taken up again
    // after a crash may or may not have written its line before the crash.
    SessionLogWrite EscribirLogEn(const QDateTime &moment, bool once, int station, const QString &login,
                                  qint64 seconds, qint64 copies, int mode, const QString &operatorName,
                                  SessionLogEvent event, const QString &ticketOrPrinter);

    // The day's file, resolved without regard to letter case ("20260105.LOG" written by another
    // install is the same file); a missing file gets the lower-case name.
    QString fileFor(const QDate &day) const;
    QString folder() const;

    // "yyyymmdd".
    static QString FechaLog(const QDate &day);

    // The plain line of the table: nine fields, each followed by a TAB. TABs and line ends inside
    // a text (a login or printer name typed at a station) become blanks, so that no field can
    // shift the ones after it or split the line.
    static QString plainLine(const QDateTime &moment, int station, const QString &login, qint64 seconds,
                             qint64 copies, int mode, const QString &operatorName, SessionLogEvent event,
                             const QString &ticketOrPrinter);

    // The date-time number of field 1 and back (local time, to the millisecond).
    static double dateTimeNumber(const QDateTime &dt);
    static QDateTime fromDateTimeNumber(double days);
    // In the general format: up to 15 significant digits, "." as the decimal separator.
    static QString formatDateTimeNumber(double days);

private:
    SessionLogWrite append(const QString &path, const QByteArray &bytes, bool once = false);
    QString todaysFile(const QDate &day);
    Clock *clock_;
    QString folder_;
    // The day's file as last resolved: resolving lists the folder, which holds a file per day.
    QString cacheKey_;
    QDate cacheDay_;
    QString cachePath_;
    // How long an append waits for a reader or another writer to release the file: the console
    // appends on its main thread.
    static constexpr int LockTimeoutMs = 500;
    bool lastOk_ = true;
    QString lastError_;
};

// A plain line in, its enciphered Base64 text out (an empty line gives "").
QString CifrarLinea(const QString &plain);
// One line of a log file in, the plain line out; nothing when it is not Base64 or does not
// decipher to UTF-8 text. Unused low bits of the last Base64 character are ignored.
std::optional<QString> DescifrarLinea(const QString &line);

// Splits a plain line into its entry; nothing when it is not nine TAB-terminated fields with a
// date-time number in field 1 and whole numbers in fields 2, 3, 6 and 7.
std::optional<SessionLogEntry> parseSessionLogLine(const QString &plain);

// Reads a whole log file (under a shared lock, waiting at most lockTimeoutMs for a writer).
// Blank lines are passed over; lines that do not decipher or split are skipped and counted.
SessionLogContents LeerLog(const QString &path, int lockTimeoutMs = 2000);

} // namespace orv
