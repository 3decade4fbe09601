// The bitmap button of the caption strips (shared with the point of sale): layout of glyph and
// caption, pictures, press and release, groups.
#include "shared/change/ui/TTrayBtn.h"
#include <QImage>
#include <QMouseEvent>
#include <QtTest>

using namespace orv;

namespace {
// A pixmap of one colour, so a test can find exactly where a picture was drawn.
QPixmap solid(int w, int h, QColor c)
{
    QPixmap p(w, h);
    p.fill(c);
    return p;
}
void send(QWidget *w, QEvent::Type type, QPoint pos, Qt::MouseButtons buttons)
{
    // The position is given in button coordinates and mapped to global ones; sendEvent delivers
    // the event at once, so the state can be checked on the next line.
    QMouseEvent e(type, QPointF(pos), w->mapToGlobal(QPointF(pos)), Qt::LeftButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}
} // namespace

class TstTrayBtn : public QObject {
    Q_OBJECT
private slots:
    void layout_data()
    {
        QTest::addColumn<QSize>("client");
        QTest::addColumn<QSize>("glyph");
        QTest::addColumn<QSize>("text");
        QTest::addColumn<int>("layout");
        QTest::addColumn<int>("margin");
        QTest::addColumn<int>("spacing");
        QTest::addColumn<QPoint>("glyphAt");
        QTest::addColumn<QPoint>("textAt");
        // Horizontal rows centre vertically: the glyph is at y = (22 - 16) / 2 = 3 and a 13-pixel
        // caption at y = 5.
        QTest::newRow("glyph only, centred") << QSize(23, 22) << QSize(16, 16) << QSize() << 0 << -1 << 4 << QPoint(4, 3) << QPoint(20, 11);
        QTest::newRow("caption left, margin 0") << QSize(80, 22) << QSize(16, 16) << QSize(30, 13) << 0 << -1 << 4 << QPoint(0, 3) << QPoint(20, 5);
        // Spacing -1 spreads the free space evenly: 80 - 16 - 30 = 34, which splits into three
        // gaps of 11, putting the caption at 11 + 16 + 11 = 38.
        QTest::newRow("spread") << QSize(80, 22) << QSize(16, 16) << QSize(30, 13) << 0 << -1 << -1 << QPoint(11, 3) << QPoint(38, 5);
        // Glyph on the right with margin 2: x = 80 - 2 - 16 = 62, and the caption ends 4 before it
        // at 62 - 4 - 30 = 28.
        QTest::newRow("right") << QSize(80, 22) << QSize(16, 16) << QSize(30, 13) << 1 << 2 << 4 << QPoint(62, 3) << QPoint(28, 5);
        // Glyph, spacing and caption are 16 + 4 + 13 = 33 high, so the glyph starts at (60 - 33) /
        // 2 rounded up, which is 14, and the caption at 14 + 16 + 4 = 34.
        QTest::newRow("top, centred") << QSize(60, 60) << QSize(16, 16) << QSize(30, 13) << 2 << -1 << 4 << QPoint(22, 14) << QPoint(15, 34);
        // Glyph at the bottom: 60 - 3 - 16 = 41. The caption is centred in the 41 pixels above it:
        // (41 - 13) / 2 = 14.
        QTest::newRow("bottom, margin 3, spread") << QSize(60, 60) << QSize(16, 16) << QSize(30, 13) << 3 << 3 << -1 << QPoint(22, 41) << QPoint(15, 14);
    }
    void layout()
    {
        QFETCH(QSize, client);
        QFETCH(QSize, glyph);
        QFETCH(QSize, text);
        QFETCH(int, layout);
        QFETCH(int, margin);
        QFETCH(int, spacing);
        QFETCH(QPoint, glyphAt);
        QFETCH(QPoint, textAt);
        // A row without a caption passes a 0 x 0 text size.
        const auto r = trayBtnLayout(client, glyph, text.isValid() ? text : QSize(0, 0), TrayGlyphLayout(layout), margin, spacing);
        QCOMPARE(r.glyph, glyphAt);
        QCOMPARE(r.text, textAt);
    }

    void glyphDrawnAtItsPlaceAndStretchFills()
    {
        TTrayBtn b;
        b.setGlyph(solid(5, 5, Qt::red));
        QImage img = b.grab().toImage();
        // The 5 x 5 glyph's top-left pixel is at (4, 3), and the pixel just to its left is not
        // red.
        QCOMPARE(QColor(img.pixel(4, 3)), QColor(Qt::red));
        QVERIFY(QColor(img.pixel(3, 3)) != QColor(Qt::red));

        TTrayBtn s;
        s.setMainBitmap(solid(10, 10, Qt::blue));
        s.setStretch(true);
        img = s.grab().toImage();
        // (22, 21) is covered by the 10 x 10 main picture only while stretch is on.
        QCOMPARE(QColor(img.pixel(22, 21)), QColor(Qt::blue));
        s.setStretch(false);
        img = s.grab().toImage();
        QVERIFY(QColor(img.pixel(22, 21)) != QColor(Qt::blue));
    }

    void glyphCount()
    {
        TTrayBtn b;
        b.setNumGlyphs(7);
        // Neither 7 nor 0 changes the reported count of 4.
        QCOMPARE(b.numGlyphs(), 4);
        b.setNumGlyphs(0);
        QCOMPARE(b.numGlyphs(), 4);
        b.setGlyph(solid(48, 16, Qt::green));
        // The count follows the glyph picture: a 48 x 16 picture gives 48 / 16 = 3.
        QCOMPARE(b.numGlyphs(), 3);
        b.setMargin(-5);
        // A margin below -1 is stored as -1.
        QCOMPARE(b.margin(), -1);
    }

    void pressAndRelease()
    {
        TTrayBtn b;
        b.setMouseDownBitmap(solid(23, 22, Qt::black));
        int clicks = 0;
        b.onClick = [&] { ++clicks; };
        send(&b, QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton);
        QCOMPARE(b.state(), TTrayBtn::State::Down);
        QCOMPARE(QColor(b.grab().toImage().pixel(1, 1)), QColor(Qt::black));
        // A release at y = 22, one past the last row of a 22-high button, still counts as a click.
        send(&b, QEvent::MouseButtonRelease, {5, 22}, Qt::NoButton);   // the bottom edge still clicks
        QCOMPARE(clicks, 1);
        QCOMPARE(b.state(), TTrayBtn::State::Up);
        send(&b, QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton);
        // Dragging outside while pressed returns to Up, and the release out there does not click.
        send(&b, QEvent::MouseMove, {30, 5}, Qt::LeftButton);
        QCOMPARE(b.state(), TTrayBtn::State::Up);
        send(&b, QEvent::MouseButtonRelease, {30, 5}, Qt::NoButton);
        QCOMPARE(clicks, 1);

        // A tagged button shows no pressed picture on the press, only from the first move inside.
        b.setTag(1);
        send(&b, QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton);
        QCOMPARE(b.state(), TTrayBtn::State::Up);
        send(&b, QEvent::MouseMove, {6, 5}, Qt::LeftButton);
        QCOMPARE(b.state(), TTrayBtn::State::Down);
        send(&b, QEvent::MouseButtonRelease, {6, 5}, Qt::NoButton);
        QCOMPARE(clicks, 2);
    }

    void groups()
    {
        QWidget parent;
        TTrayBtn solo(&parent);
        solo.setDown(true);
        // A button with no group index does not stay down.
        QVERIFY(!solo.down());

        TTrayBtn a(&parent), b(&parent);
        a.setGroupIndex(1);
        b.setGroupIndex(1);
        a.setDown(true);
        QVERIFY(a.down());
        // Two buttons in group 1 under the same parent: pressing b raises a.
        b.setDown(true);
        QVERIFY(b.down());
        QVERIFY(!a.down());
        // Without AllowAllUp a click on the down button leaves it down.
        send(&b, QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton);
        send(&b, QEvent::MouseButtonRelease, {5, 5}, Qt::NoButton);
        QVERIFY(b.down());
        // A click on the down button leaves it down, in the Exclusive state.
        QCOMPARE(b.state(), TTrayBtn::State::Exclusive);
        b.setAllowAllUp(true);
        // Setting AllowAllUp on b also sets it on a, its group partner.
        QVERIFY(a.allowAllUp());
        send(&b, QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton);
        send(&b, QEvent::MouseButtonRelease, {5, 5}, Qt::NoButton);
        // With AllowAllUp, a click raises the down button.
        QVERIFY(!b.down());
    }
};

// QTEST_MAIN because the buttons are widgets and need a QApplication.
QTEST_MAIN(TstTrayBtn)
#include "tst_cambio_traybtn.moc"
