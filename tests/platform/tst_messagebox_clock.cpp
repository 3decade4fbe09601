#include "platform/Clock.h"
#include "platform/MessageBox.h"

#include <QtTest>
#include <ctime>

using namespace orv;

class TstMessageBoxClock : public QObject {
    Q_OBJECT
private slots:
    void hookAnswersEveryBox()
    {
        QList<MessageBox::Request> seen;
        MessageBox::setHook([&](const MessageBox::Request &r) {
            seen.append(r);
            return r.buttons == MessageBox::Buttons::YesNo ? MessageBox::Answer::Yes : MessageBox::Answer::Ok;
        });
        MessageBox::error(nullptr, "fallo");
        MessageBox::warning(nullptr, "aviso", "Aviso");
        QVERIFY(MessageBox::confirm(nullptr, "¿Seguro?"));
        QCOMPARE(MessageBox::show(nullptr, "t", QString(), MessageBox::Icon::None, MessageBox::Buttons::OkCancel),
                 MessageBox::Answer::Ok);
        MessageBox::setHook({});

        QCOMPARE(seen.size(), 4);
        QCOMPARE(seen[0].text, QString("fallo"));
        QCOMPARE(seen[0].caption, QString("Atención"));
        QCOMPARE(seen[0].icon, MessageBox::Icon::Error);
        QCOMPARE(seen[1].caption, QString("Aviso"));
        QCOMPARE(seen[1].icon, MessageBox::Icon::Warning);
        QCOMPARE(seen[2].buttons, MessageBox::Buttons::YesNo);
        QCOMPARE(seen[2].icon, MessageBox::Icon::Question);
        QCOMPARE(seen[3].caption, QString("Atención"));
    }

    void realBoxIsShownAndAnswered()
    {
        // Without a hook the box is a real window; close it as the operator would.
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [] {
            if (QWidget *box = QApplication::activeModalWidget())
                QTest::keyClick(box, Qt::Key_Escape);
        });
        closer.start(10);
        QCOMPARE(MessageBox::show(nullptr, "¿Borrar?", "Atencion", MessageBox::Icon::Question, MessageBox::Buttons::YesNo),
                 MessageBox::Answer::No);
    }

    void clockCanBeReplaced()
    {
        const std::int64_t a = Clock::instance().monotonicMs();
        const std::int64_t b = Clock::instance().monotonicMs();
        QVERIFY(a > 0 && b >= a);

        FakeClock fake(QDateTime(QDate(2026, 3, 1), QTime(23, 59, 59)), 5000);
        Clock::setInstance(&fake);
        fake.advanceMs(1500);
        QCOMPARE(Clock::instance().monotonicMs(), std::int64_t(6500));
        QCOMPARE(Clock::instance().now(), QDateTime(QDate(2026, 3, 2), QTime(0, 0, 0, 500)));
        Clock::setInstance(nullptr);
        QVERIFY(Clock::instance().monotonicMs() >= b);
    }

    // Naming the zone changes no local time; a zone the environment names is kept.
    void localZonePinned()
    {
        const QByteArray before = qgetenv("TZ");
        const bool was = qEnvironmentVariableIsSet("TZ");
        qunsetenv("TZ");
        const QDateTime summer(QDate(2026, 7, 1), QTime(12, 0)), winter(QDate(2026, 1, 1), QTime(12, 0));
        const qint64 s = summer.toMSecsSinceEpoch(), w = winter.toMSecsSinceEpoch();
        pinLocalTimeZone();
        QCOMPARE(qgetenv("TZ"), QByteArray(":/etc/localtime"));
        QCOMPARE(QDateTime(QDate(2026, 7, 1), QTime(12, 0)).toMSecsSinceEpoch(), s);
        QCOMPARE(QDateTime(QDate(2026, 1, 1), QTime(12, 0)).toMSecsSinceEpoch(), w);
        qputenv("TZ", "UTC");
        pinLocalTimeZone();
        QCOMPARE(qgetenv("TZ"), QByteArray("UTC"));
        if (was)
            qputenv("TZ", before);
        else
            qunsetenv("TZ");
        tzset();
    }
};

QTEST_MAIN(TstMessageBoxClock)
#include "tst_messagebox_clock.moc"
