// Every message the procedures send, as a recording device receives it.
#include <gtest/gtest.h>

#include "midi/device_handle.h"
#include "midi/message_procedures.h"
#include "midi/message_text.h"
#include "midi/output_devices.h"
#include "support/recording_devices.h"
#include "support/short_messages.h"

namespace {

using testsupport::RecordingDevices;
using testsupport::Values;

class MessageProcedures : public testing::Test {
protected:
    // openDevice returns an empty string on success. devices_ is built before SetUp runs, so
    // device 0 here is the "recorder".
    void SetUp() override { ASSERT_EQ(midi::openDevice(0), ""); }
    void TearDown() override
    {
        midi::closeDevice();
        // Resets the handle so that the next test starts as if no device had been opened.
        midi::Devicehandle = 0;
    }

    RecordingDevices devices_{{"recorder"}};
};

TEST_F(MessageProcedures, NoteOnTakesTheChannelAsItGoesIntoTheStatusByte)
{
    // Channel 0 with note 60 and velocity 64 packs as 0x00403C90: status 0x90 plus the channel,
    // then 0x3C, then 0x40.
    midi::noteOn(0, 60, 64);
    midi::noteOn(1, 60, 64);
    // Note 129 goes out as 0x81, with no clamp to seven bits.
    midi::noteOn(9, 129, 64);
    midi::noteOn(1, 60, 0);
    EXPECT_EQ(devices_.values(), (Values{0x00403C90, 0x00403C91, 0x00408199, 0x00003C91}));
}

TEST_F(MessageProcedures, NoteOnRoundsFractionsHalfToEven)
{
    // 60.5 rounds to 60 (0x3C), 61.5 rounds to 62 (0x3E), and velocity 99.5 rounds to 100 (0x64).
    midi::noteOn(1, 60.5, 64);
    midi::noteOn(1, 61.5, 64);
    midi::noteOn(1, 60, 99.5);
    EXPECT_EQ(devices_.values(), (Values{0x00403C91, 0x00403E91, 0x00643C91}));
}

TEST_F(MessageProcedures, WideFieldsShiftTheMessageAsTheirDigitsSay)
{
    // Channel 16 is hex 10, two digits, so every field above it moves up one hex digit:
    // 0x0403C910. Note 256 (hex 100) does the same in the next call: 0x04010091.
    midi::noteOn(16, 60, 64);
    midi::noteOn(1, 256, 64);
    EXPECT_EQ(devices_.values(), (Values{0x0403C910, 0x04010091}));
}

TEST_F(MessageProcedures, NoteOffAndPatchCountChannelsFromOne)
{
    // Note-off goes out as 0x90 with velocity 0. Channel 1 becomes nibble 0 and channel 16 becomes
    // F. Program 2.5 rounds to 2.
    midi::noteOff(1, 60);
    midi::noteOff(16, 127);
    midi::programChange(1, 5);
    midi::programChange(3, 127);
    midi::programChange(1, 2.5);
    EXPECT_EQ(devices_.values(),
              (Values{0x00003C90, 0x00007F9F, 0x000005C0, 0x00007FC2, 0x000002C0}));
}

TEST_F(MessageProcedures, ChannelZeroForNoteOffOrPatchDoesNotConvertAndSendsNothing)
{
    // Channel 0 would become channel -1 once counted from one, and such a message is not sent.
    midi::noteOff(0, 60);
    midi::programChange(0, 5);
    EXPECT_TRUE(devices_.values().empty());
}

TEST_F(MessageProcedures, NegativeArgumentsSendNothing)
{
    midi::noteOn(-1, 60, 64);
    midi::noteOn(1, -60, 64);
    midi::noteOn(1, 60, -1);
    midi::noteOff(1, -2);
    midi::programChange(-1, 5);
    // -0.6 rounds to -1, so this is refused like the other negative arguments.
    midi::programChange(1, -0.6);
    EXPECT_TRUE(devices_.values().empty());
}

TEST_F(MessageProcedures, AllNotesOffGoesToTheSixteenChannelsInOrder)
{
    midi::allNotesOff();
    EXPECT_EQ(devices_.values(), testsupport::sixteenAllNotesOff());
}

TEST_F(MessageProcedures, BarMessagesUseTheBarValuesAsTheyAre)
{
    // The bar values go out unshifted: volume 100 on channel 15 gives 0x006407BF, and program 128
    // is sent as 0x80 rather than 127.
    midi::sendText(midi::volumeBarText(100, 15));
    midi::sendText(midi::volumeBarText(0, 0));
    midi::sendText(midi::programBarText(1, 0));
    midi::sendText(midi::programBarText(128, 0));
    EXPECT_EQ(devices_.values(), (Values{0x006407BF, 0x000007B0, 0x000001C0, 0x000080C0}));
}

TEST(RawEntryText, DropsBlanksAroundTheDigitsOnly)
{
    // The text gains a "&H" prefix. Blanks and tabs at either end are dropped, but the blank
    // between the digits stays, and blanks alone leave only the prefix.
    EXPECT_EQ(midi::rawEntryText("00642A90"), "&H00642A90");
    EXPECT_EQ(midi::rawEntryText("  903c\t "), "&H903c");
    EXPECT_EQ(midi::rawEntryText("90 3C"), "&H90 3C");
    EXPECT_EQ(midi::rawEntryText("   "), "&H");
}

TEST(Sending, BeforeAnyDeviceIsOpenedNothingArrives)
{
    RecordingDevices devices({"recorder"});
    // With the handle at 0 no device counts as open, so neither a single message nor the sixteen
    // all-notes-off reach the device.
    midi::Devicehandle = 0;
    midi::noteOn(0, 60, 64);
    midi::allNotesOff();
    EXPECT_TRUE(devices.messages().empty());
}

}  // namespace
