// The run-time folders a build installs beside the programs: a rebuild puts back what is missing
// and brings a newer shipped file over one still as shipped, but a language file or report
// template edited in place (the language editor, the designers) survives every rebuild.
#include <QtTest>
#include <QProcess>
#include <QTemporaryDir>

namespace {

QByteArray read(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void write(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

} // namespace

class TstShippedFiles : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    QString src_, bin_;

    // What the build's resource step runs for the two folders.
    bool rebuild() { return rebuild(bin_); }
    bool rebuild(const QString &bin)
    {
        for (const QString &folder : {QStringLiteral("language"), QStringLiteral("reports")}) {
            QProcess p;
            p.start(QStringLiteral(ORV_CMAKE_COMMAND),
                    {QStringLiteral("-DSRC=") + src_ + u'/' + folder, QStringLiteral("-DDEST=") + bin + u'/' + folder,
                     QStringLiteral("-P"), qEnvironmentVariable("ORV_SOURCE_DIR") + QStringLiteral("/scripts/install-shipped.cmake")});
            if (!p.waitForFinished(30000) || p.exitCode() != 0) {
                qWarning() << p.readAllStandardError();
                return false;
            }
        }
        return true;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        src_ = dir_.filePath(QStringLiteral("resources"));
        bin_ = dir_.filePath(QStringLiteral("bin"));
        // The real shipped files, so names with accents or sub-folders are covered too.
        const QString shipped = qEnvironmentVariable("ORV_SOURCE_DIR") + QStringLiteral("/resources/");
        for (const QString &folder : {QStringLiteral("language"), QStringLiteral("reports")}) {
            QDirIterator it(shipped + folder, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString from = it.next();
                write(src_ + u'/' + folder + from.mid(shipped.size() + folder.size()), read(from));
            }
        }
    }

    void editsSurviveRebuilds()
    {
        const QString lang = QStringLiteral("/language/FrmTPV.sil");
        const QString tpl = QStringLiteral("/reports/seasonlogin.rtm");
        const QString sub = QStringLiteral("/reports/templates/");
        const QString other = QStringLiteral("/language/FrmMain.sil");
        QVERIFY(QFile::exists(src_ + lang) && QFile::exists(src_ + tpl) && QFile::exists(src_ + other));

        // First build: everything shipped is installed.
        QVERIFY(rebuild());
        QCOMPARE(read(bin_ + lang), read(src_ + lang));
        QCOMPARE(read(bin_ + tpl), read(src_ + tpl));
        QVERIFY(!QDir(bin_ + sub).entryList(QDir::Files).isEmpty());

        // The venue edits a translation and designs a template; a file goes missing.
        write(bin_ + lang, read(src_ + lang) + "\n; venue's own line\n");
        write(bin_ + tpl, "<report venue=\"own design\"/>\n");
        QFile::remove(bin_ + other);
        const QByteArray editedLang = read(bin_ + lang), editedTpl = read(bin_ + tpl);
        QVERIFY(rebuild());
        QCOMPARE(read(bin_ + lang), editedLang);
        QCOMPARE(read(bin_ + tpl), editedTpl);
        QCOMPARE(read(bin_ + other), read(src_ + other));

        // A newer version ships: it replaces files still as shipped, never the edited ones.
        const QString untouched = QStringLiteral("/language/FrmAcceso.sil");
        write(src_ + untouched, read(src_ + untouched) + "\n; newer shipped line\n");
        write(src_ + lang, read(src_ + lang) + "\n; newer shipped line\n");
        QVERIFY(rebuild());
        QCOMPARE(read(bin_ + untouched), read(src_ + untouched));
        QCOMPARE(read(bin_ + lang), editedLang);
        QCOMPARE(read(bin_ + tpl), editedTpl);
        // And again: nothing changes a second time.
        QVERIFY(rebuild());
        QCOMPARE(read(bin_ + lang), editedLang);
        QCOMPARE(read(bin_ + untouched), read(src_ + untouched));
    }

    // A folder installed before the record existed: files equal to the shipped ones are taken as
    // shipped (a later version reaches them); any other stays as it is.
    void folderWithoutRecord()
    {
        const QString bin = dir_.filePath(QStringLiteral("old"));
        const QString same = QStringLiteral("/language/FrmTPV.sil"), changed = QStringLiteral("/language/FrmMain.sil");
        write(bin + same, read(src_ + same));
        write(bin + changed, "[Captions]\nvenue=own\n");
        QVERIFY(rebuild(bin));
        QCOMPARE(read(bin + changed), QByteArray("[Captions]\nvenue=own\n"));
        write(src_ + same, read(src_ + same) + "\n; another shipped line\n");
        QVERIFY(rebuild(bin));
        QCOMPARE(read(bin + same), read(src_ + same));
        QCOMPARE(read(bin + changed), QByteArray("[Captions]\nvenue=own\n"));
    }
};

QTEST_GUILESS_MAIN(TstShippedFiles)
#include "tst_shipped_files.moc"
