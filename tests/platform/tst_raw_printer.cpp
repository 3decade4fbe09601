// RAW printing to a path, the printer's codes of printer.ini and the single-byte encoding.
#include "platform/IniFile.h"
#include "platform/RawPrinter.h"
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace orv;

class TstRawPrinter : public QObject {
    Q_OBJECT
private slots:
    void printsExactBytesToAPathAndKeepsEveryJob()
    {
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("printer.out"));
        // The length is passed explicitly so the bytes after the embedded zero are kept.
        const QByteArray first("TICKET 1\n\x1d\x56\x00\x00", 12);
        const QByteArray second("\x1b\x70\x00\x19\xfa", 5);
        // Printing twice to the same path appends; the file ends up holding both jobs in order.
        QVERIFY(RawPrinter::print(out, first).ok());
        QVERIFY(RawPrinter::print(out, second).ok());
        QFile f(out);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), first + second);
    }

    void noPrinterPrintsNothingAndBadPathsFail()
    {
        // A null name, the word itself, and a padded lowercase form all count as no printer: the
        // check trims and ignores case.
        for (const QString &n : {QString(), QStringLiteral("NoPrinter"), QStringLiteral(" noprinter ")}) {
            QVERIFY(RawPrinter::isNoPrinter(n));
            QCOMPARE(RawPrinter::print(n, "x").result, RawPrinter::Result::NoPrinterChosen);
        }
        // A path inside a folder that does not exist fails, and the result carries a non-empty
        // error text.
        const auto r = RawPrinter::print(QStringLiteral("/nonexistent-folder/lp0"), "x");
        QCOMPARE(r.result, RawPrinter::Result::Failed);
        QVERIFY(!r.error.isEmpty());
    }

    // The one rule of whether a chosen printer can be used, and what the operator is told.
    void availabilityOfAChosenPrinter()
    {
        using A = RawPrinter::Availability;
        // A padded "NoPrinter" is treated like no name at all, and both map to the "conf_imp"
        // message key.
        for (const QString &n : {QString(), QStringLiteral(" NoPrinter ")}) {
            QCOMPARE(RawPrinter::availability(n), A::NotChosen);
            QCOMPARE(RawPrinter::problemKey(RawPrinter::availability(n)), QStringLiteral("conf_imp"));
        }
        QCOMPARE(RawPrinter::availability(QStringLiteral("/dev/usb/lp0")), A::Usable);
        QCOMPARE(RawPrinter::problemKey(A::Usable), QString());
        // The expected result depends on the machine: with no queues installed, an unknown name
        // gives NoneInstalled and the "NoImpresora" key; otherwise it gives NotInstalled and
        // "conf_imp".
        const QStringList installed = RawPrinter::installedPrinters();
        const A unknown = RawPrinter::availability(QStringLiteral("no-such-queue-orv"));
        QCOMPARE(unknown, installed.isEmpty() ? A::NoneInstalled : A::NotInstalled);
        QCOMPARE(RawPrinter::problemKey(unknown),
                 installed.isEmpty() ? QStringLiteral("NoImpresora") : QStringLiteral("conf_imp"));
        // A leading blank before a real queue name is trimmed, so the queue is still usable.
        if (!installed.isEmpty())
            QCOMPARE(RawPrinter::availability(QLatin1Char(' ') + installed.first()), A::Usable);
    }

    void unknownQueueFailsWithTheSpoolersText()
    {
        const auto r = RawPrinter::print(QStringLiteral("no-such-queue-orv"), "x");
        QCOMPARE(r.result, RawPrinter::Result::Failed);
        QVERIFY(!r.error.isEmpty());
    }

    void encodesToWindows1252()
    {
        // Windows-1252 puts the euro sign at byte 0x80 and ñ at 0xF1.
        QCOMPARE(RawPrinter::encode(QStringLiteral("Año 3,50 €\n")), QByteArray("A\xf1o 3,50 \x80\n"));
        // Printer codes carried as characters 0..255 keep their byte, also 128..159.
        QCOMPARE(RawPrinter::encode(QString(QChar(0)) + QChar(0x9b) + QChar(0xff)), QByteArray("\x00\x9b\xff", 3));
        // Characters the code page lacks never become control bytes.
        QCOMPARE(RawPrinter::encode(QStringLiteral("Ω→")), QByteArray("??"));
    }

    void codesFromPrinterIni_data()
    {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<QByteArray>("corte");
        QTest::addColumn<QByteArray>("cajon");
        QTest::addColumn<bool>("enImpresora");
        // With no file, both code arrays are all zeros at their fixed sizes (15 for the cut, 10
        // for the drawer) and the drawer counts as on the printer.
        QTest::newRow("missing file") << QString() << QByteArray(15, '\0') << QByteArray(10, '\0') << true;
        // Edit1 onward fill the cut codes and Edit16 onward fill the drawer codes; CashDrawer=1
        // means the drawer is on the printer.
        QTest::newRow("codes")
            << QStringLiteral("[ASCIICodes_TPV]\nEdit1=29\nEdit2=86\nEdit3=0\nEdit4=255\nEdit16=27\nEdit17=112\n"
                              "Edit18=0\nEdit19=25\nEdit20=250\nCashDrawer=1\nPort=1\n")
            << (QByteArray("\x1d\x56\x00\xff", 4) + QByteArray(11, '\0'))
            << (QByteArray("\x1b\x70\x00\x19\xfa", 5) + QByteArray(5, '\0')) << true;
        // Section and key names match ignoring case. Text, 256, -1 and empty values give 0, and "
        // 7 " is trimmed to 7 in the fifth cut byte. CashDrawer=2 means the drawer is not on the
        // printer.
        QTest::newRow("junk and out of range give 0; serial drawer")
            << QStringLiteral("[asciicodes_tpv]\nedit1=abc\nEdit2=256\nEdit3=-1\nEdit4=\nEdit5= 7 \nCashDrawer=2\n")
            << (QByteArray(4, '\0') + QByteArray("\x07", 1) + QByteArray(10, '\0')) << QByteArray(10, '\0') << false;
        // The point of sale's section with no code typed takes the ticket page's settings whole.
        QTest::newRow("empty section takes the other") << QStringLiteral("[ASCIICodes]\nEdit1=29\nCashDrawer=0\n")
                                                       << (QByteArray("\x1d", 1) + QByteArray(14, '\0')) << QByteArray(10, '\0') << false;
        // Because the point-of-sale section has a code of its own, nothing is taken from the
        // ASCIICodes section, so the cut codes stay zero.
        QTest::newRow("own codes kept") << QStringLiteral("[ASCIICodes]\nEdit1=29\n[ASCIICodes_TPV]\nEdit16=27\nCashDrawer=1\n")
                                        << QByteArray(15, '\0') << (QByteArray("\x1b", 1) + QByteArray(9, '\0')) << true;
    }
    void codesFromPrinterIni()
    {
        QFETCH(QString, ini);
        QFETCH(QByteArray, corte);
        QFETCH(QByteArray, cajon);
        QFETCH(bool, enImpresora);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("printer.ini"));
        // A null ini string means no file is written at all, which is different from writing an
        // empty file.
        if (!ini.isNull()) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(ini.toUtf8());
        }
        const auto c = CodigosImpresora::leer(path);
        QCOMPARE(c.corte, corte);
        QCOMPARE(c.cajon, cajon);
        QCOMPARE(c.cajonEnImpresora, enImpresora);
    }
};

QTEST_GUILESS_MAIN(TstRawPrinter)
#include "tst_raw_printer.moc"
