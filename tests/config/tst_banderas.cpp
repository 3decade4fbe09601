// The built-in language flags: the shipped flags.ini names 231 pictures, each the picture its key
// names, centred on 16 x 16; missing or broken files give empty pictures; the name dialog offers
// the flags by name, then "other".
#include <QtTest>
#include <QComboBox>
#include <QSet>
#include <QTemporaryDir>
#include "config/languages/Banderas.h"
#include "config/languages/ui/TFrmLanguages.h"
#include "platform/IniFile.h"
#include "platform/ProgramPaths.h"

using namespace orv;

namespace {
QString shippedIni() { return qEnvironmentVariable("ORV_SOURCE_DIR") + QStringLiteral("/resources/flags.ini"); }

void write(const QString &path, const QByteArray &text)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// `img` holds `raw` centred: the same opaque pixels at the offset, transparent around it.
bool centred(const QImage &img, const QImage &rawImage)
{
    const QImage out = img.convertToFormat(QImage::Format_ARGB32);
    const QImage raw = rawImage.convertToFormat(QImage::Format_ARGB32);
    const int ox = (16 - raw.width()) / 2, oy = (16 - raw.height()) / 2;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const bool inside = x >= ox && x < ox + raw.width() && y >= oy && y < oy + raw.height();
            if (!inside && qAlpha(out.pixel(x, y)) != 0)
                return false;
            if (inside && qAlpha(raw.pixel(x - ox, y - oy)) == 255 && out.pixel(x, y) != raw.pixel(x - ox, y - oy))
                return false;
        }
    return true;
}
} // namespace

class TstBanderas : public QObject {
    Q_OBJECT
private slots:
    // Flag n is the picture named by the n-th key of the shipped file.
    void shippedFlags()
    {
        const FlagsImageList b(shippedIni());
        const IniFile ini(shippedIni());
        QCOMPARE(b.nombres().size(), FlagsIncorporadas);
        QCOMPARE(b.nombres(), ini.keyNames(QStringLiteral("Ico")));
        QSet<QString> distinct;
        for (const QString &n : b.nombres())
            distinct << n.toLower();
        QCOMPARE(distinct.size(), FlagsIncorporadas);   // keys are matched without regard to case
        const QString base = QFileInfo(shippedIni()).absolutePath();
        for (int i = 0; i < FlagsIncorporadas; ++i) {
            const QString file = ini.readString(QStringLiteral("Ico"), b.nombres().at(i));
            const QImage raw(ProgramPaths::resolveIn(base, file));
            QVERIFY2(!raw.isNull(), qPrintable(file));
            QCOMPARE(b.imagen(i).size(), QSize(16, 16));
            QVERIFY2(centred(b.imagen(i), raw), qPrintable(file));
        }
        QVERIFY(b.imagen(FlagsIncorporadas).isNull());
        QVERIFY(b.imagen(-1).isNull());
    }

    // Nothing a flags.ini or a picture holds breaks the list: the flag shows no picture.
    void brokenFiles()
    {
        QTemporaryDir dir;
        QImage flag(16, 11, QImage::Format_RGB32);
        flag.fill(Qt::red);
        QVERIFY(flag.save(dir.filePath("uno.png")));
        write(dir.filePath("roto.png"), "not a picture");
        QByteArray text = "[Ico]\nUno=uno.png\nDos=falta.png\nTres=\nCuatro=roto.png\n";
        for (int i = 4; i < 240; ++i)
            text += "F" + QByteArray::number(i) + "=uno.png\n";
        write(dir.filePath("flags.ini"), text);
        const FlagsImageList b(dir.filePath("flags.ini"));
        QCOMPARE(b.nombres().size(), FlagsIncorporadas);   // keys past 230 are not built-in flags
        QCOMPARE(b.nombres().mid(0, 4), (QStringList{"Uno", "Dos", "Tres", "Cuatro"}));
        QVERIFY(centred(b.imagen(0), flag));
        for (int i : {1, 2, 3})
            QVERIFY(b.imagen(i).isNull());
        QVERIFY(b.imagen(FlagsIncorporadas).isNull());

        const FlagsImageList none(dir.filePath("nada.ini"));
        QVERIFY(none.nombres().isEmpty());
        QVERIFY(none.imagen(0).isNull());
        QCOMPARE(none.nombre(7), QStringLiteral("7"));
    }

    // Extra pictures of the venue's own languages: icons and bitmaps of any size end up 16 x 16.
    void extraPictures()
    {
        QTemporaryDir home;
        ProgramPaths::setHome(home.path());
        QImage big(32, 20, QImage::Format_RGB32);
        big.fill(Qt::blue);
        QVERIFY(big.save(home.filePath("grande.bmp")));
        QImage ico(16, 16, QImage::Format_ARGB32);
        ico.fill(Qt::green);
        QVERIFY(ico.save(home.filePath("propia.ico")));
        const FlagsImageList b(home.filePath("flags.ini"));
        const QImage g = b.imagenIdioma(300, "grande.bmp");   // relative to the programs' folder
        QCOMPARE(g.size(), QSize(16, 16));
        QCOMPARE(qAlpha(g.pixel(8, 1)), 0);   // 16 x 10 centred: rows 3 to 12
        QCOMPARE(g.pixelColor(8, 8), QColor(Qt::blue));
        QCOMPARE(b.imagenIdioma(301, home.filePath("propia.ico")).pixelColor(0, 0), QColor(Qt::green));
        QVERIFY(b.imagenIdioma(302, "falta.ico").isNull());
        QVERIFY(b.imagenIdioma(303, {}).isNull());
        ProgramPaths::setHome({});
    }

    // The name dialog's flag combo: the 231 flags by name with their pictures, then "other"; with
    // no flags.ini the flags keep their numbers and show no picture.
    void dialogCombo()
    {
        QTemporaryDir dir;
        for (const QString &ini : {shippedIni(), dir.filePath("nada.ini")}) {
            const FlagsImageList b(ini);
            TFrmnLanguages dlg({QStringLiteral("Euskara"), 5, {}}, 300, 1, b);
            auto *combo = dlg.findChild<QComboBox *>("PTFlagIco");
            QCOMPARE(combo->count(), FlagsIncorporadas + 1);
            QCOMPARE(combo->currentIndex(), 5);
            for (int i = 0; i < FlagsIncorporadas; ++i) {
                QCOMPARE(combo->itemText(i), b.nombre(i));
                QCOMPARE(combo->itemIcon(i).isNull(), b.nombres().isEmpty());
            }
            QVERIFY(combo->itemIcon(FlagsIncorporadas).isNull());
            combo->setCurrentIndex(17);
            QCOMPARE(dlg.idioma().flag, 17);
        }
    }
};

QTEST_MAIN(TstBanderas)
#include "tst_banderas.moc"
