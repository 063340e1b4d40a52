// The shared machine parts seen through the headless machine: display modes and the colour
// table, raw scan codes through keyboard vectors, the mouse, and the current machine.
#include <gtest/gtest.h>

#include <vector>

#include "platform/headless/headless_machine.h"

namespace platform {
namespace {

// Exercises the display, keyboard, mouse and current-machine parts that a HeadlessMachine exposes.
// A frame holds colour indices and the colour table holds 6-bit levels; RenderRgb joins the two
// into 8-bit RGB. Scan codes go to the handler whose address is in the keyboard vector, and that
// handler may pass them on to a saved one. The test handlers log into one shared list, which has
// to be emptied before each check.
TEST(Display, ModeThirteenLoadsTheDefaultColoursAndClearsTheFrame) {
  HeadlessMachine m(HostOptions{});
  // Filled with nines so that a zero after the mode set shows a cleared frame.
  std::vector<uint8_t> frame(kFrameBytes, 9);
  m.WriteFrame(frame.data());
  m.SetMode(0x13);
  EXPECT_EQ(m.Mode(), 0x13);
  EXPECT_EQ(m.Frame()[12345], 0);
  EXPECT_EQ(m.ModeSets(), 1);

  uint8_t colours[kPaletteBytes];
  m.ReadColours(colours);
  uint8_t expected[kPaletteBytes];
  DefaultColours(expected);
  EXPECT_EQ(std::vector<uint8_t>(colours, colours + kPaletteBytes),
            std::vector<uint8_t>(expected, expected + kPaletteBytes));

  struct Entry {
    int index;
    uint8_t r, g, b;
  } entries[] = {{0, 0, 0, 0},     {1, 0, 0, 42},    {6, 42, 21, 0}, {7, 42, 42, 42},  {8, 21, 21, 21},
                 {12, 63, 21, 21}, {15, 63, 63, 63}, {16, 0, 0, 0},  {31, 63, 63, 63}, {32, 63, 0, 0}};
  for (const Entry& e : entries) {
    EXPECT_EQ(colours[e.index * 3 + 0], e.r) << e.index;
    EXPECT_EQ(colours[e.index * 3 + 1], e.g) << e.index;
    EXPECT_EQ(colours[e.index * 3 + 2], e.b) << e.index;
  }
  // Levels are 6 bits wide, so 63 is full brightness.
  for (int i = 0; i < kPaletteBytes; ++i) ASSERT_LE(colours[i], 63) << i;
  for (int i = 17; i < 32; ++i) EXPECT_GT(colours[i * 3], colours[(i - 1) * 3]) << "grey ramp at " << i;
}

TEST(Display, RenderShowsTheFrameThroughSixBitColoursOnlyInModeThirteen) {
  HeadlessMachine m(HostOptions{});
  m.SetMode(0x13);
  uint8_t colours[kPaletteBytes] = {};
  // Only colour 5 is set, the rest stay black, so the one pixel using it stands out.
  colours[5 * 3 + 0] = 63, colours[5 * 3 + 1] = 32, colours[5 * 3 + 2] = 0xFF;  // 0xFF keeps 6 bits: 63
  m.WriteColours(colours);
  EXPECT_EQ(m.Colours()[5 * 3 + 2], 63);
  EXPECT_EQ(m.ColourWrites(), 1);
  std::vector<uint8_t> frame(kFrameBytes, 0);
  frame[kWidth + 2] = 5;  // (2, 1)
  m.WriteFrame(frame.data());
  EXPECT_EQ(m.FramesWritten(), 1);

  std::vector<uint8_t> rgb(kFrameBytes * 3, 7);
  m.RenderRgb(rgb.data());
  const uint8_t* p = &rgb[(kWidth + 2) * 3];
  EXPECT_EQ(p[0], 255);
  // Levels are stretched to the full 8-bit range: 32 gives 130, where a plain shift by two would
  // give 128, and 63 gives 255, not 252.
  EXPECT_EQ(p[1], 130);
  EXPECT_EQ(p[2], 255);
  EXPECT_EQ(rgb[0], 0);

  m.SetMode(0x03);
  // Written again after the mode change, so the black picture below comes from the mode and not
  // from a frame that the change cleared.
  m.WriteFrame(frame.data());
  m.RenderRgb(rgb.data());
  for (uint8_t v : rgb) ASSERT_EQ(v, 0);
  // The low byte is 0x13, but the high byte isn't zero, so the mode stays as it was.
  m.SetMode(0x0113);  // not a mode set: another video function
  EXPECT_EQ(m.Mode(), 0x03);
}

// Handlers are plain functions and can't capture a test's local list, so they share this one. It
// is built on first use.
std::vector<uint8_t>& Seen() {
  static std::vector<uint8_t> seen;
  return seen;
}
// Must hold a handler's address before RecordAndChain runs, as that is where it passes the byte.
uint32_t gSavedVector = 0;
void Record(uint8_t b) { Seen().push_back(b); }
void RecordAndChain(uint8_t b) {
  // Logged inverted, to tell this handler's entry from the one Record makes of the same byte.
  Seen().push_back(static_cast<uint8_t>(b ^ 0xFF));
  ChainKeyboard(gSavedVector, b);
}

// A break code is the make code with the top bit set: 0x1E becomes 0x9E. Extended keys send 0xE0
// before both, so Left gives four bytes.
TEST(Keyboard, ScriptedKeysSendMakeAndBreakCodesToTheVector) {
  struct Case {
    const char* key;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"a", {0x1E, 0x9E}},
      {"Esc", {0x01, 0x81}},
      {"Left", {0xE0, 0x4B, 0xE0, 0xCB}},
      {"Del", {0xE0, 0x53, 0xE0, 0xD3}},
      {"F1", {0x3B, 0xBB}},
  };
  uint32_t address = RegisterKeyboardHandler(Record);
  EXPECT_NE(address, kBiosKeyboardVector);
  for (const Case& c : cases) {
    ScriptedKey key;
    ASSERT_TRUE(KeyFromName(c.key, &key));
    // Retrace 1 leaves time to set the vector first; a key at retrace 0 is due from the very
    // start.
    key.retrace = 1;
    HeadlessMachine m(HostOptions{}, {key});
    m.SetKeyboardVector(address);
    Seen().clear();
    m.WaitRetraceStart();
    EXPECT_EQ(Seen(), c.bytes) << c.key;
    EXPECT_EQ(m.PollKey(), key.typed) << c.key;  // the typed queue gets it as well
  }
}

TEST(Keyboard, HandlersChainToTheVectorTheySaved) {
  uint32_t first = RegisterKeyboardHandler(Record);
  uint32_t second = RegisterKeyboardHandler(RecordAndChain);
  EXPECT_NE(first, second);
  // Registering the same function again gives its existing address, so repeated set-up doesn't use
  // up new ones.
  EXPECT_EQ(RegisterKeyboardHandler(Record), first);
  EXPECT_EQ(first & 0xFFFF, 0u);

  HeadlessMachine m(HostOptions{});
  EXPECT_EQ(m.KeyboardVector(), kBiosKeyboardVector);
  Seen().clear();
  DeliverScanCode(m, 0x1E);  // the BIOS takes it and nothing more happens
  // An address that was not handed out is ignored, and so is a registered one that is off by a
  // single byte.
  ChainKeyboard(0xC8FF0000u, 0x1E);
  ChainKeyboard(first | 1, 0x1E);
  EXPECT_TRUE(Seen().empty());

  gSavedVector = first;
  m.SetKeyboardVector(second);
  DeliverScanCode(m, 0x10);
  // The newer handler runs first and logs 0x10 as 0xEF, then the chained one logs 0x10 itself.
  EXPECT_EQ(Seen(), (std::vector<uint8_t>{0xEF, 0x10}));
}

TEST(Mouse, PointerStartsInTheMiddleAndStaysInItsRange) {
  HeadlessMachine m(HostOptions{});
  EXPECT_EQ(m.MouseReset(), -1);
  MouseReading r = m.MouseState();
  EXPECT_EQ(r.x, 320);
  EXPECT_EQ(r.y, 100);
  EXPECT_EQ(r.buttons, 0);

  m.MouseSetPosition(-5, 500);
  EXPECT_EQ(m.MouseState().x, 0);
  EXPECT_EQ(m.MouseState().y, 199);
  // The bounds are put in order, giving 100 to 300. The pointer, at 0, moves to 100 at once,
  // without waiting for the next position call.
  m.MouseSetHorizontalRange(300, 100);  // either order
  m.MouseSetVerticalRange(10, 50);
  EXPECT_EQ(m.MouseState().x, 100);  // pulled into the new range
  EXPECT_EQ(m.MouseState().y, 50);
  m.MouseSetPosition(400, 20);
  EXPECT_EQ(m.MouseState().x, 300);
  EXPECT_EQ(m.MouseState().y, 20);
  // The reset also lifts the ranges: 600 is accepted afterwards, though the limit was 300.
  m.MouseReset();
  m.MouseSetPosition(600, 150);
  EXPECT_EQ(m.MouseState().x, 600);
}

TEST(CurrentMachine, SetClearAndTheMissingMachine) {
  // The current machine is shared by the whole process, so the test clears it first and again at
  // the end.
  ClearCurrent();
  EXPECT_FALSE(HasCurrent());
  // The death check runs in a child process, so this test carries on after it.
  EXPECT_DEATH(Current(), "no machine");
  SetCurrent(std::make_unique<HeadlessMachine>(HostOptions{}));
  ASSERT_TRUE(HasCurrent());
  Current().SetMode(0x13);
  EXPECT_EQ(Current().Mode(), 0x13);
  ClearCurrent();
  EXPECT_FALSE(HasCurrent());
}

}  // namespace
}  // namespace platform
