/*
 * Exercises IniFile against hand-written files in one temporary folder: each test writes raw
 * bytes, opens an IniFile on the path, and checks what reads, writes, deletions and list rewrites
 * leave in memory and on disk. Reads are checked to match section and key names without regard to
 * letter case, to keep the first of repeated keys, and to treat unusable or missing files as
 * empty. Writes are checked to keep comments, unknown lines and order, to keep what another object
 * on the same path wrote, and to refuse names or values that could not be read back as written.
 */
#include "platform/IniFile.h"

#include <QtTest>
#include <QTemporaryDir>

using namespace orv;

namespace {
// Returns an empty array when the file cannot be opened, so a missing file compares as empty.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
// QVERIFY here only returns from this helper on failure; the failure is still recorded for the
// calling test. Truncate drops what an earlier data row left in the file.
void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}
} // namespace

class TstIniFile : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    // Every test shares one temporary folder, removed when the test object is destroyed, so tests
    // that need a fresh file remove or overwrite it first.
    QString path(const QString &name) const { return dir_.filePath(name); }

private slots:
    // Names and values are trimmed, headers included. Paired double or single quotes are stripped.
    // Only the first = splits key from value. Lines before the first header and comment lines are
    // not keys.
    void readsLikeThePlatform()
    {
        const QString p = path("read.ini");
        writeAll(p, "\xEF\xBB\xBF"                       // byte-order mark
                    "stray=before any section\r\n"
                    "[Connection]\r\n"
                    "  Type  =  1  \r\n"
                    "; a comment=not a key\r\n"
                    "Flag\r\n"
                    "Quoted=\"  padded  \"\r\n"
                    "Single='x'\r\n"
                    "Eq=a=b\r\n"
                    "type=2\r\n"                        // the first of repeated keys wins
                    "  [ Users ]  \n"
                    "b=\n"
                    "A=\n"
                    "[connection]\n"                    // repeated section joins the first
                    "Extra=3\n");
        IniFile ini(p);
        QCOMPARE(ini.sectionNames(), QStringList({"Connection", "Users"}));
        QCOMPARE(ini.readString("CONNECTION", "type"), QString("1"));
        QCOMPARE(ini.readInt("connection", "TYPE", 9), 1);
        // Extra comes last because the repeated [connection] header adds its keys after those of
        // the first section; the repeated type is not listed again.
        QCOMPARE(ini.keyNames("Connection"), QStringList({"Type", "Flag", "Quoted", "Single", "Eq", "Extra"}));
        QVERIFY(ini.hasKey("connection", "flag"));
        // Flag has no =, so it is a key with an empty value, and that empty value hides the
        // default.
        QCOMPARE(ini.readString("Connection", "Flag", "def"), QString());
        QCOMPARE(ini.readString("Connection", "Quoted"), QString("  padded  "));
        QCOMPARE(ini.readString("Connection", "Single"), QString("x"));
        QCOMPARE(ini.readString("Connection", "Eq"), QString("a=b"));
        QCOMPARE(ini.readString("users", "missing", "def"), QString("def"));
        QCOMPARE(ini.readString("nosuch", "Type", "def"), QString("def"));
        // Keys keep the order and letter case they were written in; they are not sorted.
        QCOMPARE(ini.keyNames("USERS"), QStringList({"b", "A"}));
        QVERIFY(!ini.hasKey("Connection", "; a comment"));
    }

    // Values that are not wholly an int give the default 5 used in readInt: trailing letters,
    // plain text, empty, or out of int range. Surrounding blanks are allowed, and a 0x prefix
    // reads as hex, 0x1F being 16 + 15 = 31.
    void readInt_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("expected");
        QTest::newRow("plain") << "42" << 42;
        QTest::newRow("negative") << "-7" << -7;
        QTest::newRow("trailing letters") << "12abc" << 5;
        QTest::newRow("blanks") << " 8 " << 8;
        QTest::newRow("hex") << "0x1F" << 31;
        QTest::newRow("text") << "abc" << 5;
        QTest::newRow("empty") << "" << 5;
        QTest::newRow("overflow") << "99999999999" << 5;
    }
    void readInt()
    {
        QFETCH(QString, value);
        QFETCH(int, expected);
        const QString p = path("int.ini");
        // Removed so that each data row starts with no file and this row's value is the only one.
        QFile::remove(p);
        IniFile ini(p);
        QVERIFY(ini.writeString("S", "K", value));
        // A second IniFile reads the file from disk, so the check covers what was stored, not the
        // first object's memory.
        QCOMPARE(IniFile(p).readInt("S", "K", 5), expected);
    }

    void writesKeepOrderCommentsAndUnknownSections()
    {
        const QString p = path("keep.ini");
        writeAll(p, "[Other]\n; keep me\nz=1\nunknown line\n[Language]\nLanguage=1\n");
        IniFile ini(p);
        QVERIFY(ini.writeString("language", "LANGUAGE", "2"));
        QVERIFY(ini.writeString("New", "Key", "  spaced  "));
        QVERIFY(ini.writeString("Other", "a", "x"));
        // The new key a lands after the last line of [Other], unknown line included. Language
        // keeps its written case and only its value changes. Each section ends with a blank line.
        // The new section goes last, and its padded value is quoted so the blanks survive.
        QCOMPARE(QString::fromUtf8(readAll(p)),
                 QString("[Other]\n; keep me\nz=1\nunknown line\na=x\n\n[Language]\nLanguage=2\n\n"
                         "[New]\nKey=\"  spaced  \"\n"));
        IniFile again(p);
        QCOMPARE(again.readString("new", "key"), QString("  spaced  "));
        QCOMPARE(again.readInt("Language", "Language"), 2);
    }

    void eachWriteSeesWhatOthersWrote()
    {
        // Two programs share config.ini: a write must not undo the other's change.
        const QString p = path("shared.ini");
        QFile::remove(p);
        // Both objects are opened before either writes, so second was opened before first's write;
        // the check shows second's write still keeps section A.
        IniFile first(p);
        IniFile second(p);
        QVERIFY(first.writeString("A", "k", "1"));
        QVERIFY(second.writeString("B", "k", "2"));
        IniFile check(p);
        QCOMPARE(check.readString("A", "k"), QString("1"));
        QCOMPARE(check.readString("B", "k"), QString("2"));
    }

    void deleteAndErase()
    {
        const QString p = path("erase.ini");
        writeAll(p, "[PWD]\nqv_2008=abc\nsa=def\n[Servers]\nx=\n");
        IniFile ini(p);
        // Section and key names are matched without case, and deleting an absent key also reports
        // success.
        QVERIFY(ini.deleteKey("pwd", "QV_2008"));
        QVERIFY(ini.deleteKey("pwd", "absent"));
        QVERIFY(ini.eraseSection("SERVERS"));
        IniFile check(p);
        QCOMPARE(check.keyNames("PWD"), QStringList({"sa"}));
        QVERIFY(!check.hasSection("Servers"));
    }

    // rewriteList replaces the keys of one section with the given names as empty-valued keys,
    // leaving the section in its place among the others. Repeats compared without case keep their
    // first place and spelling, so BETA and the second alpha drop. Names are trimmed, and empty
    // names and names with = are skipped, so the seven inputs yield three keys.
    void rewriteListKeepsFirstPlaceOfRepeats()
    {
        const QString p = path("list.ini");
        writeAll(p, "[CONNECTION]\nTYPE=1\n[SERVERS]\nold1=\nold2=\n[USERS]\nu=\n");
        IniFile ini(p);
        QVERIFY(ini.rewriteList("servers", {"beta", "alpha", "BETA", " gamma ", "", "bad=name", "alpha"}));
        IniFile check(p);
        QCOMPARE(check.sectionNames(), QStringList({"CONNECTION", "SERVERS", "USERS"}));
        QCOMPARE(check.keyNames("SERVERS"), QStringList({"beta", "alpha", "gamma"}));
        QCOMPARE(check.readString("SERVERS", "beta", "def"), QString());
        QCOMPARE(check.keyNames("USERS"), QStringList({"u"}));
        // A section not yet in the file is appended after all the others.
        QVERIFY(ini.rewriteList("DBOFILES", {"/db/a.mdf"}));
        QCOMPARE(IniFile(p).sectionNames().last(), QString("DBOFILES"));
    }

    void batchedWritesWaitForSave()
    {
        const QString p = path("batch.ini");
        QFile::remove(p);
        IniFile ini(p);
        // With auto-save off, writes stay in memory and no file exists until save().
        ini.setAutoSave(false);
        QVERIFY(ini.writeInt("FrmMain", "Left", 10));
        QVERIFY(ini.writeInt("FrmMain", "Top", 20));
        QVERIFY(!QFile::exists(p));
        QVERIFY(ini.save());
        ini.setAutoSave(true);
        // Left comes before Top, so the saved keys keep the order of the writes.
        QCOMPARE(IniFile(p).keyNames("FrmMain"), QStringList({"Left", "Top"}));
    }

    // Each row, if stored, would either not read back as written or change the file's structure,
    // such as a value that would start a new section.
    void unstorableNamesAndValuesAreRefused_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("key with =") << "S" << "a=b" << "v";
        QTest::newRow("empty key") << "S" << "  " << "v";
        QTest::newRow("key with line break") << "S" << "a\nb" << "v";
        QTest::newRow("key like a section") << "S" << "[x]" << "v";
        QTest::newRow("key like a comment") << "S" << ";x" << "v";
        QTest::newRow("section with ]") << "S]x" << "k" << "v";
        QTest::newRow("value with line break") << "S" << "k" << "one\r\n[Injected]";
    }
    void unstorableNamesAndValuesAreRefused()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        const QString p = path("refuse.ini");
        writeAll(p, "[S]\nk=old\n");
        IniFile ini(p);
        QVERIFY(!ini.writeString(section, key, value));
        // A refused write returns false and leaves the file byte for byte as it was.
        QCOMPARE(readAll(p), QByteArray("[S]\nk=old\n"));
        QCOMPARE(IniFile(p).sectionNames(), QStringList({"S"}));
    }

    // Text is written as UTF-8 and read back unchanged; the same reader also accepts a file saved
    // in Windows-1252.
    void writtenAsUtf8ReadAsUtf8OrWindows1252()
    {
        const QString p = path("enc.ini");
        QFile::remove(p);
        const QString text = QString::fromUtf8("Español € ñ");
        // The section name has blanks and punctuation and is read back below in upper case, so the
        // whole header is matched without case.
        QVERIFY(IniFile(p).writeString("Language names - for internal use only!", "Language_1", text));
        QVERIFY(readAll(p).contains(text.toUtf8()));
        QCOMPARE(IniFile(p).readString("LANGUAGE NAMES - FOR INTERNAL USE ONLY!", "language_1"), text);

        // The same text saved by an old editor in Windows-1252.
        writeAll(p, "[Strings]\nNoPermiso=Espa\xF1ol \x80 \xF1 \x93q\x94\n");
        QCOMPARE(IniFile(p).readString("Strings", "NoPermiso"), QString::fromUtf8("Español € ñ “q”"));
    }

    // None of these files yields a section T, so reads give the defaults and a later write starts
    // the file afresh.
    void unusableFilesReadAsEmpty_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("binary") << QByteArray("\x00\x01\x02[S]\nk=v\n\xFF\x00", 12);
        QTest::newRow("UTF-16") << QByteArray("\xFF\xFE[\0S\0]\0\n\0", 10);
        QTest::newRow("no sections") << QByteArray("just some text\nk=v\n");
        QTest::newRow("broken header") << QByteArray("[S\nk=v\n");   // reads as section "S"
    }
    void unusableFilesReadAsEmpty()
    {
        QFETCH(QByteArray, bytes);
        const QString p = path("bad.ini");
        writeAll(p, bytes);
        IniFile ini(p);
        QCOMPARE(ini.readString("T", "k", "def"), QString("def"));
        QCOMPARE(ini.readInt("T", "k", 7), 7);
        QVERIFY(ini.keyNames("T").isEmpty());
        // Writing over it gives a clean file.
        QVERIFY(ini.writeString("T", "k", "v"));
        QCOMPARE(IniFile(p).readString("T", "k"), QString("v"));
    }

    void missingAndUnreadableFiles()
    {
        IniFile missing(path("nosuch/none.ini"));
        QVERIFY(missing.sectionNames().isEmpty());
        QCOMPARE(missing.readString("S", "k", "d"), QString("d"));
        // A folder that does not exist cannot be written: false, no crash, nothing created.
        QVERIFY(!missing.writeString("S", "k", "v"));
        // The refused write is not kept in memory either: hasKey stays false.
        QVERIFY(!missing.hasKey("S", "k"));
        QVERIFY(!QFileInfo::exists(path("nosuch")));

        IniFile folder(dir_.path());   // a folder, not a file
        QVERIFY(folder.sectionNames().isEmpty());
        // A path that names a folder reads as empty and cannot be written.
        QVERIFY(!folder.writeString("S", "k", "v"));

        IniFile proc(QStringLiteral("/proc/orv-no-such.ini"));   // refused even to root
        // rewriteList fails like writeString on an unwritable path and leaves no section behind in
        // memory.
        QVERIFY(!proc.rewriteList("S", {"a"}));
        QVERIFY(!proc.hasSection("S"));
    }
};

// Runs the tests without creating any application object; the .moc include is needed because the
// Q_OBJECT class is declared in this file.
QTEST_APPLESS_MAIN(TstIniFile)
#include "tst_inifile.moc"
