// The channel-1 player and the note runs through the main window's widgets.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <numeric>

#include "main_window_test_case.h"
#include "midi/delay.h"
#include "platform/toolkit/precise_timer.h"
#include "platform/toolkit/random_source.h"

using testsupport::click;
using testsupport::noteOn;
using testsupport::programChange;
using testsupport::Values;

// Registers the type so that QFETCH and the data rows can carry note lists.
Q_DECLARE_METATYPE(std::vector<int>)

namespace {

// The notes 0, 1, ..., 100.
std::vector<int> ascending()
{
    // One hundred and one notes, matching the hundred and one notes each run plays.
    std::vector<int> notes(101);
    std::iota(notes.begin(), notes.end(), 0);
    return notes;
}

// The notes the random runs play from the program's random source as it starts, worked out
// apart from the program's code: from the generator (x = (1664525 x + 1013904223) mod 2^24 from
// 0x2A5F13, r = x / 2^24) and the runs' rules (note r x 100 + 1, pause r x 15 + 1, each cut to
// its whole part; "Random 3" draws its note first).
const std::vector<int> randomOneNotes = {
    33, 61, 60, 75, 88, 45, 21, 48, 49, 8,  17, 57, 2,  21, 77, 11, 63, 88, 99, 50, 85,
    45, 69, 8,  91, 88, 5,  2,  32, 28, 29, 45, 69, 60, 63, 87, 82, 71, 48, 77, 4,  66,
    89, 55, 73, 16, 25, 62, 23, 37, 28, 84, 85, 91, 17, 11, 24, 14, 10, 28, 95, 64, 88,
    33, 25, 4,  96, 68, 23, 94, 59, 91, 13, 28, 31, 61, 88, 76, 62, 50, 98, 70, 94, 89,
    52, 97, 83, 25, 58, 30, 44, 14, 72, 81, 18, 34, 91, 71, 74, 23, 52};
const std::vector<int> randomThreeNotes = {
    33, 60, 88, 21, 49, 17, 2,  77, 63, 99, 85,  69, 91, 5,  32, 29, 69, 63, 82, 48, 4,
    89, 73, 25, 23, 28, 85, 17, 24, 10, 95, 88,  25, 96, 23, 59, 13, 31, 88, 62, 98, 94,
    52, 83, 58, 44, 72, 18, 91, 74, 52, 21, 68,  60, 89, 52, 79, 12, 27, 32, 82, 22, 6,
    85, 59, 12, 8,  98, 60, 91, 15, 63, 56, 100, 50, 29, 88, 60, 35, 55, 18, 27, 33, 57,
    78, 40, 7,  58, 20, 71, 63, 40, 66, 73, 1,   93, 60, 34, 68, 62, 14};

}  // namespace

// Each slot loads a fresh main window and reads the device stream the shared test case records.
class PlayerAndRunsTest : public testsupport::MainWindowTestCase {
    Q_OBJECT

    // Starts the player, lets it send at least `count` messages (or gives up after five
    // seconds), stops it, and gives the first `count`.
    Values firstMessagesOfThePlayer(tessaro1& main, std::size_t count)
    {
        click(main.Channel1);
        // qWaitFor's default timeout of five seconds applies here. The player is stopped whether
        // or not enough messages arrived.
        const bool sent = QTest::qWaitFor([&] { return devices().values().size() >= count; });
        click(main.Channel1);
        Values values = devices().values();
        // On timeout the short stream is returned whole, so the caller's QCOMPARE shows what was
        // actually sent.
        if (!sent) {
            return values;
        }
        // Drops messages from ticks that landed before the stop click took effect.
        values.resize(count);
        return values;
    }

private slots:
    void playerIsStoppedWithEmptyValueLabelsAtLoad()
    {
        tessaro1& main = harness_->load();
        QVERIFY(!main.Timer1->enabled());
        QCOMPARE(main.Timer1->interval(), 0);
        QCOMPARE(main.Channel1->text(), QString("Play Channel 1"));
        QCOMPARE(main.Label7->text(), QString("Tempo          (miliseconds between notes)"));
        // The value labels stay empty until their bars move, even though the bars already hold
        // values.
        for (QLabel* label : {main.LPatch, main.LNote, main.Ltempo}) {
            QVERIFY(label->text().isEmpty());
        }
        QCOMPARE(main.channel1P->value(), 0);
        QCOMPARE(main.Channel1N->value(), 0);
        QCOMPARE(main.Channel1T->value(), 30);
        QCOMPARE(main.Channel1T->maximum(), 5000);
        QCOMPARE(main.Channel1N->maximum(), 100);
        QCOMPARE(main.channel1P->maximum(), 127);
    }

    void firstTickSendsThreeMessagesAndLaterTicksFour()
    {
        tessaro1& main = harness_->loadAndOpen();
        main.Channel1N->setValue(60);
        main.channel1P->setValue(5);
        QCOMPARE(main.LNote->text(), QString("60"));
        QCOMPARE(main.LPatch->text(), QString("5"));
        QVERIFY(devices().values().empty());
        // Each tick plays note 60 on channel 1 and sends program changes on channel 0. From the
        // second tick on, a program 1 change sits between programs 5 and 6.
        const Values firstTick = {noteOn(1, 60, 64), programChange(0, 5), programChange(0, 6)};
        const Values laterTick = {noteOn(1, 60, 64), programChange(0, 5), programChange(0, 1),
                                  programChange(0, 6)};
        Values expected = firstTick;
        expected.insert(expected.end(), laterTick.begin(), laterTick.end());
        expected.insert(expected.end(), laterTick.begin(), laterTick.end());
        QCOMPARE(firstMessagesOfThePlayer(main, expected.size()), expected);
        QVERIFY(!main.Timer1->enabled());
    }

    void programZeroSendsOnlyTheNoteAndProgramZero()
    {
        tessaro1& main = harness_->loadAndOpen();
        // With the program bar at 0, each tick sends only the note and program 0, with none of the
        // extra changes seen for program 5.
        const Values tick = {noteOn(1, 0, 64), programChange(0, 0)};
        QCOMPARE(firstMessagesOfThePlayer(main, 6),
                 (Values{tick[0], tick[1], tick[0], tick[1], tick[0], tick[1]}));
        QCOMPARE(main.Programscroll->value(), 1);
    }

    void playerIgnoresTheVolumeBar()
    {
        tessaro1& main = harness_->loadAndOpen();
        main.Volumescroll->setValue(3);
        devices().clear();
        // Velocity stays at 64 even though the volume bar was set to 3. Clearing the stream first
        // drops any messages that setting the bar sent.
        QCOMPARE(firstMessagesOfThePlayer(main, 1), Values{noteOn(1, 0, 64)});
    }

    void tempoBarSetsTheIntervalWhetherRunningOrNot()
    {
        tessaro1& main = harness_->load();
        // The bar sets the interval even while the player is stopped, and the timer stays
        // disabled.
        main.Channel1T->setValue(500);
        QCOMPARE(main.Ltempo->text(), QString("500"));
        QCOMPARE(main.Timer1->interval(), 500);
        QVERIFY(!main.Timer1->enabled());

        click(main.Channel1);
        QVERIFY(main.Timer1->enabled());
        QCOMPARE(main.Timer1->interval(), 500);
        // Moving the bar while the player runs changes the interval without stopping the timer.
        main.Channel1T->setValue(5000);
        QCOMPARE(main.Timer1->interval(), 5000);
        QVERIFY(main.Timer1->enabled());
        click(main.Channel1);
        QVERIFY(!main.Timer1->enabled());
    }

    void untouchedTempoBarRunsThePlayerAt30Milliseconds()
    {
        tessaro1& main = harness_->load();
        click(main.Channel1);
        QCOMPARE(main.Timer1->interval(), 30);
        // The player runs at the bar's 30, but the tempo label is only filled when the bar moves.
        QVERIFY(main.Ltempo->text().isEmpty());
    }

    void stopSilencesButDoesNotStopThePlayer()
    {
        tessaro1& main = harness_->loadAndOpen();
        main.Channel1N->setValue(42);
        click(main.Channel1);
        QTRY_VERIFY(!devices().values().empty());
        // STOP leaves the player running, so ticks continue after it.
        click(main.Command4);
        QVERIFY(main.Timer1->enabled());
        const std::size_t afterStop = devices().values().size();
        QTRY_VERIFY(devices().values().size() > afterStop);
        click(main.Channel1);
        // The first message after STOP is the player's next note, which shows that STOP appends
        // nothing but its own messages before the ticks resume.
        QCOMPARE(devices().values()[afterStop], noteOn(1, 42, 64));
    }

    // The pauses as busy-wait passes: 101 x (pause + 1) x 500001 for a fixed pause of 1 or 10
    // (2 for "Random 1"); the random pauses of "Random 2" and "Random 3" add up to 846 and 800.
    void runsPlayTheirNotesAtTheVolumeBarsVelocityAfterTheirPauses_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<std::vector<int>>("notes");
        QTest::addColumn<std::uint64_t>("passes");
        // For example, Fast has a pause of 1, giving 101 x 2 x 500001 = 101000202 passes. "Random
        // 2" gives (846 + 101) x 500001 = 473500947 passes.
        QTest::newRow("Fast") << "Fast" << ascending() << std::uint64_t{101000202};
        QTest::newRow("Slow") << "Slow" << ascending() << std::uint64_t{555501111};
        QTest::newRow("Random 1") << "Random1" << randomOneNotes << std::uint64_t{151500303};
        QTest::newRow("Random 2") << "Random2" << ascending() << std::uint64_t{473500947};
        QTest::newRow("Random 3") << "Random3" << randomThreeNotes << std::uint64_t{450500901};
    }

    void runsPlayTheirNotesAtTheVolumeBarsVelocityAfterTheirPauses()
    {
        QFETCH(QString, button);
        QFETCH(std::vector<int>, notes);
        QFETCH(std::uint64_t, passes);
        tessaro1& main = harness_->loadAndOpen();
        main.Volumescroll->setValue(100);
        devices().clear();
        Values expected;
        for (int note : notes) {
            expected.push_back(noteOn(1, note, 100));
        }
        // The runs finish inside the click, so the counter difference covers exactly one run's
        // delays.
        const std::uint64_t passesBefore = midi::delayPasses;
        click(main.findChild<QPushButton*>(button));
        QCOMPARE(devices().values(), expected);
        QCOMPARE(midi::delayPasses - passesBefore, passes);
    }

    void fastAndSlowPlayNotesZeroToHundredInOrder()
    {
        tessaro1& main = harness_->loadAndOpen();
        Values ascending;
        for (std::uint32_t note = 0; note <= 100; ++note) {
            ascending.push_back(noteOn(1, note, 0));
        }
        main.Volumescroll->setValue(0);
        devices().clear();
        // With the volume bar at 0, every note goes out at velocity 0.
        click(main.Fast);
        QCOMPARE(devices().values(), ascending);
        devices().clear();
        click(main.Slow);
        QCOMPARE(devices().values(), ascending);
    }

    void testPlaysThreeChannelsAtVelocity64AndEndsWithAllNotesOff()
    {
        tessaro1& main = harness_->loadAndOpen();
        main.Volumescroll->setValue(10);
        devices().clear();

        click(main.Test);

        const Values sent = devices().values();
        // Program changes all come before the first note-on, so the stream is split there.
        const auto firstNote = std::find_if(sent.begin(), sent.end(),
                                            [](std::uint32_t v) { return (v & 0xF0) == 0x90; });
        const Values programs(sent.begin(), firstNote);
        // The first three draws: 42.17448..., 78.87644... and 77.02142... (rounded: 77).
        QCOMPARE(programs.front(), programChange(0, 42));
        // Further program changes may appear between these two. Each must occur exactly once, on
        // channels 1 and 2.
        QVERIFY(std::count(programs.begin(), programs.end(), programChange(1, 79)) == 1);
        QVERIFY(std::count(programs.begin(), programs.end(), programChange(2, 77)) == 1);
        for (std::uint32_t program : programs) {
            QCOMPARE(program & 0xF0, 0xC0U);
        }

        Values notesAndSilence(firstNote, sent.end());
        Values expected;
        // For each note from 0 to 100, the note plays on channels 1, 2 and 3 in turn at velocity
        // 64, whatever the volume bar says.
        for (std::uint32_t note = 0; note <= 100; ++note) {
            for (std::uint32_t channel : {1U, 2U, 3U}) {
                expected.push_back(noteOn(channel, note, 64));
            }
        }
        const Values silence = testsupport::sixteenAllNotesOff();
        expected.insert(expected.end(), silence.begin(), silence.end());
        QCOMPARE(notesAndSilence, expected);
        // The text box shows the first two draws in full and the third rounded, separated by
        // spaces.
        QCOMPARE(main.Text1->text(), QString("42.17448 78.87644 77"));
    }
};

QTEST_MAIN(PlayerAndRunsTest)
#include "player_and_runs_test.moc"
