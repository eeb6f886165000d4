// The noise machine through its real widgets: voices, bars, the four wide buttons and reopening.
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <algorithm>
#include <cmath>

#include "main_window_test_case.h"
#include "platform/toolkit/precise_timer.h"
#include "platform/toolkit/random_source.h"
#include "windows/noise/form1.h"

using testsupport::click;
using testsupport::isAllNotesOff;
using testsupport::noteOn;
using testsupport::Values;
using toolkit::WindowRegistry;

namespace {

// Both the QTRY_*_WITH_TIMEOUT waits and the time a voice needs for its first tick depend on
// timers firing. This bound only matters when the machine is slow. A passing run usually returns
// long before it.
constexpr int generous = 20000;  // ms to wait for ticks on a busy machine

// All-notes-off messages anywhere in the stream; one STP call sends 16.
std::ptrdiff_t allNotesOffCount(const Values& values)
{
    // Counts matching messages across the whole stream, not only at its end. A count of 16
    // therefore means exactly one silencing call, and 0 means none.
    return std::count_if(values.begin(), values.end(), isAllNotesOff);
}

// Matches only the low byte, which holds the note-on status 0x90 plus the channel. Note and
// velocity bytes are ignored.
bool sentOn(const Values& values, std::uint32_t channel)
{
    return std::any_of(values.begin(), values.end(),
                       [channel](std::uint32_t value) { return (value & 0xFF) == 0x90 + channel; });
}

bool endsWith(const Values& values, const Values& tail)
{
    // The size check must come first so that the end iterator minus the tail's length never points
    // before the start of a shorter stream.
    return values.size() >= tail.size() &&
           std::equal(tail.begin(), tail.end(),
                      values.end() - static_cast<std::ptrdiff_t>(tail.size()));
}

// Advances the program's source until its next draw gives a single-precision product r x 127
// of exactly k + 0.5, with k even or odd as asked, and returns k. Only draws whose product in
// double precision lies on the other side of the half qualify, so that a double product would
// give a different note; for even k, so would rounding halves away from zero.
int advanceToAHalf(bool evenBelow)
{
    // Loops until a qualifying draw turns up. Each rejected draw is consumed from the program's
    // source, so the draw that qualifies becomes the next one the program itself takes.
    for (;;) {
        // Peeks at the next draw through a copy, so the draw is only consumed at the bottom of the
        // loop when it does not qualify.
        toolkit::RandomSource peek = toolkit::programRandom();
        const float r = peek.next();
        const float product = r * 127.0F;
        const double exact = static_cast<double>(r) * 127.0;
        const double below = std::floor(product);
        const bool even = std::fmod(below, 2.0) == 0.0;
        // For example, a float product of 36.5 with k = 36 even qualifies for evenBelow only when
        // the double product lies just above 36.5. A double product, or rounding half away from
        // zero, would then give 37, while ties-to-even keeps 36. For odd k the double product must
        // lie below the half.
        if (product - below == 0.5F && even == evenBelow && (exact > product) == evenBelow) {
            return static_cast<int>(below);
        }
        toolkit::programRandom().next();
    }
}

}  // namespace

// Each slot opens the noise window afresh from the main window. The harness and the recorded
// device stream come from the shared test case.
class NoiseMachineTest : public testsupport::MainWindowTestCase {
    Q_OBJECT

    tessaro1* main_ = nullptr;

    // Keeps the main window in main_ so that a later slot can reopen the noise window from its
    // Noise button.
    Form1& openNoise()
    {
        main_ = &harness_->loadAndOpen();
        click(main_->Noise);
        // Dereferences the registry's entry directly. The slot would crash rather than fail if
        // clicking Noise had not loaded a Form1.
        return *WindowRegistry::loaded<Form1>();
    }

    // Static so it can check both the first opening and a reopened instance. Every voice must
    // start off, with its timer disabled at interval 0, even though its bar reads 30.
    static void verifyDesignTimeState(const Form1& noise)
    {
        QCOMPARE(noise.windowTitle(), QString("Form1"));
        QVERIFY(noise.isVisible());
        QCOMPARE(noise.size(), QSize(574, 416));
        for (int i = 0; i < noise::voiceCount; ++i) {
            QCOMPARE(noise.onoff[i]->text(), QString("Off"));
            QCOMPARE(noise.Command4[i]->text(), QString(" "));
            QCOMPARE(noise.Command5[i]->text(), QString(" "));
            QCOMPARE(noise.Speed[i]->orientation(), Qt::Vertical);
            QCOMPARE(noise.Speed[i]->minimum(), 30);
            QCOMPARE(noise.Speed[i]->maximum(), 5000);
            QCOMPARE(noise.Speed[i]->value(), 30);
            QVERIFY(!noise.Timer1[i]->enabled());
            QCOMPARE(noise.Timer1[i]->interval(), 0);
        }
        QCOMPARE(noise.Command6->text(), QString("Let's Hear Some Noise!"));
        QCOMPARE(noise.Command3->text(), QString("STOP"));
        QCOMPARE(noise.Command2->text(), QString("RESET"));
        QCOMPARE(noise.Command1->text(), QString("Close Window"));
    }

private slots:
    void opensInItsDesignTimeStateAndSendsNothing()
    {
        verifyDesignTimeState(openNoise());
        // Opening alone must not produce any device traffic.
        QVERIFY(devices().messages().empty());
    }

    void controlsSitAtTheirDesignedPlaces_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QRect>("place");
        // One sample per control family, including the last voice's bar and buttons, plus two of
        // the wide buttons. The widgets are found by object name.
        QTest::newRow("onoff(0)") << "onoff(0)" << QRect(8, 16, 49, 33);
        QTest::newRow("Speed(9)") << "Speed(9)" << QRect(528, 56, 17, 121);
        QTest::newRow("Command4(5)") << "Command4(5)" << QRect(288, 184, 49, 33);
        QTest::newRow("Command5(9)") << "Command5(9)" << QRect(512, 216, 49, 33);
        QTest::newRow("Command6") << "Command6" << QRect(24, 288, 513, 25);
        QTest::newRow("Command1") << "Command1" << QRect(24, 384, 513, 25);
    }

    void controlsSitAtTheirDesignedPlaces()
    {
        QFETCH(QString, control);
        QFETCH(QRect, place);
        auto* widget = openNoise().findChild<QWidget*>(control);
        QVERIFY2(widget != nullptr, qPrintable(control));
        QCOMPARE(widget->geometry(), place);
    }

    void focusChainFollowsTheDesignedTabOrder()
    {
        Form1& noise = openNoise();
        // The designed order runs through voice 0's switch and bar, then RESET and STOP, then
        // voice 0's remaining buttons. After that come voices 1 to 9 in groups of four, and
        // finally Close Window and the noise button.
        std::vector<QWidget*> order = {noise.onoff[0], noise.Speed[0],    noise.Command2,
                                       noise.Command3, noise.Command4[0], noise.Command5[0]};
        for (int i = 1; i < noise::voiceCount; ++i) {
            order.insert(order.end(),
                         {noise.onoff[i], noise.Speed[i], noise.Command4[i], noise.Command5[i]});
        }
        order.insert(order.end(), {noise.Command1, noise.Command6});
        std::vector<QWidget*> chain;
        // Walks Qt's focus chain from the first expected widget and keeps only tab-focusable
        // widgets. It stops once as many have been collected as the designed order lists.
        for (QWidget* widget = order[0]; chain.size() < order.size();
             widget = widget->nextInFocusChain()) {
            if (widget->focusPolicy() & Qt::TabFocus) {
                chain.push_back(widget);
            }
        }
        QCOMPARE(chain, order);
    }

    void twoClicksOnAVoiceLeaveItOffAndSendNothing_data()
    {
        QTest::addColumn<int>("voice");
        for (int voice : {0, 4, 9}) {
            QTest::newRow(qPrintable(QString("voice %1").arg(voice))) << voice;
        }
    }

    void twoClicksOnAVoiceLeaveItOffAndSendNothing()
    {
        QFETCH(int, voice);
        Form1& noise = openNoise();
        // Clicks on and off again with no event processing in between, so no timer tick can send
        // anything.
        click(noise.onoff[voice]);
        QCOMPARE(noise.onoff[voice]->text(), QString("On"));
        QVERIFY(noise.Timer1[voice]->enabled());
        click(noise.onoff[voice]);
        QCOMPARE(noise.onoff[voice]->text(), QString("Off"));
        QVERIFY(!noise.Timer1[voice]->enabled());
        QVERIFY(devices().messages().empty());
    }

    void switchingAPlayingVoiceOffStopsItWithoutSilencing()
    {
        Form1& noise = openNoise();
        click(noise.onoff[2]);
        // Waits for at least one tick, so the voice is known to be playing before it is switched
        // off.
        QTRY_VERIFY_WITH_TIMEOUT(!devices().values().empty(), generous);
        click(noise.onoff[2]);
        const Values sent = devices().values();
        // Switching one voice off must not emit all-notes-off.
        QCOMPARE(allNotesOffCount(sent), 0);
        // Waits five periods of the default 30 ms. An identical stream afterwards shows that the
        // voice's timer really stopped.
        QTest::qWait(150);
        QCOMPARE(devices().values(), sent);
    }

    void letsHearSomeNoiseSwitchesEveryVoiceOnAndSendsNothing_data()
    {
        // The rows cover voices switched on beforehand. This shows the noise button turns every
        // voice on rather than toggling it, and that voices already on stay on.
        QTest::addColumn<QList<int>>("alreadyOn");
        QTest::newRow("none on") << QList<int>{};
        QTest::newRow("some on") << QList<int>{2, 7};
        QTest::newRow("all on") << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    }

    void letsHearSomeNoiseSwitchesEveryVoiceOnAndSendsNothing()
    {
        QFETCH(QList<int>, alreadyOn);
        Form1& noise = openNoise();
        for (int voice : alreadyOn) {
            click(noise.onoff[voice]);
        }
        click(noise.Command6);
        for (int i = 0; i < noise::voiceCount; ++i) {
            QCOMPARE(noise.onoff[i]->text(), QString("On"));
            QVERIFY(noise.Timer1[i]->enabled());
        }
        QVERIFY(devices().messages().empty());
    }

    void stopSwitchesEveryVoiceOffThenSilencesOnce()
    {
        Form1& noise = openNoise();
        click(noise.Command6);
        // Thirty messages show that the voices have been ticking before STOP is pressed.
        QTRY_VERIFY_WITH_TIMEOUT(devices().values().size() >= 30, generous);
        click(noise.Command3);
        const Values sent = devices().values();
        // The sixteen all-notes-off messages must be the last thing sent, and with a total count
        // of 16 they are sent only once.
        QVERIFY(endsWith(sent, testsupport::sixteenAllNotesOff()));
        QCOMPARE(allNotesOffCount(sent), 16);
        for (int i = 0; i < noise::voiceCount; ++i) {
            QCOMPARE(noise.onoff[i]->text(), QString("Off"));
            QVERIFY(!noise.Timer1[i]->enabled());
        }
        // The stream must stay the same afterwards, so every timer really stopped.
        QTest::qWait(150);
        QCOMPARE(devices().values(), sent);
    }

    void resetSilencesAndLeavesEveryVoiceAsItWas()
    {
        Form1& noise = openNoise();
        click(noise.onoff[1]);
        click(noise.onoff[6]);
        // Moves one bar on a voice that is on and one on a voice that is off. This checks that
        // RESET keeps both intervals.
        noise.Speed[6]->setValue(200);
        noise.Speed[8]->setValue(900);
        click(noise.Command2);
        // Checked right after the click, before any timer tick, so the stream holds only RESET's
        // silencing.
        QCOMPARE(devices().values(), testsupport::sixteenAllNotesOff());
        for (int i = 0; i < noise::voiceCount; ++i) {
            const bool on = i == 1 || i == 6;
            QCOMPARE(noise.onoff[i]->text(), QString(on ? "On" : "Off"));
            QCOMPARE(noise.Timer1[i]->enabled(), on);
        }
        // Voice 1's bar never moved, so it keeps the 30 ms it got when it was switched on.
        QCOMPARE(noise.Timer1[1]->interval(), 30);
        QCOMPARE(noise.Timer1[6]->interval(), 200);
        QCOMPARE(noise.Timer1[8]->interval(), 900);
        // More than the sixteen silencing messages must eventually arrive, which shows that the
        // voices kept playing after RESET.
        QTRY_VERIFY_WITH_TIMEOUT(devices().values().size() > 16, generous);
    }

    void eachVoicePlaysTheSourcesNotesOnItsOwnChannel_data()
    {
        QTest::addColumn<int>("voice");
        for (int voice = 0; voice < noise::voiceCount; ++voice) {
            QTest::newRow(qPrintable(QString("voice %1").arg(voice))) << voice;
        }
    }

    void eachVoicePlaysTheSourcesNotesOnItsOwnChannel()
    {
        QFETCH(int, voice);
        Form1& noise = openNoise();
        // A copy predicts the next three draws without consuming them. The program then makes the
        // same draws when the voice ticks.
        toolkit::RandomSource copy = toolkit::programRandom();
        Values expected;
        for (int tick = 0; tick < 3; ++tick) {
            const float product = copy.next() * 127.0F;
            // The product is formed in single precision and rounded by lrint, which under the
            // default mode rounds halves to even. For example, a draw giving 63.7 yields note 64
            // on the voice's channel.
            expected.push_back(noteOn(voice, std::lrint(product)));
        }
        click(noise.onoff[voice]);
        QTRY_VERIFY_WITH_TIMEOUT(devices().values().size() >= expected.size(), generous);
        click(noise.onoff[voice]);
        Values sent = devices().values();
        // Further ticks may land before the stop click, so only the first three messages are
        // compared.
        sent.resize(expected.size());
        QCOMPARE(sent, expected);
    }

    void halvesOfTheSinglePrecisionProductRoundToEven_data()
    {
        QTest::addColumn<bool>("evenBelow");
        QTest::addColumn<int>("above");
        QTest::newRow("even half stays down") << true << 0;
        QTest::newRow("odd half goes up") << false << 1;
    }

    void halvesOfTheSinglePrecisionProductRoundToEven()
    {
        QFETCH(bool, evenBelow);
        QFETCH(int, above);
        Form1& noise = openNoise();
        // Must run after the window opens and before the voice is switched on, so that the voice's
        // first tick takes the chosen draw.
        const int below = advanceToAHalf(evenBelow);
        click(noise.onoff[5]);
        QTRY_VERIFY_WITH_TIMEOUT(!devices().values().empty(), generous);
        click(noise.onoff[5]);
        // With evenBelow, k stays. Otherwise k + 1 is expected.
        QCOMPARE(devices().values().front(), noteOn(5, below + above));
    }

    void tenVoicesAtOncePlayNotesZeroTo127OnChannelsZeroToNine()
    {
        Form1& noise = openNoise();
        click(noise.Command6);
        // Three hundred messages give every one of the ten voices time to play.
        QTRY_VERIFY_WITH_TIMEOUT(devices().values().size() >= 300, generous);
        click(noise.Command3);
        const Values sent = devices().values();
        std::vector<bool> sounded(noise::voiceCount);
        // Skips the sixteen all-notes-off messages that STOP appends.
        for (auto it = sent.begin(); it != sent.end() - 16; ++it) {
            const std::uint32_t channel = *it & 0xFF;
            QVERIFY(channel >= 0x90 && channel <= 0x99);
            // The top byte is the velocity, which must always be 64.
            QCOMPARE(*it >> 16, 0x40U);
            QVERIFY(((*it >> 8) & 0xFF) <= 127);
            sounded[channel - 0x90] = true;
        }
        // Every channel from 0 to 9 must have sounded at least once.
        QCOMPARE(std::count(sounded.begin(), sounded.end(), true), 10);
    }

    void barSetsThePeriodWhetherTheVoiceIsOnOrOff_data()
    {
        QTest::addColumn<bool>("on");
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<int>("period");
        // End moves the bar to its maximum, Down moves it one step from 30 to 31, and End followed
        // by Home returns it to the minimum of 30.
        const QList<int> bottom = {Qt::Key_End};
        const QList<int> step = {Qt::Key_Down};
        const QList<int> backToTop = {Qt::Key_End, Qt::Key_Home};
        QTest::newRow("off, to the bottom") << false << bottom << 5000;
        QTest::newRow("on, to the bottom") << true << bottom << 5000;
        QTest::newRow("off, one step down") << false << step << 31;
        QTest::newRow("on, one step down") << true << step << 31;
        QTest::newRow("off, back to the top") << false << backToTop << 30;
        QTest::newRow("on, back to the top") << true << backToTop << 30;
    }

    void barSetsThePeriodWhetherTheVoiceIsOnOrOff()
    {
        QFETCH(bool, on);
        QFETCH(QList<int>, keys);
        QFETCH(int, period);
        Form1& noise = openNoise();
        if (on) {
            click(noise.onoff[3]);
        }
        for (int key : keys) {
            QTest::keyClick(noise.Speed[3], static_cast<Qt::Key>(key));
        }
        QCOMPARE(noise.Speed[3]->value(), period);
        QCOMPARE(noise.Timer1[3]->interval(), period);
        QCOMPARE(noise.Timer1[3]->enabled(), on);
        // A voice that was off gets switched on here, to show that switching on keeps the bar's
        // period instead of resetting it.
        if (!on) {
            click(noise.onoff[3]);
            QCOMPARE(noise.Timer1[3]->interval(), period);
        }
        // The noise button must also keep the period set by the bar.
        click(noise.Command6);
        QCOMPARE(noise.Timer1[3]->interval(), period);
    }

    void voiceSwitchedOnBeforeItsBarMovedPlaysEvery30Ms_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("its own button") << "onoff(4)";
        QTest::newRow("Let's Hear Some Noise!") << "Command6";
    }

    void voiceSwitchedOnBeforeItsBarMovedPlaysEvery30Ms()
    {
        QFETCH(QString, button);
        Form1& noise = openNoise();
        // Both buttons are found by object name, so the same check covers a single voice and the
        // button that turns all voices on.
        click(noise.findChild<QPushButton*>(button));
        // The bar never moved, yet the interval is its minimum of 30 rather than the timer's
        // initial 0.
        QCOMPARE(noise.Timer1[4]->interval(), 30);
        QVERIFY(noise.Timer1[4]->enabled());
        QTRY_VERIFY_WITH_TIMEOUT(sentOn(devices().values(), 4), generous);
    }

    void closingUnloadsAndTheNextOpenIsInItsDesignTimeState_data()
    {
        QTest::addColumn<bool>("titleBar");
        QTest::newRow("Close Window silences once") << false;
        QTest::newRow("title-bar close sends nothing") << true;
    }

    void closingUnloadsAndTheNextOpenIsInItsDesignTimeState()
    {
        QFETCH(bool, titleBar);
        Form1& noise = openNoise();
        // A guarded pointer becomes null once the closed form is destroyed, which is how the slot
        // tells that the window was unloaded.
        const QPointer<Form1> closed = &noise;
        click(noise.Command6);
        // Moves a bar away from its design-time value, so that reopening is seen to discard it.
        noise.Speed[2]->setValue(4000);
        QTRY_VERIFY_WITH_TIMEOUT(devices().values().size() >= 10, generous);
        Values expected = devices().values();
        // A title-bar close adds nothing to the expected stream. Close Window appends exactly one
        // all-notes-off set.
        if (titleBar) {
            QVERIFY(noise.close());
        } else {
            click(noise.Command1);
            const Values silence = testsupport::sixteenAllNotesOff();
            expected.insert(expected.end(), silence.begin(), silence.end());
        }
        QVERIFY(WindowRegistry::loaded<Form1>() == nullptr);
        QCOMPARE(devices().values(), expected);
        // Runs the pending deferred deletions so the closed form is actually destroyed before the
        // guarded pointer is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(closed.isNull());
        // Confirms that no timer of the unloaded window ticks afterwards.
        QTest::qWait(150);
        QCOMPARE(devices().values(), expected);

        // Reopens through the main window kept by openNoise. The new instance must look as it did
        // at design time.
        click(main_->Noise);
        Form1* fresh = WindowRegistry::loaded<Form1>();
        QVERIFY(fresh != nullptr);
        verifyDesignTimeState(*fresh);
    }
};

QTEST_MAIN(NoiseMachineTest)
#include "noise_machine_test.moc"
