#pragma once
// Helpers of the report tests: the poppler and zbar command-line tools on a written PDF.
#include <QProcess>
#include <QString>
#include <QStringList>

namespace reporttest {

struct Run {
    int code = -1;
    QString out;
};

inline Run run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000))
        return {};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput())};
}

// pdftotext with the layout kept; non-breaking spaces (currency) become plain spaces.
inline QString pdfText(const QString &pdf)
{
    QString t = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")}).out;
    return t.replace(QChar(0x00a0), u' ').replace(QChar(0x202f), u' ');
}

inline QString pdfInfo(const QString &pdf, const QString &key)
{
    const QStringList lines = run(QStringLiteral("pdfinfo"), {pdf}).out.split(u'\n');
    for (const QString &l : lines)
        if (l.startsWith(key + u':'))
            return l.mid(key.size() + 1).trimmed();
    return {};
}

inline int pdfPages(const QString &pdf) { return pdfInfo(pdf, QStringLiteral("Pages")).toInt(); }

// Every barcode zbarimg finds on the pages of a PDF rendered at 300 dpi (texts without symbology).
inline QStringList decodeBarcodes(const QString &pdf, const QString &workDir)
{
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-png"), pdf, workDir + QStringLiteral("/pg")});
    QStringList found;
    for (int i = 1; i < 1000; ++i) {
        QStringList candidates = {QStringLiteral("%1/pg-%2.png").arg(workDir).arg(i),
                                  QStringLiteral("%1/pg-%2.png").arg(workDir).arg(i, 2, 10, QChar(u'0')),
                                  QStringLiteral("%1/pg-%2.png").arg(workDir).arg(i, 3, 10, QChar(u'0'))};
        QString file;
        for (const QString &c : candidates)
            if (QFile::exists(c))
                file = c;
        if (file.isEmpty())
            break;
        const Run r = run(QStringLiteral("zbarimg"), {QStringLiteral("-q"), QStringLiteral("--raw"), file});
        if (r.code == 0)
            for (const QString &l : r.out.split(u'\n', Qt::SkipEmptyParts))
                found << l.trimmed();
        QFile::remove(file);
    }
    return found;
}

} // namespace reporttest
