// The daily station log: the line format and its cipher against known answers, the file of the day
// by the clock, appends from several threads and processes that never break a line, failures that
// come back as errors, and a reader that skips what it cannot decipher.
#include <QtTest>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include "shared/stationlog/SessionLog.h"
#include "common/FakeClock.h"
#include "platform/ProgramPaths.h"

using namespace orv;

namespace {

const char *ChildEnv = "ORV_TST_LOG_CHILD";   // "<folder>|<station>|<lines>": append and exit

// One append; the writers of these tests share the file with each other and a reader, so on a
// loaded machine one may hold it past an append's wait: such an append is tried again, for as long
// as ten waits.
bool append(SessionLog &log, int station, const QString &login, int i, int mode, const QString &operatorName,
            const QString &ticket)
{
    for (int attempt = 0; attempt < 10; ++attempt)
        if (log.EscribirLog(station, login, i, 0, mode, operatorName, SessionLogEvent::SessionEnded, ticket).ok)
            return true;
    return false;
}

int runChildWriter(const QString &childArgs)
{
    const QStringList p = childArgs.split(u'|');
    SessionLog log(nullptr, p.value(0));
    const int station = p.value(1).toInt();
    const int lines = p.value(2).toInt();
    for (int i = 0; i < lines; ++i)
        if (!append(log, station, QStringLiteral("PROC"), i, 1, QStringLiteral("ADMIN"), QString::number(i)))
            return 1;
    return 0;
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Appends from one thread, each line numbered in its seconds field.
class Writer : public QThread {
public:
    Writer(QString folder, int station, int lines) : folder_(std::move(folder)), station_(station), lines_(lines) {}
    std::atomic<int> failures{0};
protected:
    void run() override
    {
        SessionLog log(nullptr, folder_);
        for (int i = 0; i < lines_; ++i)
            if (!append(log, station_, QStringLiteral("CUENTA%1").arg(station_), i, 2, QStringLiteral("OPERADOR"),
                        QStringLiteral("T%1").arg(i)))
                ++failures;
    }
private:
    QString folder_;
    int station_;
    int lines_;
};

// Every station's lines are all there, whole, and in the order they were written.
void verifyPerStationOrder(const QList<SessionLogEntry> &entries, const QList<int> &stations, int linesEach)
{
    for (int station : stations) {
        qint64 expected = 0;
        for (const SessionLogEntry &e : entries) {
            if (e.station != station)
                continue;
            QCOMPARE(e.seconds, expected);
            QVERIFY(e.ticket.endsWith(QString::number(expected)));
            ++expected;
        }
        QCOMPARE(expected, qint64(linesEach));
    }
}

} // namespace

class TstStationLog : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void cipherKnownAnswers_data();
    void cipherKnownAnswers();
    void cipherLengthAndSpareBits();
    void plainLineFields_data();
    void plainLineFields();
    void numberShapes_data();
    void numberShapes();
    void dateTimeNumber_data();
    void dateTimeNumber();
    void writeReadRoundTrip();
    void fileOfTheDayByClock();
    void existingFileFoundIgnoringCase();
    void concurrentThreadsNeverBreakALine();
    void concurrentProcessesNeverBreakALine();
    void unwritableFolderReturnsError();
    void lockHeldElsewhereTimesOut();
    void readerSkipsCorruptLines();
    void brokenLastLineDoesNotSwallowTheNext();
    void lineAtItsMomentWrittenOnce();

private:
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<FakeClock> clock_;
    QString folder() const { return dir_->filePath(QStringLiteral("database")); }
};

void TstStationLog::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    QVERIFY(QDir(dir_->path()).mkdir(QStringLiteral("database")));
    clock_ = std::make_unique<FakeClock>(QDateTime(QDate(2026, 1, 5), QTime(10, 0)));
}

void TstStationLog::cleanup()
{
    ProgramPaths::setHome({});
    dir_.reset();
}

void TstStationLog::cipherKnownAnswers_data()
{
    // Made with an independent Blowfish CFB-8 (libgcrypt) under SHA-1("") and the IV E(FF..FF).
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QString>("cipher");
    QTest::newRow("digits") << QStringLiteral("0123456789") << QStringLiteral("net5N34vqnsWTA==");
    QTest::newRow("counter session")
        << QStringLiteral("45273.5\t4\t1\t\tCONTADOR\t90\t0\t000123\tADMIN\t")
        << QStringLiteral("mf8JJ2nvi8Jl7+CfkheN1B6JCuS2xdmJ4XLxVa3UqqIRjRAKAdYd4g==");
    QTest::newRow("print job")
        << QStringLiteral("45273.75\t2\t6\tANA\tHP LaserJet\t0\t6\t\tADMIN\t")
        << QStringLiteral("mf8JJ2nvieqiultTA52eXcNsrYy6+vow7d5xwNDb4uU5Cf5fa/PcpA==");
}

void TstStationLog::cipherKnownAnswers()
{
    QFETCH(QString, plain);
    QFETCH(QString, cipher);
    QCOMPARE(CifrarLinea(plain), cipher);
    QCOMPARE(DescifrarLinea(cipher), std::optional<QString>(plain));
    // A fresh cipher for every line: the same line twice gives the same text twice.
    QCOMPARE(CifrarLinea(plain), CifrarLinea(plain));
}

void TstStationLog::cipherLengthAndSpareBits()
{
    const QString p10 = QStringLiteral("0123456789");
    const QString c10 = CifrarLinea(p10), c11 = CifrarLinea(p10 + u'a'), c12 = CifrarLinea(p10 + QStringLiteral("ab"));
    QCOMPARE(c10.size(), 16);
    QCOMPARE(c11.size(), 16);
    QCOMPARE(c12.size(), 16);
    QVERIFY(c10.endsWith(u"==") && !c10.endsWith(u"==="));
    QVERIFY(c11.endsWith(u'=') && !c11.endsWith(u"=="));
    QVERIFY(!c12.endsWith(u'='));
    // The unused low bits of the last character before the padding are ignored.
    QCOMPARE(DescifrarLinea(QStringLiteral("net5N34vqnsWTB==")), std::optional<QString>(p10));
    QCOMPARE(DescifrarLinea(QStringLiteral("net5N34vqnsWTP==")), std::optional<QString>(p10));
    // Text beyond ASCII goes through as UTF-8.
    const QString accents = QStringLiteral("Peña\tJosé €\t");
    QCOMPARE(DescifrarLinea(CifrarLinea(accents)), std::optional<QString>(accents));
}

void TstStationLog::plainLineFields_data()
{
    QTest::addColumn<int>("station");
    QTest::addColumn<QString>("login");
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<qint64>("copies");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("event");
    QTest::addColumn<QString>("ticketOrPrinter");
    QTest::addColumn<QStringList>("fields");   // fields 2..9

    const qint64 counterMs = 90600;   // the station timer truncates its milliseconds to seconds
    QTest::newRow("counter session without account")
        << 4 << QString() << counterMs / 1000 << qint64(0) << 1 << 1 << QStringLiteral("000123")
        << QStringList{"4", "1", "", "CONTADOR", "90", "0", "000123", "ANA"};
    QTest::newRow("prepaid session with account")
        << 7 << QStringLiteral("PEPE") << qint64(1800) << qint64(0) << 2 << 1 << QStringLiteral("000124")
        << QStringList{"7", "1", "PEPE", "PREPAGO", "1800", "0", "000124", "ANA"};
    QTest::newRow("pause, no ticket")
        << 7 << QStringLiteral("PEPE") << qint64(60) << qint64(0) << 2 << 1 << QString()
        << QStringList{"7", "1", "PEPE", "PREPAGO", "60", "0", "", "ANA"};
    QTest::newRow("counter stopped from prepaid")
        << 3 << QString() << qint64(0) << qint64(0) << 2 << 2 << QString()
        << QStringList{"3", "2", "", "PREPAGO", "0", "0", "", "ANA"};
    QTest::newRow("admin mode from free: no mode text")
        << 3 << QString() << qint64(0) << qint64(0) << 0 << 4 << QString()
        << QStringList{"3", "4", "", "", "0", "0", "", "ANA"};
    QTest::newRow("print job 3 pages x 2 copies")
        << 2 << QStringLiteral("ANA") << qint64(0) << qint64(3 * 2) << 1 << 6 << QStringLiteral("HP LaserJet")
        << QStringList{"2", "6", "ANA", "HP LaserJet", "0", "6", "", "ANA"};
    QTest::newRow("separators typed into a login or printer name")
        << 5 << QStringLiteral("A\tB\r\nC") << qint64(0) << qint64(1) << 1 << 6 << QStringLiteral("Cola\t1")
        << QStringList{"5", "6", "A B  C", "Cola 1", "0", "1", "", "ANA"};
}

void TstStationLog::plainLineFields()
{
    QFETCH(int, station);
    QFETCH(QString, login);
    QFETCH(qint64, seconds);
    QFETCH(qint64, copies);
    QFETCH(int, mode);
    QFETCH(int, event);
    QFETCH(QString, ticketOrPrinter);
    QFETCH(QStringList, fields);

    const QDateTime moment(QDate(2024, 3, 15), QTime(14, 30));
    const QString line = SessionLog::plainLine(moment, station, login, seconds, copies, mode, QStringLiteral("ANA"),
                                               SessionLogEvent(event), ticketOrPrinter);
    QCOMPARE(line, QStringLiteral("45366.6041666667\t") + fields.join(u'\t') + u'\t');

    const auto entry = parseSessionLogLine(line);
    QVERIFY(entry);
    QCOMPARE(entry->fields.mid(1), fields);
    QCOMPARE(entry->when, moment);
    QCOMPARE(entry->station, station);
    QCOMPARE(entry->event, event);
}

// The numbers of a line read as QString's readers read them, in every shape the console or a hand
// edit may leave.
void TstStationLog::numberShapes_data()
{
    QTest::addColumn<QString>("moment");
    QTest::addColumn<QString>("number");   // the station, the seconds and the copies
    for (const char *m : {"46023.3333333333", "46023", "-1.5", "0.1", "46023.", ".5", " 46023.5", "+46023.5", "4.6023e4",
                          "46023,5", "-", "1.2.3", "", "0x10", "46023.33333333333333333333333"})
        QTest::newRow(qPrintable(QStringLiteral("moment '%1'").arg(QLatin1String(m)))) << QString::fromLatin1(m) << "7";
    for (const char *n : {"0", "-0", "007", "-12", "+5", " 5", "2147483647", "2147483648", "999999999999999999",
                          "99999999999999999999", "5x", "-", ""})
        QTest::newRow(qPrintable(QStringLiteral("number '%1'").arg(QLatin1String(n)))) << "46023.5" << QString::fromLatin1(n);
}

void TstStationLog::numberShapes()
{
    QFETCH(QString, moment);
    QFETCH(QString, number);
    bool ok[3] = {};
    const double m = moment.toDouble(&ok[0]);
    const int station = number.toInt(&ok[1]);
    const qint64 n = number.toLongLong(&ok[2]);
    const bool valid = ok[0] && ok[1] && ok[2];
    const auto e = parseSessionLogLine(moment + u'\t' + number + QStringLiteral("\t1\t\tCONTADOR\t") + number
                                       + u'\t' + number + QStringLiteral("\t\tANA\t"));
    QCOMPARE(bool(e), valid);
    if (e) {
        QCOMPARE(e->moment, m);
        QCOMPARE(e->station, station);
        QCOMPARE(e->seconds, n);
        QCOMPARE(e->copies, n);
    }
}

void TstStationLog::dateTimeNumber_data()
{
    QTest::addColumn<QDateTime>("dt");
    QTest::addColumn<QString>("text");
    QTest::newRow("epoch") << QDateTime(QDate(1899, 12, 30), QTime(0, 0)) << QStringLiteral("0");
    QTest::newRow("midnight") << QDateTime(QDate(2024, 3, 15), QTime(0, 0)) << QStringLiteral("45366");
    QTest::newRow("noon") << QDateTime(QDate(2023, 12, 13), QTime(12, 0)) << QStringLiteral("45273.5");
    QTest::newRow("afternoon") << QDateTime(QDate(2024, 3, 15), QTime(14, 30)) << QStringLiteral("45366.6041666667");
    QTest::newRow("five past midnight") << QDateTime(QDate(2026, 1, 6), QTime(0, 0, 5)) << QStringLiteral("46028.0000578704");
    QTest::newRow("last millisecond") << QDateTime(QDate(2026, 1, 5), QTime(23, 59, 59, 999))
                                      << QStringLiteral("46027.9999999884");
}

void TstStationLog::dateTimeNumber()
{
    QFETCH(QDateTime, dt);
    QFETCH(QString, text);
    QCOMPARE(SessionLog::formatDateTimeNumber(SessionLog::dateTimeNumber(dt)), text);
    // 15 significant digits keep the millisecond.
    QCOMPARE(SessionLog::fromDateTimeNumber(text.toDouble()), dt);
}

// A close taken up again after a crash writes its line at the close's moment, in that moment's
// day file, and not again when the file already holds it.
void TstStationLog::lineAtItsMomentWrittenOnce()
{
    SessionLog log(clock_.get(), folder());
    const QDateTime ayer(QDate(2026, 1, 4), QTime(23, 59, 58, 250));
    auto escribir = [&](const QDateTime &m, bool once) {
        return log.EscribirLogEn(m, once, 3, QStringLiteral("ANA"), 120, 0, SessionLogModeCounter,
                                 QStringLiteral("ADMIN"), SessionLogEvent::SessionEnded, QStringLiteral("000042"));
    };
    QVERIFY(escribir(ayer, false).ok);
    clock_->advanceMs(1000);
    const SessionLogWrite w = escribir(ayer, true);
    QVERIFY2(w.ok, qPrintable(w.error));
    QCOMPARE(w.path, folder() + QStringLiteral("/20260104.log"));
    // Another line in between does not hide it.
    QVERIFY(log.EscribirLogEn(ayer.addMSecs(5), false, 4, QString(), 1, 0, 1, QString(), SessionLogEvent::AdminStarted, {}).ok);
    QVERIFY(escribir(ayer, true).ok);
    QList<SessionLogEntry> e = LeerLog(w.path).entries;
    QCOMPARE(e.size(), 2);
    QCOMPARE(e.at(0).when, ayer);
    // Not there yet (another moment): written.
    QVERIFY(escribir(ayer.addMSecs(1), true).ok);
    QCOMPARE(LeerLog(w.path).entries.size(), 3);
    QVERIFY(!QFile::exists(folder() + QStringLiteral("/20260105.log")));
}

void TstStationLog::writeReadRoundTrip()
{
    SessionLog log(clock_.get(), folder());
    auto w = log.EscribirLog(4, QString(), 90, 0, 1, QStringLiteral("ADMIN"), SessionLogEvent::SessionEnded,
                             QStringLiteral("000123"));
    QVERIFY2(w.ok, qPrintable(w.error));
    QCOMPARE(w.path, folder() + QStringLiteral("/20260105.log"));
    clock_->advanceMs(1500);
    w = log.EscribirLog(2, QStringLiteral("ANA"), 0, 6, 0, QStringLiteral("ADMIN"), SessionLogEvent::PrintJob,
                        QStringLiteral("Láser 2"));
    QVERIFY2(w.ok, qPrintable(w.error));

    // The file: Base64 lines ended by CR LF, nothing else.
    const QByteArray raw = readFile(w.path);
    QVERIFY(raw.endsWith("\r\n"));
    const QList<QByteArray> lines = raw.trimmed().split('\n');
    QCOMPARE(lines.size(), 2);
    for (const QByteArray &l : lines) {
        QVERIFY(l.endsWith('\r') || l == lines.last());
        QVERIFY(!QByteArray::fromBase64Encoding(l.trimmed(), QByteArray::AbortOnBase64DecodingErrors).decoded.isEmpty());
    }

    const SessionLogContents c = LeerLog(w.path);
    QVERIFY(c.opened);
    QCOMPARE(c.skipped, 0);
    QCOMPARE(c.entries.size(), 2);
    const SessionLogEntry &a = c.entries[0], &b = c.entries[1];
    QCOMPARE(a.when, QDateTime(QDate(2026, 1, 5), QTime(10, 0)));
    QCOMPARE(a.fields, (QStringList{"46027.4166666667", "4", "1", "", "CONTADOR", "90", "0", "000123", "ADMIN"}));
    QCOMPARE(b.when, QDateTime(QDate(2026, 1, 5), QTime(10, 0, 1, 500)));
    QCOMPARE(b.event, 6);
    QCOMPARE(b.login, QStringLiteral("ANA"));
    QCOMPARE(b.modeOrPrinter, QStringLiteral("Láser 2"));
    QCOMPARE(b.copies, qint64(6));
    QCOMPARE(b.ticket, QString());
    QCOMPARE(b.operatorName, QStringLiteral("ADMIN"));
}

void TstStationLog::fileOfTheDayByClock()
{
    // With no folder given the log lives in the programs' database folder.
    ProgramPaths::setHome(dir_->path());
    clock_->setNow(QDateTime(QDate(2026, 1, 31), QTime(23, 59, 58)));
    SessionLog log(clock_.get());
    QVERIFY(log.EscribirLog(1, QString(), 10, 0, 1, QStringLiteral("ADMIN"), SessionLogEvent::SessionEnded,
                            QStringLiteral("1")).ok);
    clock_->advanceMs(7000);   // 00:00:05 of the next day, which is in another month
    QVERIFY(log.EscribirLog(1, QString(), 20, 0, 1, QStringLiteral("ADMIN"), SessionLogEvent::SessionEnded,
                            QStringLiteral("2")).ok);

    QCOMPARE(QDir(folder()).entryList(QDir::Files, QDir::Name),
             (QStringList{"20260131.log", "20260201.log"}));
    const auto first = LeerLog(folder() + QStringLiteral("/20260131.log"));
    const auto second = LeerLog(folder() + QStringLiteral("/20260201.log"));
    QCOMPARE(first.entries.size(), 1);
    QCOMPARE(second.entries.size(), 1);
    QCOMPARE(first.entries[0].ticket, QStringLiteral("1"));
    QCOMPARE(second.entries[0].ticket, QStringLiteral("2"));
    QCOMPARE(second.entries[0].when, QDateTime(QDate(2026, 2, 1), QTime(0, 0, 5)));
}

void TstStationLog::existingFileFoundIgnoringCase()
{
    // Another install spelled the folder and the file in capitals: the same file is appended to.
    QVERIFY(QDir(folder()).removeRecursively());
    QVERIFY(QDir(dir_->path()).mkdir(QStringLiteral("Database")));
    const QString upper = dir_->filePath(QStringLiteral("Database/20260105.LOG"));
    writeFile(upper, CifrarLinea(SessionLog::plainLine(clock_->now(), 9, {}, 1, 0, 1, QStringLiteral("X"),
                                                       SessionLogEvent::SessionEnded, {}))
                         .toLatin1() + "\r\n");
    ProgramPaths::setHome(dir_->path());
    SessionLog log(clock_.get());
    const auto w = log.EscribirLog(9, {}, 2, 0, 1, QStringLiteral("X"), SessionLogEvent::SessionEnded, {});
    QVERIFY2(w.ok, qPrintable(w.error));
    QCOMPARE(w.path, upper);
    QCOMPARE(LeerLog(upper).entries.size(), 2);
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{"Database"});
}

void TstStationLog::concurrentThreadsNeverBreakALine()
{
    const int linesEach = 400;
    Writer a(folder(), 1, linesEach), b(folder(), 2, linesEach);
    const QString path = SessionLog(clock_.get(), folder()).fileFor(QDate::currentDate());
    a.start();
    b.start();
    // A reader going over the file meanwhile never sees half a line.
    // On a loaded machine the writers may be done before the file is first seen: read at least once.
    int reads = 0, brokenLinesSeen = 0;
    do {
        const SessionLogContents c = LeerLog(path);
        if (c.opened) {
            brokenLinesSeen += c.skipped;
            ++reads;
        }
    } while (!a.isFinished() || !b.isFinished() || reads == 0);
    a.wait();
    b.wait();
    QCOMPARE(brokenLinesSeen, 0);
    QCOMPARE(a.failures.load(), 0);
    QCOMPARE(b.failures.load(), 0);
    const SessionLogContents c = LeerLog(path);
    QCOMPARE(c.skipped, 0);
    QCOMPARE(c.entries.size(), 2 * linesEach);
    verifyPerStationOrder(c.entries, {1, 2}, linesEach);
    QVERIFY(reads > 0);
}

void TstStationLog::concurrentProcessesNeverBreakALine()
{
    const int linesEach = 300;
    QList<QProcess *> children;
    for (int station : {11, 12}) {
        auto *p = new QProcess(this);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(ChildEnv), QStringLiteral("%1|%2|%3").arg(folder()).arg(station).arg(linesEach));
        p->setProcessEnvironment(env);
        p->start(QCoreApplication::applicationFilePath(), {});
        children << p;
    }
    Writer own(folder(), 13, linesEach);
    own.start();
    own.wait();
    for (QProcess *p : children) {
        QVERIFY(p->waitForFinished(30000));
        QCOMPARE(p->exitCode(), 0);
    }
    const SessionLogContents c = LeerLog(SessionLog(nullptr, folder()).fileFor(QDate::currentDate()));
    QCOMPARE(c.skipped, 0);
    QCOMPARE(c.entries.size(), 3 * linesEach);
    verifyPerStationOrder(c.entries, {11, 12, 13}, linesEach);
}

void TstStationLog::unwritableFolderReturnsError()
{
    // The folder is a plain file (no permission bits would stop a test run as root).
    const QString notAFolder = dir_->filePath(QStringLiteral("notafolder"));
    writeFile(notAFolder, "x");
    SessionLog log(clock_.get(), notAFolder);
    SessionLogWrite w;
    w = log.EscribirLog(1, {}, 1, 0, 1, QStringLiteral("ADMIN"), SessionLogEvent::SessionEnded, {});
    QVERIFY(!w.ok);
    QVERIFY(w.error.contains(QStringLiteral("20260105.log")));
    QVERIFY(w.reportNow);
    // The same failure again is not reported again.
    w = log.EscribirLog(1, {}, 2, 0, 1, QStringLiteral("ADMIN"), SessionLogEvent::SessionEnded, {});
    QVERIFY(!w.ok);
    QVERIFY(!w.reportNow);

    // Today's name taken by a folder: the error comes back, and once lines go through again a new
    // failure is reported once more.
    SessionLog log2(clock_.get(), folder());
    QVERIFY(log2.EscribirLog(1, {}, 1, 0, 1, {}, SessionLogEvent::SessionEnded, {}).ok);
    clock_->advanceMs(24 * 3600 * 1000);
    QVERIFY(QDir(folder()).mkdir(QStringLiteral("20260106.log")));
    w = log2.EscribirLog(1, {}, 1, 0, 1, {}, SessionLogEvent::SessionEnded, {});
    QVERIFY(!w.ok);
    QVERIFY(w.reportNow);
    QVERIFY(!w.error.isEmpty());
}

void TstStationLog::lockHeldElsewhereTimesOut()
{
    SessionLog log(clock_.get(), folder());
    QVERIFY(log.EscribirLog(1, {}, 1, 0, 1, {}, SessionLogEvent::SessionEnded, {}).ok);
    const QString path = log.fileFor(clock_->now().date());
    const QByteArray before = readFile(path);

    // Another program holds the file: the append gives up after its timeout, the file untouched.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    QVERIFY(fd >= 0);
    QCOMPARE(::flock(fd, LOCK_EX), 0);
    QElapsedTimer t;
    t.start();
    const SessionLogWrite w = log.EscribirLog(1, {}, 2, 0, 1, {}, SessionLogEvent::SessionEnded, {});
    QVERIFY(!w.ok);
    QVERIFY(w.reportNow);
    QVERIFY(t.elapsed() < 2000);
    QCOMPARE(readFile(path), before);
    // A reader waits no longer than asked either.
    QVERIFY(!LeerLog(path, 20).opened);

    ::close(fd);
    QVERIFY(log.EscribirLog(1, {}, 3, 0, 1, {}, SessionLogEvent::SessionEnded, {}).ok);
    const auto c = LeerLog(path);
    QCOMPARE(c.entries.size(), 2);
    QCOMPARE(c.entries[1].seconds, qint64(3));
}

void TstStationLog::readerSkipsCorruptLines()
{
    const QDateTime now = clock_->now();
    auto line = [&](const QString &plain) { return CifrarLinea(plain).toLatin1() + "\r\n"; };
    const QString good = SessionLog::plainLine(now, 4, {}, 90, 0, 1, QStringLiteral("ADMIN"),
                                               SessionLogEvent::SessionEnded, QStringLiteral("7"));
    QByteArray bytes;
    bytes += line(good);
    bytes += "!!! not base64 !!!\r\n";
    bytes += "\r\n   \r\n";                                              // blank: passed over
    bytes += QByteArray::fromHex("00ff10ee").toBase64() + "\r\n";        // deciphers to garbage
    bytes += line(QStringLiteral("46027.5\t4\t1\t\tCONTADOR\t90\t0\tADMIN\t"));   // eight fields
    bytes += line(QStringLiteral("ayer\t4\t1\t\tCONTADOR\t90\t0\t1\tADMIN\t"));   // moment not a number
    bytes += line(QStringLiteral("46027.5\t4\t1\t\tCONTADOR\tmucho\t0\t1\tADMIN\t"));
    bytes += QByteArray(5000, 'A') + "\r\n";                            // long but valid Base64
    bytes += line(good);
    const QString path = folder() + QStringLiteral("/20260105.log");
    writeFile(path, bytes);

    const SessionLogContents c = LeerLog(path);
    QVERIFY(c.opened);
    QCOMPARE(c.entries.size(), 2);
    QCOMPARE(c.skipped, 6);
    QCOMPARE(c.entries[1].ticket, QStringLiteral("7"));

    const SessionLogContents missing = LeerLog(folder() + QStringLiteral("/19990101.log"));
    QVERIFY(!missing.opened);
    QVERIFY(!missing.error.isEmpty());
}

void TstStationLog::brokenLastLineDoesNotSwallowTheNext()
{
    // A line cut short (a crash in the middle of a write) stays one bad line; the next append
    // starts on a line of its own.
    SessionLog log(clock_.get(), folder());
    const QString path = log.fileFor(clock_->now().date());
    const QByteArray whole = CifrarLinea(SessionLog::plainLine(clock_->now(), 1, {}, 1, 0, 1, {},
                                                               SessionLogEvent::SessionEnded, {})).toLatin1();
    writeFile(path, whole + "\r\n" + whole.left(whole.size() / 2));
    QVERIFY(log.EscribirLog(2, {}, 5, 0, 1, {}, SessionLogEvent::SessionEnded, {}).ok);
    const SessionLogContents c = LeerLog(path);
    QCOMPARE(c.entries.size(), 2);
    QCOMPARE(c.skipped, 1);
    QCOMPARE(c.entries[1].station, 2);
}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsSet(ChildEnv))
        return runChildWriter(qEnvironmentVariable(ChildEnv));
    QCoreApplication app(argc, argv);
    TstStationLog tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_station_log.moc"
