// The scan-code handler: the table it keeps, the handler it passes events on to, and its
// removal at shutdown.
#include <gtest/gtest.h>

#include <vector>

#include "fb/fb_state.h"
#include "host/keys_clock.h"
#include "tests/fb/extra/open_library.h"

namespace {

// Tests feed raw scan-code bytes to the current machine and read the key table back with
// KbKeyDown. KbInstall needs the open library that SetUp provides. RecordingHandler is registered
// as a plain function, so it logs to this static list, which outlives a test and is emptied in
// SetUp.
std::vector<uint8_t>& Seen() {
  static std::vector<uint8_t> seen;
  return seen;
}
void RecordingHandler(uint8_t b) { Seen().push_back(b); }

class KeyboardTest : public OpenLibrary {
 protected:
  void SetUp() override {
    OpenLibrary::SetUp();
    Seen().clear();
  }
  void Event(uint8_t b) { platform::DeliverScanCode(platform::Current(), b); }
};

TEST_F(KeyboardTest, MakeSetsAndBreakClears) {
  KbInstall();
  // 8 is the open library and 2 the installed handler.
  EXPECT_EQ(FbStatus(), 8 + 2);
  Event(0x1E);
  EXPECT_EQ(KbKeyDown(30), 1);
  Event(0x1E);  // typematic repeats keep it down
  EXPECT_EQ(KbKeyDown(30), 1);
  // A break code is the make code with bit 7 set: 1Eh + 80h.
  Event(0x9E);
  EXPECT_EQ(KbKeyDown(30), 0);
}

TEST_F(KeyboardTest, PrefixBytesClearTheirEntryOnly) {
  KbInstall();
  Event(0x60);
  Event(0x61);
  Event(0x48);
  // Handled like any break code: E0h without bit 7 is 60h, so that entry is cleared. E1h clears
  // 61h in the same way.
  Event(0xE0);
  EXPECT_EQ(KbKeyDown(0x60), 0);
  EXPECT_EQ(KbKeyDown(0x61), 1);
  EXPECT_EQ(KbKeyDown(0x48), 1);
  Event(0xE1);
  EXPECT_EQ(KbKeyDown(0x61), 0);
  // An extra arrow key (E0h 48h) lands on the keypad arrow's entry.
  Event(0xC8);
  Event(0xE0);
  Event(0x48);
  EXPECT_EQ(KbKeyDown(0x48), 1);
}

TEST_F(KeyboardTest, CodesWithoutAnEntryAreZero) {
  KbInstall();
  // With all 128 entries down, a code that was masked or wrapped into the table would give 1: 200
  // would become 72.
  for (int b = 0; b < 0x80; ++b) Event(static_cast<uint8_t>(b));
  for (int16_t code : {200, 128, 255, 256, -1, 1000}) EXPECT_EQ(KbKeyDown(code), 0) << code;
  EXPECT_EQ(KbKeyDown(127), 1);
}

TEST_F(KeyboardTest, NothingIsReportedBeforeInstallation) {
  Event(0x1E);
  EXPECT_EQ(KbKeyDown(30), 0);
  EXPECT_EQ(platform::Current().KeyboardVector(), platform::kBiosKeyboardVector);
}

TEST_F(KeyboardTest, EventsGoOnToTheHandlerThatWasThere) {
  const uint32_t previous = platform::RegisterKeyboardHandler(&RecordingHandler);
  // Must come before KbInstall, which saves the vector it finds and passes events to it.
  platform::Current().SetKeyboardVector(previous);
  KbInstall();
  // Saving again would store the library's own handler as the one to pass events to.
  KbInstall();  // ignored: the saved vector stays the one from before the first
  EXPECT_EQ(gFb.KbSavedVector, previous);
  Event(0x2C);
  Event(0xAC);
  EXPECT_EQ(Seen(), (std::vector<uint8_t>{0x2C, 0xAC}));
  FbShutdown();
  EXPECT_EQ(platform::Current().KeyboardVector(), previous);
  Event(0x2C);
  EXPECT_EQ(Seen().size(), 3u) << "the restored handler still gets events";
}

TEST_F(KeyboardTest, TypedKeysStillReachPollKey) {
  KbInstall();
  platform::ScriptedKey key;
  ASSERT_TRUE(platform::KeyFromName("a", &key));
  Machine().QueueKey(key);
  EXPECT_EQ(host::PollKey(), "a");
  EXPECT_EQ(KbKeyDown(key.scanCode), 0) << "pressed and released";
}

TEST_F(KeyboardTest, ShutdownRestoresTheVectorAndAReinstallStartsClear) {
  KbInstall();
  // Left down on purpose: the table must be clear after the reinstall although no break code came.
  Event(0x1E);
  FbShutdown();
  EXPECT_EQ(platform::Current().KeyboardVector(), platform::kBiosKeyboardVector);
  EXPECT_EQ(FbStatus(), 0);
  EXPECT_EQ(KbKeyDown(30), 0);
  KbInstall();
  EXPECT_EQ(platform::Current().KeyboardVector(), platform::kBiosKeyboardVector) << "inert while closed";
  // Opens the library again, after which KbInstall takes effect.
  ASSERT_NE(FbAllocBuffer(), 0);
  KbInstall();
  EXPECT_EQ(KbKeyDown(30), 0);
  EXPECT_NE(platform::Current().KeyboardVector(), platform::kBiosKeyboardVector);
}

}  // namespace
