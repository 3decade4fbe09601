/*
 * Tests the MessageBox wrappers, how the default caption follows the program language, and the
 * replaceable Clock and local time zone setup. A hook set with setHook receives each request in
 * place of a window, and its answer is returned; an empty function brings back real boxes.
 * Clock::setInstance swaps in a FakeClock and nullptr restores the real clock. Each test puts back
 * what it changed, so later tests see the default state.
 */
#include "common/FakeClock.h"
#include "platform/MessageBox.h"
#include "platform/ProgramLanguage.h"
#include "platform/Translator.h"

#include <QMessageBox>
#include <QtTest>
#include <ctime>

using namespace orv;

class TstMessageBoxClock : public QObject {
    Q_OBJECT
private slots:
    // error, warning and show without a caption get the caption Atención. confirm asks with YesNo
    // and a Question icon, and returns true when the hook answers Yes.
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
        // Cleared before the checks, so a failed QCOMPARE cannot leave the hook set for later
        // tests.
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

    void defaultCaptionFollowsTheProgramsLanguage()
    {
        // A program in English: the boxes that name no caption of their own (or the Spanish
        // default) say "Attention", from the main window's language file.
        QTemporaryDir dir;
        const QString fichero = dir.filePath("FrmMain.sil");
        {
            QFile f(fichero);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Atencion holds the text of both languages separated by %, and setLanguage(2) picks
            // the second.
            f.write("[Language names - for internal use only!]\nLanguage_1=Espa\xc3\xb1ol\nLanguage_2=English\n"
                    "[Strings]\nAtencion=Atenci\xc3\xb3n%Attention\n");
        }
        Translator t;
        QVERIFY(t.loadFile(fichero));
        QList<MessageBox::Request> seen;
        MessageBox::setHook([&](const MessageBox::Request &r) {
            seen.append(r);
            return MessageBox::Answer::Ok;
        });
        // The guard runs on every exit, a failed check included, and puts back the hook and
        // language 1 so later boxes get Spanish captions.
        const auto restore = qScopeGuard([&] {
            MessageBox::setHook({});
            t.setLanguage(1);
            ProgramLanguage::apply(t);
        });
        t.setLanguage(2);
        ProgramLanguage::apply(t);
        MessageBox::error(nullptr, "fallo");
        // A caption equal to the Spanish default is replaced as well, so it reads Attention.
        MessageBox::info(nullptr, "hecho", QStringLiteral("Atención"));
        // A caption of its own is kept as given in either language.
        MessageBox::warning(nullptr, "aviso", "Aviso");
        t.setLanguage(1);
        ProgramLanguage::apply(t);
        MessageBox::error(nullptr, "fallo");
        QCOMPARE(seen.size(), 4);
        QCOMPARE(seen[0].caption, QString("Attention"));
        QCOMPARE(seen[1].caption, QString("Attention"));
        QCOMPARE(seen[2].caption, QString("Aviso"));
        QCOMPARE(seen[3].caption, QString("Atención"));
    }

    void realBoxIsShownAndAnswered()
    {
        // Without a hook the box is a real window (the window library puts itself in charge of
        // boxes as it is linked in); close it as the operator would.
        QString texto;
        QTimer closer;
        // show() blocks inside the box's own event loop, so this timer fires every 10 ms and acts
        // only once a QMessageBox is the active modal widget.
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                texto = box->text();
                QTest::keyClick(box, Qt::Key_Escape);
            }
        });
        closer.start(10);
        // Escape on a YesNo box answers No, and show returns that answer.
        QCOMPARE(MessageBox::show(nullptr, "¿Borrar?", "Atencion", MessageBox::Icon::Question, MessageBox::Buttons::YesNo),
                 MessageBox::Answer::No);
        QCOMPARE(texto, QStringLiteral("¿Borrar?"));
    }

    void clockCanBeReplaced()
    {
        const std::int64_t a = Clock::instance().monotonicMs();
        const std::int64_t b = Clock::instance().monotonicMs();
        QVERIFY(a > 0 && b >= a);

        // The fake starts at 23:59:59 with a monotonic count of 5000 ms. Advancing 1500 ms gives
        // 6500 and moves now() past midnight, to 00:00:00.500 on the next day.
        FakeClock fake(QDateTime(QDate(2026, 3, 1), QTime(23, 59, 59)), 5000);
        Clock::setInstance(&fake);
        fake.advanceMs(1500);
        QCOMPARE(Clock::instance().monotonicMs(), std::int64_t(6500));
        QCOMPARE(Clock::instance().now(), QDateTime(QDate(2026, 3, 2), QTime(0, 0, 0, 500)));
        Clock::setInstance(nullptr);
        // After nullptr the real clock is back, and its count has not gone backwards from b.
        QVERIFY(Clock::instance().monotonicMs() >= b);
    }

    // Naming the zone changes no local time; a zone the environment names is kept.
    void localZonePinned()
    {
        const QByteArray before = qgetenv("TZ");
        // Both the value and whether TZ was set are saved, so the environment is restored exactly,
        // unset or not.
        const bool was = qEnvironmentVariableIsSet("TZ");
        qunsetenv("TZ");
        const QDateTime summer(QDate(2026, 7, 1), QTime(12, 0)), winter(QDate(2026, 1, 1), QTime(12, 0));
        const qint64 s = summer.toMSecsSinceEpoch(), w = winter.toMSecsSinceEpoch();
        // With TZ unset, this sets it to :/etc/localtime. A summer and a winter noon convert to
        // the same instants as before, so local time is unchanged.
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
        // tzset makes the C library reread the restored TZ, so later tests do not keep the pinned
        // zone.
        tzset();
    }
};

// QTEST_MAIN creates a QApplication, which the real box test needs for its window.
QTEST_MAIN(TstMessageBoxClock)
#include "tst_messagebox_clock.moc"
