/*
 * Writes and reads the daily station log. A write formats one event as nine TAB-ended fields,
 * enciphers the line and appends it with CR LF to the file of the moment's day. It does so under
 * an exclusive `flock`, with an optional duplicate check and repair of a cut-off last line. The
 * instance keeps the resolved day file and the last write result, which decides when a failure is
 * reported. Reading copies the whole file under a shared lock, splits it on LF, deciphers each
 * line and parses its fields, using fast readers for the plain number shapes the writer produces.
 */
#include "shared/stationlog/SessionLog.h"

#include "platform/Clock.h"
#include "platform/LegacyCipher.h"
#include "platform/ProgramPaths.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStringDecoder>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace orv {

namespace {

// Day 0 of field 1: 1900-01-01 is day 2, so 1900-01-01 06:00 is 2.25.
const QDate DateTimeEpoch(1899, 12, 30);
constexpr double MsPerDay = 86400000.0;

// Numbers in the plain shape the console writes ("-12", "46023.5"), read without the locale
// machinery of QString's readers, which costs more than the rest of a line; any other shape is left
// to those readers (nullopt). Both round the same way, to the nearest double.
std::optional<double> plainDecimal(QStringView s)
{
    // `from_chars` needs chars, and only the accepted ASCII characters are copied here; texts over
    // 40 characters go to `QString`'s reader.
    char buf[40];
    if (s.isEmpty() || s.size() > qsizetype(sizeof buf))
        return std::nullopt;
    bool dot = false;
    bool digit = false;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        if (c >= u'0' && c <= u'9')
            digit = true;
        else if (c == u'.' && !dot)
            dot = true;
        else if (!(c == u'-' && i == 0))
            return std::nullopt;
        buf[i] = char(c);
    }
    double v = 0;
    const auto r = std::from_chars(buf, buf + s.size(), v);
    // The digit flag rejects "-", "." and "-." even where `from_chars` might accept part of them;
    // the pointer check rejects partial parses.
    if (!digit || r.ec != std::errc() || r.ptr != buf + s.size())
        return std::nullopt;
    return v;
}

// At most 18 digits, so `v * 10 + digit` cannot overflow qint64, whose maximum has 19 digits;
// longer texts go to `toLongLong`. For example, "-12" accumulates 12 and returns -12, while "-"
// alone returns nothing.
std::optional<qint64> plainInteger(QStringView s)
{
    qsizetype i = !s.isEmpty() && s[0] == u'-' ? 1 : 0;
    if (s.size() == i || s.size() - i > 18)
        return std::nullopt;
    qint64 v = 0;
    for (; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        v = v * 10 + (c - u'0');
    }
    return s[0] == u'-' ? -v : v;
}

double readDouble(const QString &s, bool *ok)
{
    if (const auto v = plainDecimal(s)) {
        *ok = true;
        return *v;
    }
    return s.toDouble(ok);
}

qint64 readLongLong(const QString &s, bool *ok)
{
    if (const auto v = plainInteger(s)) {
        *ok = true;
        return *v;
    }
    return s.toLongLong(ok);
}

int readInt(const QString &s, bool *ok)
{
    // A plain value outside int's range is passed to `toInt`, which then reports the failure
    // through `ok`.
    if (const auto v = plainInteger(s); v && *v >= std::numeric_limits<int>::min() && *v <= std::numeric_limits<int>::max()) {
        *ok = true;
        return int(*v);
    }
    return s.toInt(ok);
}

// The log's cipher: the pass phrase is empty. LegacyCipher starts a fresh cipher for each call,
// so one shared instance serves every thread.
const LegacyCipher &logCipher()
{
    // A function-local static is initialised once, even when several threads call it first.
    static const LegacyCipher cipher{QByteArray()};
    return cipher;
}

QString systemError(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

// A text field may not carry the separators of the format.
QString fieldText(const QString &s)
{
    // For example, "a\tb\r\n" becomes "a b  ", so the field keeps its length and cannot add a TAB
    // or end the line.
    QString out = s;
    for (QChar &c : out)
        if (c == u'\t' || c == u'\r' || c == u'\n')
            c = u' ';
    return out;
}

void sleepBriefly()
{
    // The pause between lock attempts, so polling does not spin the CPU.
    const timespec ts{0, 1000000};   // 1 ms
    nanosleep(&ts, nullptr);
}

// flock with a deadline; false when the lock was not granted in time (errno kept).
bool lockWithTimeout(int fd, int operation, int timeoutMs)
{
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        // The lock is always requested non-blocking and retried here, since a blocking `flock` has
        // no timeout. An interrupted call retries at once.
        if (::flock(fd, operation | LOCK_NB) == 0)
            return true;
        if (errno == EINTR)
            continue;
        // Errors other than EWOULDBLOCK fail at once. On timeout, errno is still EWOULDBLOCK,
        // which lets callers tell "held by someone else" from a real failure.
        if (errno != EWOULDBLOCK || waited.elapsed() >= timeoutMs)
            return false;
        sleepBriefly();
    }
}

bool writeAll(int fd, const char *data, qsizetype size)
{
    while (size > 0) {
        // Loops over short writes, resuming after the bytes already written.
        const ssize_t n = ::write(fd, data, static_cast<size_t>(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

} // namespace

SessionLog::SessionLog(Clock *clock, QString folder)
    : clock_(clock), folder_(std::move(folder))
{
}

QString SessionLog::FechaLog(const QDate &day)
{
    return day.toString(QStringLiteral("yyyyMMdd"));
}

QString SessionLog::folder() const
{
    // Resolved at each call, so a programs' folder set after construction is still used.
    return folder_.isEmpty() ? ProgramPaths::databaseDir() : folder_;
}

QString SessionLog::fileFor(const QDate &day) const
{
    return ProgramPaths::resolveIn(folder(), FechaLog(day) + QStringLiteral(".log"));
}

double SessionLog::dateTimeNumber(const QDateTime &dt)
{
    // Whole days from the epoch plus the time as a fraction: 1900-01-01 06:00 gives 2 + 21600000 /
    // 86400000 = 2.25.
    const double days = static_cast<double>(DateTimeEpoch.daysTo(dt.date()));
    return days + dt.time().msecsSinceStartOfDay() / MsPerDay;
}

QDateTime SessionLog::fromDateTimeNumber(double days)
{
    // `floor`, not truncation, so negatives map correctly: -0.25 gives day -1 plus 0.75, which is
    // 1899-12-29 18:00.
    const double whole = std::floor(days);
    qint64 ms = std::llround((days - whole) * MsPerDay);
    qint64 day = static_cast<qint64>(whole);
    // For example, 2.9999999999 rounds to 86400000 ms, which becomes day 3 at 00:00 instead of an
    // invalid time.
    if (ms >= qint64(MsPerDay)) {   // a fraction that rounds up to the next midnight
        ms -= qint64(MsPerDay);
        ++day;
    }
    return QDateTime(DateTimeEpoch.addDays(day), QTime::fromMSecsSinceStartOfDay(int(ms)));
}

QString SessionLog::formatDateTimeNumber(double days)
{
    // Fifteen significant digits keep millisecond precision for present-day day numbers; 2.25
    // prints as "2.25".
    return QString::number(days, 'g', 15);   // C locale: "." whatever the system's separator
}

QString SessionLog::plainLine(const QDateTime &moment, int station, const QString &login, qint64 seconds,
                              qint64 copies, int mode, const QString &operatorName, SessionLogEvent event,
                              const QString &ticketOrPrinter)
{
    // A print job puts the printer in field 5 and leaves field 8 empty. Other events put the mode
    // name (or "") in field 5 and the ticket in field 8.
    const bool printJob = event == SessionLogEvent::PrintJob;
    QString modeText;
    if (printJob)
        modeText = fieldText(ticketOrPrinter);
    else if (mode == SessionLogModeCounter)
        modeText = QStringLiteral("CONTADOR");
    else if (mode == SessionLogModePrepaid)
        modeText = QStringLiteral("PREPAGO");

    // The field order is moment, station, event, login, mode or printer, seconds, copies, ticket,
    // operator; `parseSessionLogLine` reads the same positions.
    const QString fields[] = {
        formatDateTimeNumber(dateTimeNumber(moment)),
        QString::number(station),
        QString::number(static_cast<int>(event)),
        fieldText(login),
        modeText,
        QString::number(seconds),
        QString::number(copies),
        printJob ? QString() : fieldText(ticketOrPrinter),
        fieldText(operatorName),
    };
    QString line;
    for (const QString &f : fields) {
        line += f;
        line += u'\t';
    }
    return line;
}

SessionLogWrite SessionLog::EscribirLog(int station, const QString &login, qint64 seconds, qint64 copies,
                                        int mode, const QString &operatorName, SessionLogEvent event,
                                        const QString &ticketOrPrinter)
{
    // An invalid `QDateTime` means "now by the clock", and the duplicate check is off.
    return EscribirLogEn(QDateTime(), false, station, login, seconds, copies, mode, operatorName, event,
                         ticketOrPrinter);
}

SessionLogWrite SessionLog::EscribirLogEn(const QDateTime &moment, bool once, int station, const QString &login,
                                          qint64 seconds, qint64 copies, int mode, const QString &operatorName,
                                          SessionLogEvent event, const QString &ticketOrPrinter)
{
    SessionLogWrite result;
    try {
        // The clock is picked at every write, so `Clock::instance()` is used as it stands at that
        // moment.
        const Clock &clock = clock_ ? *clock_ : Clock::instance();
        const QDateTime now = moment.isValid() ? moment : clock.now();
        const QString plain = plainLine(now, station, login, seconds, copies, mode, operatorName, event,
                                        ticketOrPrinter);
        // The enciphered text is Base64, so its Latin-1 conversion keeps every character.
        const QByteArray bytes = CifrarLinea(plain).toLatin1() + QByteArrayLiteral("\r\n");
        // The moment's own date chooses the file, so a line for a past moment goes into that day's
        // file.
        result = append(todaysFile(now.date()), bytes, once);
        if (!result.ok)
            cachePath_.clear();   // resolve afresh next time: the folder may have been replaced
    } catch (const std::exception &e) {
        // Nothing may escape into the station timer.
        result.ok = false;
        result.error = QStringLiteral("The station log could not be written: %1").arg(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        result.ok = false;
        result.error = QStringLiteral("The station log could not be written");
    }
    // Reports the first failure after a success, or the first ever, since `lastOk_` starts true.
    // For example, fail A is reported, fail A again is not, fail B is, and a success followed by
    // fail A is reported again.
    result.reportNow = !result.ok && (lastOk_ || result.error != lastError_);
    lastOk_ = result.ok;
    lastError_ = result.error;
    return result;
}

QString SessionLog::todaysFile(const QDate &day)
{
    // With no fixed folder, the key is `ProgramPaths::home()`, so a change there resolves the file
    // again. A new day or a cleared path does the same.
    const QString key = folder_.isEmpty() ? ProgramPaths::home() : folder_;
    if (cachePath_.isEmpty() || day != cacheDay_ || key != cacheKey_) {
        cachePath_ = fileFor(day);
        cacheDay_ = day;
        cacheKey_ = key;
    }
    return cachePath_;
}

SessionLogWrite SessionLog::append(const QString &path, const QByteArray &bytes, bool once)
{
    SessionLogWrite result;
    result.path = path;
    // Builds the error from the errno value the caller captured before any other call could change
    // it.
    auto fail = [&](int err) {
        result.ok = false;
        result.error = QStringLiteral("The station log %1 could not be written: %2").arg(path, systemError(err));
        return result;
    };

    const QString dir = QFileInfo(path).absolutePath();
    // The result of `mkpath` is not checked; if it fails, the `open` below reports the error.
    if (!QFileInfo(dir).isDir())
        QDir().mkpath(dir);   // a failure shows as the open's error below

    const QByteArray native = QFile::encodeName(path);
    // O_APPEND puts every write at the current end, whatever other processes appended. Read access
    // is needed for the duplicate and last-byte checks.
    const int fd = ::open(native.constData(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return fail(errno);

    // Closes the descriptor on every return path below.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }   // closing also releases the lock
    } closer{fd};

    // EWOULDBLOCK here only means the timeout passed while another holder kept the lock.
    if (!lockWithTimeout(fd, LOCK_EX, LockTimeoutMs)) {
        if (errno == EWOULDBLOCK) {
            result.ok = false;
            result.error = QStringLiteral("The station log %1 could not be written: another program holds it").arg(path);
            return result;
        }
        return fail(errno);
    }

    struct stat st;
    // The size is taken under the lock, so it is the file as it stood before this write: the base
    // for the tail check and for the rollback.
    if (::fstat(fd, &st) != 0)
        return fail(errno);

    // The enciphering is the same for the same line, so a line already there shows as its bytes.
    if (once && st.st_size > 0) {
        // The whole file is read into memory for the search; a short read stops early and the
        // search covers what arrived.
        QByteArray file(qsizetype(st.st_size), Qt::Uninitialized);
        qsizetype got = 0;
        while (got < file.size()) {
            const ssize_t r = ::pread(fd, file.data() + got, size_t(file.size() - got), off_t(got));
            if (r < 0 && errno == EINTR)
                continue;
            if (r <= 0)
                break;
            got += r;
        }
        file.truncate(got);
        // A match counts only as a whole line: it must start the file or follow LF, and end the
        // file or precede CR or LF. A shorter line contained in a longer one therefore does not
        // count.
        const QByteArray line = bytes.endsWith("\r\n") ? bytes.chopped(2) : bytes;
        // The search resumes one byte after each rejected match, so overlapping candidates are
        // still tried.
        for (qsizetype i = file.indexOf(line); i >= 0; i = file.indexOf(line, i + 1)) {
            const qsizetype fin = i + line.size();
            if ((i == 0 || file.at(i - 1) == '\n') && (fin == file.size() || file.at(fin) == '\r' || file.at(fin) == '\n')) {
                result.ok = true;
                return result;
            }
        }
    }

    // A line cut short by a crash or a full disk must not swallow the next one.
    QByteArray out;
    // If the last byte is not LF, the file ends in a partial line, so CR LF is written first to
    // close it off.
    if (st.st_size > 0) {
        char last = 0;
        if (::pread(fd, &last, 1, st.st_size - 1) == 1 && last != '\n')
            out = QByteArrayLiteral("\r\n");
    }
    out += bytes;

    // Truncating to the saved size removes both the repair CR LF and any partial bytes; while the
    // lock is held, no other `flock` user has appended after them.
    if (!writeAll(fd, out.constData(), out.size())) {
        // Saved before `ftruncate`, which may overwrite errno.
        const int err = errno;
        // Take back whatever part of the line reached the file, so no broken line remains.
        if (::ftruncate(fd, st.st_size) != 0) {
            // Nothing more to do: the reader skips a broken line.
        }
        return fail(err);
    }
    result.ok = true;
    return result;
}

QString CifrarLinea(const QString &plain)
{
    return logCipher().encrypt(plain);
}

std::optional<QString> DescifrarLinea(const QString &line)
{
    // Trimming removes the CR and blanks; a blank line gives an empty text, not the "nothing" of a
    // failed decipher.
    const QString trimmed = line.trimmed();
    if (trimmed.isEmpty())
        return QString();
    return logCipher().decrypt(trimmed);
}

std::optional<SessionLogEntry> parseSessionLogLine(const QString &plain)
{
    // Nine fields each followed by a TAB make exactly nine TABs, and `split` then gives ten parts,
    // the last one empty.
    if (plain.count(u'\t') != 9 || !plain.endsWith(u'\t'))
        return std::nullopt;
    QStringList parts = plain.split(u'\t');
    parts.removeLast();   // the empty text after the last TAB

    SessionLogEntry e;
    // One flag per numeric field: fields 1, 2, 3, 6 and 7, in that order.
    bool ok[5] = {};
    e.moment = readDouble(parts[0], &ok[0]);
    e.station = readInt(parts[1], &ok[1]);
    e.event = readInt(parts[2], &ok[2]);
    e.seconds = readLongLong(parts[5], &ok[3]);
    e.copies = readLongLong(parts[6], &ok[4]);
    for (bool b : ok)
        if (!b)
            return std::nullopt;
    // This bound also keeps the day count within qint64 when `fromDateTimeNumber` converts it.
    if (!std::isfinite(e.moment) || std::fabs(e.moment) > 3.0e6)   // beyond any real date
        return std::nullopt;
    e.when = SessionLog::fromDateTimeNumber(e.moment);
    e.login = parts[3];
    e.modeOrPrinter = parts[4];
    e.ticket = parts[7];
    e.operatorName = parts[8];
    // The nine raw texts are kept as well, numeric ones included.
    e.fields = std::move(parts);
    return e;
}

SessionLogContents LeerLog(const QString &path, int lockTimeoutMs)
{
    SessionLogContents c;
    const QByteArray native = QFile::encodeName(path);
    // A missing file leaves `opened` false, with the system's reason in `error`.
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        c.error = QStringLiteral("%1: %2").arg(path, systemError(errno));
        return c;
    }
    QByteArray data;
    {
        // The inner scope closes the file, releasing the shared lock, right after copying and
        // before the slower deciphering.
        struct Closer {
            int fd;
            ~Closer() { ::close(fd); }
        } closer{fd};
        // The lock only keeps a writer from adding half a line while the file is copied.
        if (!lockWithTimeout(fd, LOCK_SH, lockTimeoutMs)) {
            // EWOULDBLOCK means the wait ran out while a writer held the file.
            c.error = QStringLiteral("%1: %2").arg(path, errno == EWOULDBLOCK ? QStringLiteral("locked by a writer")
                                                                              : systemError(errno));
            return c;
        }
        // Reads 64 KiB at a time until end of file, retrying interrupted reads.
        char buf[65536];
        for (;;) {
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                c.error = QStringLiteral("%1: %2").arg(path, systemError(errno));
                return c;
            }
            if (n == 0)
                break;
            data.append(buf, n);
        }
    }
    // Set even for an empty file, which simply yields no entries.
    c.opened = true;

    // A month's listing reads hundreds of thousands of lines: each is taken as a view of the file's
    // bytes, without copies of its own on the way to the cipher.
    const QByteArrayView all(data);
    for (qsizetype start = 0; start < all.size();) {
        // Lines split on LF, and trimming strips the CR; a last line without LF runs to the end of
        // the data.
        qsizetype end = all.indexOf('\n', start);
        if (end < 0)
            end = all.size();
        const QByteArrayView line = all.sliced(start, end - start).trimmed();
        start = end + 1;
        if (line.isEmpty())
            continue;
        std::optional<SessionLogEntry> entry;
        // A line that deciphers to an empty text is counted as skipped, like one that does not
        // decipher or parse.
        if (const auto plain = logCipher().decryptLatin1(line); plain && !plain->isEmpty())
            entry = parseSessionLogLine(*plain);
        if (entry)
            c.entries.append(std::move(*entry));
        else
            ++c.skipped;
    }
    return c;
}

} // namespace orv
