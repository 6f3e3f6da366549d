// The player's control bar, driven as a user does (clicks, a drag, keys) through the real
// media module on a two-second clip made with ffmpeg: play and pause, the position slider
// and the time, seeking by dragging, mute and volume, full screen and back.

#include "TestMain.h"
#include "WayTestSupport.h"

#include <QSlider>
#include <QStyleOptionSlider>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

using namespace Qt::StringLiterals;
using TestSupport::waitUntil;

// Drives a player's control bar with synthetic mouse and key events, then reads the outcome back
// from both the widgets and the player, so a control that changes only its own look fails. One
// clip is made for the whole run, and each test gets a new player in a shown window with that clip
// already set as its source. Playback advances on its own in the event loop, so effects that
// depend on it are polled with waitUntil and a time limit, while those that must follow a call at
// once are compared directly.
class PlayerControlsTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QUrl m_clip;
    std::unique_ptr<QWidget> m_host;
    std::unique_ptr<VideoPlayer> m_player;
    // Counts onStateChanged calls for the current test only: init sets it back to zero.
    int m_stateChanges = 0;

    // Searches the whole widget tree by object name and type, so a control of the right name but
    // another type counts as missing. It aborts the run instead of returning null, which lets
    // callers use the result unchecked.
    template <typename T> T *control(const QString &name) const {
        auto *found = m_player->widget()->findChild<T *>(name);
        if (!found)
            qFatal("no control %s", qPrintable(name));
        return found;
    }
    // The module's QtMultimedia objects, read through their properties without linking it.
    QObject *find(const char *className) const {
        // Looks at direct children only and compares the exact class name, so an object nested
        // deeper or of a derived class is not found.
        for (QObject *child : m_player->widget()->children()) {
            if (qstrcmp(child->metaObject()->className(), className) == 0)
                return child;
        }
        return nullptr;
    }
    QObject *multimedia(const char *className) const {
        QObject *found = find(className);
        if (!found)
            qFatal("no %s", className);
        return found;
    }
    QObject *audio() const { return multimedia("QAudioOutput"); }
    QString time() const { return control<QLabel>(u"time"_s)->text(); }
    // Fills a style option from the slider's present state and asks the style for the handle's
    // rectangle. The result is in the slider's own coordinates, which the simulated mouse events
    // take as well.
    QPoint handleCentre(QSlider *slider) const {
        QStyleOptionSlider option;
        option.initFrom(slider);
        option.orientation = slider->orientation();
        option.minimum = slider->minimum();
        option.maximum = slider->maximum();
        option.sliderPosition = slider->sliderPosition();
        option.sliderValue = slider->value();
        return slider->style()
            ->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider)
            .center();
    }
    void clickPlayPause() { QTest::mouseClick(control<QToolButton>(u"playPause"_s), Qt::LeftButton); }

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        const QString clip = WayTest::makeClip(m_dir);
        // A skip in initTestCase skips every test of the class, so none of them runs with an empty
        // source.
        if (clip.isEmpty())
            QSKIP("ffmpeg could not make a clip");
        m_clip = QUrl::fromLocalFile(clip);
        WayTest::installHostVideo();
        QVERIFY(Facilities::videoPlayerFactory());
    }
    void init() {
        m_host = std::make_unique<QWidget>();
        m_player = Facilities::videoPlayerFactory()->create(m_host.get());
        m_stateChanges = 0;
        m_player->onStateChanged = [this] { ++m_stateChanges; };
        auto *layout = new QVBoxLayout(m_host.get());
        layout->addWidget(m_player->widget());
        m_host->resize(640, 420);
        m_host->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_host.get()));
        m_player->setSource(m_clip);
    }
    void cleanup() {
        // The layout made the player's widget a child of the host. The player goes first, so the
        // host cannot delete that widget while the player still exists.
        m_player.reset();
        m_host.reset();
    }

    void playPauseFollowsThePlayer() {
        auto *button = control<QToolButton>(u"playPause"_s);
        // The tooltip names what the next click does, so a paused player shows "Play".
        QCOMPARE(button->toolTip(), u"Play"_s);
        QVERIFY(!m_player->isPlaying());
        clickPlayPause();
        QVERIFY(waitUntil([&] { return m_player->isPlaying(); }, 10000));
        QVERIFY(waitUntil([&] { return button->toolTip() == u"Pause"_s; }));
        QVERIFY(m_stateChanges > 0);
        clickPlayPause();
        QVERIFY(waitUntil([&] { return !m_player->isPlaying(); }));
        // Compared without a wait: the button must already have changed by the time the player
        // reports that it is paused.
        QCOMPARE(button->toolTip(), u"Play"_s);
        // The keyboard works the same button.
        button->setFocus();
        QTest::keyClick(button, Qt::Key_Space);
        QVERIFY(waitUntil([&] { return m_player->isPlaying(); }, 10000));
        QTest::keyClick(button, Qt::Key_Space);
        QVERIFY(waitUntil([&] { return !m_player->isPlaying(); }));
    }

    void thePositionAndTimeFollowPlaying() {
        auto *slider = control<QSlider>(u"position"_s);
        m_player->play();
        QVERIFY(waitUntil([&] { return m_player->duration() > 0; }, 10000));
        // The slider's range is the duration itself in milliseconds, so its values compare
        // directly with positions.
        QVERIFY(waitUntil([&] { return slider->maximum() == int(m_player->duration()); }));
        QCOMPARE(slider->minimum(), 0);
        QVERIFY(waitUntil([&] { return time().endsWith(u" / 00:02"_s); }));
        QVERIFY(waitUntil([&] { return slider->value() > 300; }, 10000));
        QVERIFY(waitUntil([&] { return time().startsWith(u"00:01 / "_s); }, 10000));
        m_player->pause();
        QVERIFY(waitUntil([&] { return !m_player->isPlaying(); }));
        // The slider may still lag behind when the pause is reported, so the two are given time to
        // meet.
        QVERIFY(waitUntil([&] { return slider->value() == int(m_player->position()); }));
    }

    void draggingThePositionSeeksAndHoldsTheSlider() {
        auto *slider = control<QSlider>(u"position"_s);
        // Loaded, not played yet: the handle stands at the start. The player drops a seek until
        // it knows the source can seek, which it may learn after the duration.
        QObject *mediaPlayer = multimedia("QMediaPlayer");
        QVERIFY(waitUntil([&] { return slider->maximum() > 0 && mediaPlayer->property("seekable").toBool(); },
                          10000));
        QCOMPARE(slider->value(), 0);

        // Grab the handle and take it three quarters along.
        const QPoint grab = handleCentre(slider);
        QTest::mousePress(slider, Qt::LeftButton, {}, grab);
        QVERIFY(slider->isSliderDown());
        // The handle's centre travels from grab.x() to the same distance from the right edge. With
        // a width of 400 and grab.x() at 8, the way is 384, three quarters of it 288, and the
        // mouse goes to 296.
        const QPoint to(grab.x() + (slider->width() - 2 * grab.x()) * 3 / 4, grab.y());
        QTest::mouseMove(slider, to);
        // Read back from the slider, since the style's rounding of pixels to values decides the
        // exact position asked for.
        const int target = slider->sliderPosition();
        QVERIFY2(target > slider->maximum() / 2, qPrintable(QString::number(target)));
        QVERIFY2(
            waitUntil([&] { return std::abs(m_player->position() - target) < 150; }, 10000),
            qPrintable(
                u"at %1 of %2, asked %3"_s.arg(m_player->position()).arg(m_player->duration()).arg(target)));
        // Held: playing on does not pull the handle away from the user.
        m_player->play();
        // With a target of 1500, a position above 1600 or below 1500 ends the wait; the second
        // covers a clip that has gone back to its start.
        QVERIFY(waitUntil(
            [&] { return m_player->position() > target + 100 || m_player->position() < target; }, 10000));
        QCOMPARE(slider->sliderPosition(), target);
        QTest::mouseRelease(slider, Qt::LeftButton, {}, to);
        QVERIFY(!slider->isSliderDown());
        // Once released, the slider follows the player again and so leaves the dragged value.
        QVERIFY(waitUntil([&] { return slider->value() != target; }, 10000));
    }

    void soundOutputOnlyOnceUnmuted() {
        // Opened muted (as the way page opens its preview), the player plays without a sound
        // output: no audio device is opened.
        QWidget host;
        // Declared after the host and so destroyed before it, the same order as in cleanup. A
        // separate player is needed because init has already given m_player its source unmuted.
        std::unique_ptr<VideoPlayer> player = Facilities::videoPlayerFactory()->create(&host);
        auto *layout = new QVBoxLayout(&host);
        layout->addWidget(player->widget());
        host.resize(640, 420);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        // Searches anew on each call and returns null where audio() would abort, because here a
        // missing output is an expected result.
        auto output = [&]() -> QObject * {
            for (QObject *child : player->widget()->children())
                if (qstrcmp(child->metaObject()->className(), "QAudioOutput") == 0)
                    return child;
            return nullptr;
        };
        // Muting has to come before the source is set, or the player would be opened with sound.
        player->setMuted(true);
        player->setSource(m_clip);
        player->play();
        // Waits for real progress and a picture, so that the missing output is not merely due to
        // playback not having begun.
        QVERIFY(waitUntil([&] { return player->position() > 400 && player->framesShown() > 0; }, 10000));
        QVERIFY(!output());
        // Unmuted by the user: the output is made, and the preview goes on from where it stood
        // with its picture.
        const qint64 at = player->position();
        const int frames = player->framesShown();
        QTest::mouseClick(player->widget()->findChild<QToolButton *>(u"mute"_s), Qt::LeftButton);
        QVERIFY(!player->isMuted());
        QVERIFY(output());
        QVERIFY(!output()->property("muted").toBool());
        // Frames are counted from the moment before the click, so at least four new ones must
        // appear after unmuting.
        QVERIFY(waitUntil([&] { return player->isPlaying() && player->framesShown() > frames + 3; }, 10000));
        QVERIFY2(player->position() >= at - 100,
                 qPrintable(u"at %1 after unmuting at %2"_s.arg(player->position()).arg(at)));
    }

    void muteAndVolume() {
        auto *mute = control<QToolButton>(u"mute"_s);
        auto *volume = control<QSlider>(u"volume"_s);
        // Opened unmuted: with its sound output.
        QObject *output = audio();
        QVERIFY(output);
        QVERIFY(!m_player->isMuted());
        QCOMPARE(mute->toolTip(), u"Mute"_s);
        QTest::mouseClick(mute, Qt::LeftButton);
        QVERIFY(m_player->isMuted());
        // Checks that muting reached the sound output and not only the button.
        QVERIFY(output->property("muted").toBool());
        QCOMPARE(mute->toolTip(), u"Unmute"_s);
        QTest::mouseClick(mute, Qt::LeftButton);
        QVERIFY(!m_player->isMuted());
        QCOMPARE(mute->toolTip(), u"Mute"_s);
        m_player->setMuted(true);
        QCOMPARE(mute->toolTip(), u"Unmute"_s);

        // Set by the player and by the user's keys.
        QCOMPARE(volume->value(), 100);
        m_player->setVolume(0.3);
        QCOMPARE(volume->value(), 30);
        // The volume runs from 0 to 1 and the slider from 0 to 100, so 0.3 shows as 30. The margin
        // allows for 0.3 having no exact floating-point form.
        QVERIFY(std::abs(output->property("volume").toDouble() - 0.3) < 0.001);
        volume->setFocus();
        QTest::keyClick(volume, Qt::Key_PageUp);
        // Page Up adds one page step of 10, taking 30 to 40, and the output must follow to 0.4.
        QCOMPARE(volume->value(), 40);
        QVERIFY(std::abs(output->property("volume").toDouble() - 0.4) < 0.001);
        QTest::keyClick(volume, Qt::Key_Home);
        QCOMPARE(volume->value(), 0);
        QCOMPARE(output->property("volume").toDouble(), 0.0);
    }

    void fullScreenAndBack() {
        auto *full = control<QToolButton>(u"fullScreen"_s);
        // The same pointer is used throughout, so this very widget has to become the full-screen
        // window and return.
        auto *view = control<QWidget>(u"videoView"_s);
        QCOMPARE(full->toolTip(), u"Full screen"_s);
        QTest::mouseClick(full, Qt::LeftButton);
        QVERIFY(waitUntil([&] { return view->isFullScreen() && view->isWindow(); }));
        // Escape leaves it, as the button does.
        QTest::keyClick(view, Qt::Key_Escape);
        QVERIFY(waitUntil([&] { return !view->isFullScreen() && !view->isWindow(); }));
        QCOMPARE(view->parentWidget(), m_player->widget());
        // Qt hides a widget when its parent changes, so the view has to be shown again after it
        // returns.
        QVERIFY(view->isVisible());
        m_player->setFullScreen(true);
        QVERIFY(waitUntil([&] { return view->isFullScreen(); }));
        // The button toggles whatever set it.
        QTest::mouseClick(full, Qt::LeftButton);
        QVERIFY(waitUntil([&] { return !view->isFullScreen() && !view->isWindow(); }));
    }
};

LORVANS_TEST_MAIN(PlayerControlsTest)
#include "tst_playercontrols.moc"
