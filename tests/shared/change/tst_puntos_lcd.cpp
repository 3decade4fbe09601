// The change dialog's display draws each character from its own 5 x 7 design: an "a" with its
// bowl open, an "i" with its dot apart, an "m" with three stems; every letter, digit and the signs
// of the venues' languages have a drawing and no two letters share one. The display shows those
// dots on screen.
#include "shared/change/PuntosLcd.h"
#include "shared/change/ui/TFrmcambio.h"
#include <QImage>
#include <QSet>
#include <QtTest>

using namespace orv;

namespace {
int encendidos(const std::array<std::uint8_t, 5> &c)
{
    int n = 0;
    for (int x = 0; x < 5; ++x)
        for (int y = 0; y < 7; ++y)
            n += puntoLcd(c, x, y);
    return n;
}
QString dibujo(QChar ch)
{
    QString s;
    const auto c = columnasLcd(ch);
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 5; ++x)
            s += c && puntoLcd(*c, x, y) ? u'#' : u'.';
        s += u'\n';
    }
    return s;
}
} // namespace

class TstPuntosLcd : public QObject {
    Q_OBJECT
private slots:
    void letrasLegibles()
    {
        QCOMPARE(dibujo(u'a'), QStringLiteral(".....\n.....\n.###.\n....#\n.####\n#...#\n.####\n"));
        // "i": a dot, a gap, a stem.
        const auto i = *columnasLcd(u'i');
        QVERIFY(puntoLcd(i, 2, 0) && !puntoLcd(i, 2, 1) && puntoLcd(i, 2, 2) && puntoLcd(i, 2, 6));
        // "m": three stems over its lower rows, "rr" would have two.
        const auto m = *columnasLcd(u'm');
        for (int x : {0, 2, 4})
            for (int y = 4; y <= 6; ++y)
                QVERIFY2(puntoLcd(m, x, y), qPrintable(dibujo(u'm')));
        // "á" keeps its accent above the bowl; "Á" is at least an "A".
        QVERIFY(encendidos(*columnasLcd(u'á')) > encendidos(*columnasLcd(u'a')));
        QCOMPARE(*columnasLcd(u'Á'), *columnasLcd(u'A'));
        QCOMPARE(encendidos(*columnasLcd(u' ')), 0);
    }

    void cadaLetraSuDibujo()
    {
        QSet<QString> vistos;
        const QString letras = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789ñÑáéíóú€¿¡:.,-");
        for (const QChar ch : letras) {
            QVERIFY2(columnasLcd(ch), qPrintable(QString(ch)));
            const QString d = dibujo(ch);
            QVERIFY2(encendidos(*columnasLcd(ch)) > 0 && encendidos(*columnasLcd(ch)) < 24, qPrintable(QString(ch) + u'\n' + d));
            QVERIFY2(!vistos.contains(d), qPrintable(QString(ch) + u'\n' + d));
            vistos.insert(d);
        }
        QVERIFY(!columnasLcd(QChar(0x4E2D)));   // not drawn: the screen font stands in
    }

    // The display paints those dots: the "i" of the first cell shows its dot, gap and stem.
    void enPantalla()
    {
        LcdScreen lcd(1, 2);
        lcd.resize(lcd.sizeHint());
        lcd.setLines({QStringLiteral("i")});
        const QImage img = lcd.grab().toImage();
        const auto color = [&img](int x, int y) { return img.pixelColor(lcd_punto(x), lcd_punto(y)); };
        QVERIFY(color(2, 0) != color(2, 1));
        QCOMPARE(color(2, 0), color(2, 2));
        QCOMPARE(color(2, 1), color(0, 0));
        // ORV_SCREENSHOT_DIR: the display as the change dialog fills it.
        if (qEnvironmentVariableIsSet("ORV_SCREENSHOT_DIR")) {
            LcdScreen grande(10, 16);
            grande.resize(grande.sizeHint());
            grande.setLines({QStringLiteral("Total Ticket:"), QString(), QStringLiteral("12,50 €"), QString(), QString(),
                             QStringLiteral("Cambio:"), QStringLiteral("abcdefghijklm"), QStringLiteral("nopqrstuvwxyz"),
                             QStringLiteral("áéíóú ñÑ ¿¡ 0123"), QStringLiteral("ABCDEFGHIJKLMNOP")});
            grande.grab().scaled(grande.size() * 3).save(qEnvironmentVariable("ORV_SCREENSHOT_DIR") + QStringLiteral("/lcd.png"));
        }
    }

private:
    // The centre of dot n of the first cell, in pixels (the display's 2-pixel dots after its border).
    static int lcd_punto(int n) { return 2 + 2 + n * 2; }
};

QTEST_MAIN(TstPuntosLcd)
#include "tst_puntos_lcd.moc"
