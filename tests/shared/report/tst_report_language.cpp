// The report layer speaks the program's language: the template loader's errors (with the line
// they stand on) and the designer's band captions and alignments, from the designer's language
// file; English before any language is active.
#include <QtTest>
#include <QComboBox>
#include <QTemporaryDir>
#include "platform/ProgramLanguage.h"
#include "platform/ProgramPaths.h"
#include "shared/report/Template.h"
#include "shared/report/ui/ReportDesigner.h"

using namespace orv;
using namespace orv::report;

class TstReportLanguage : public QObject {
    Q_OBJECT
    QTemporaryDir home_;

    // Parses the XML under the file name listado.rtm and returns the loader's message, or an empty
    // string when the template parses without an error.
    static QString error(const QByteArray &xml)
    {
        try {
            Template::parse(xml, QStringLiteral("listado.rtm"));
        } catch (const Error &e) {
            return e.text();
        }
        return {};
    }

private slots:
    // The language file is copied under home_ before the home is set, so both the loader and the
    // designer find it there.
    void initTestCase()
    {
        QDir(home_.path()).mkpath(QStringLiteral("language"));
        QFile::copy(qEnvironmentVariable("ORV_SOURCE_DIR") + QStringLiteral("/resources/language/FrmDesigner.sil"),
                    home_.filePath(QStringLiteral("language/FrmDesigner.sil")));
        ProgramPaths::setHome(home_.path());
    }
    void cleanupTestCase() { ProgramPaths::setHome({}); }

    void loaderErrorsAndBandCaptions()
    {
        const QByteArray bad("<?xml version=\"1.0\"?>\n<report format=\"orvenda-report\" version=\"1\">\n<chart/>\n</report>\n");
        QCOMPARE(error(bad), QStringLiteral("listado.rtm, line 3: unknown element <chart>"));
        // Applying Spanish changes the loader's messages; the line number stays the same.
        ProgramLanguage::apply(QStringLiteral("Español"), 1);
        QCOMPARE(error(bad), QStringLiteral("listado.rtm, línea 3: elemento desconocido <chart>"));
        QCOMPARE(error("<TppReport/>"), QStringLiteral("listado.rtm, línea 1: no es una plantilla de informe de este sistema"));

        Template t;
        Band header;
        header.kind = BandKind::PageHeader;
        t.bands.push_back(header);
        DesignerOptions o;
        // The designer takes its language from its own options and not from the active program
        // language: with Spanish applied, language 2 still gives English captions.
        o.language = 2;
        ReportDesigner d(home_.filePath(QStringLiteral("x.rtm")), t, o);
        QCOMPARE(d.bandCaption(header), QStringLiteral("Page header"));
        o.language = 1;
        ReportDesigner es(home_.filePath(QStringLiteral("x.rtm")), t, o);
        QCOMPARE(es.bandCaption(header), QStringLiteral("Cabecera de página"));

        // Switches back to English, so the loader's messages return to the text checked first.
        ProgramLanguage::apply(QStringLiteral("English"), 2);
        QCOMPARE(error(bad), QStringLiteral("listado.rtm, line 3: unknown element <chart>"));
    }
};

QTEST_MAIN(TstReportLanguage)
#include "tst_report_language.moc"
