// The PC model over a backend that records what it is asked: the rules that hold on every
// machine, the window's included.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <deque>
#include <memory>
#include <vector>

#include "platform/machine/platform.h"

namespace platform {
namespace {

// Stands in for a real display, clock and input, so that the machine's own rules can be checked
// exactly. Frames the machine presents are noted with the time, input comes from a queue the test
// fills, and time moves only when the machine sleeps. A test drives the machine through its public
// calls, then reads the record and the clock through a plain pointer to the backend. Nothing here
// waits in real time, so tick counts can be compared for equality.
class RecordingBackend : public Backend {
 public:
  // One pixel is enough to tell frames apart, because the tests fill a frame with a single value.
  // The time is the clock at the moment of presenting.
  struct Shown {
    uint8_t firstPixel;
    bool picture;
    int64_t at;
  };
  std::vector<Shown> shown;
  std::deque<InputEvent> input;
  int64_t now = 0;

  void Present(const uint8_t* frame, const uint8_t*, bool picture, const FrameChanges&) override {
    shown.push_back({frame[0], picture, now});
  }
  int64_t Now() override { return now; }
  double TimeOfDay(int64_t) override { return 0; }
  // The clock jumps straight to the target and never runs backwards: a target already past leaves
  // it as it is.
  void SleepUntil(int64_t ticks, bool) override { now = std::max(now, ticks); }
  // Hands out events in the order they were queued; an empty result tells the machine that no more
  // are waiting.
  std::optional<InputEvent> NextEvent() override {
    if (input.empty()) return std::nullopt;
    InputEvent e = input.front();
    input.pop_front();
    return e;
  }
  bool QuitRequested() override { return false; }
  void MovePointer(int16_t, int16_t) override {}
};

// The machine owns the backend. The plain pointer only looks at it and is valid no longer than the
// machine.
struct Pc {
  RecordingBackend* backend;
  std::unique_ptr<Machine> machine;
};

Pc MakePc() {
  auto owned = std::make_unique<RecordingBackend>();
  // Taken before the move below, which leaves owned empty.
  RecordingBackend* backend = owned.get();
  return {backend, std::make_unique<Machine>(HostOptions{}, std::move(owned))};
}

TEST(PcModel, EveryModeSetClearsTheDisplayAndTheLowByteIsTheMode) {
  const struct Case {
    uint16_t ax;
    uint16_t mode;
    bool picture;
  } cases[] = {
      {0x0013, 0x13, true},
      {0x0003, 0x03, false},  // text mode clears the display too
      {0x0093, 0x93, false},  // the whole low byte is the mode: not 13h
  };
  for (const Case& c : cases) {
    Pc pc = MakePc();
    // The 9 differs from the cleared value 0, so a mode set that left the frame alone would be
    // noticed at its first or last byte.
    std::vector<uint8_t> frame(kFrameBytes, 9);
    pc.machine->WriteFrame(frame.data());
    pc.machine->SetMode(c.ax);
    EXPECT_EQ(pc.machine->Mode(), c.mode) << c.ax;
    EXPECT_EQ(pc.machine->Frame()[0], 0) << c.ax;
    EXPECT_EQ(pc.machine->Frame()[kFrameBytes - 1], 0) << c.ax;
    // The mode set is shown at once, cleared.
    ASSERT_FALSE(pc.backend->shown.empty()) << c.ax;
    EXPECT_EQ(pc.backend->shown.back().picture, c.picture) << c.ax;
    EXPECT_EQ(pc.backend->shown.back().firstPixel, 0) << c.ax;
  }
}

TEST(PcModel, AChangedDisplayIsShownOnceAtTheNextRetrace) {
  Pc pc = MakePc();
  pc.machine->SetMode(0x13);
  // The mode set has already presented a frame, so the test counts from here.
  const size_t afterModeSet = pc.backend->shown.size();
  std::vector<uint8_t> frame(kFrameBytes, 4);
  pc.machine->WriteFrame(frame.data());
  EXPECT_EQ(pc.backend->shown.size(), afterModeSet) << "a frame waits for the retrace";
  pc.machine->WaitRetraceStart();
  ASSERT_EQ(pc.backend->shown.size(), afterModeSet + 1);
  EXPECT_EQ(pc.backend->shown.back().firstPixel, 4);
  pc.machine->WaitRetraceStart();
  EXPECT_EQ(pc.backend->shown.size(), afterModeSet + 1) << "nothing changed, nothing shown";
  // Two waits from time 0 end on the second retrace, even though the second one had nothing to
  // show.
  EXPECT_EQ(pc.backend->now, 2 * kTicksPerRetrace);
}

TEST(PcModel, APictureDrawnBeforeALongSleepIsShownAtTheNextRetraceNotAtTheSleepsEnd) {
  Pc pc = MakePc();
  pc.machine->SetMode(0x13);
  const size_t afterModeSet = pc.backend->shown.size();
  std::vector<uint8_t> frame(kFrameBytes, 4);
  pc.machine->WriteFrame(frame.data());
  pc.machine->SleepOrKey(1.0);
  ASSERT_EQ(pc.backend->shown.size(), afterModeSet + 1);
  EXPECT_EQ(pc.backend->shown.back().firstPixel, 4);
  // The sleep is split at the retrace: the frame goes out there, and the rest of the second
  // follows.
  EXPECT_EQ(pc.backend->shown.back().at, kTicksPerRetrace);
  EXPECT_EQ(pc.backend->now, kTicksPerSecond) << "the sleep is as long as asked";
}

TEST(PcModel, MouseResetCentresThePointerWhereverTheBackendLastPutIt) {
  Pc pc = MakePc();
  InputEvent moved = InputEvent::Of(InputEvent::Kind::kPointer);
  moved.x = 600;
  moved.y = 10;
  pc.backend->input.push_back(moved);
  // Reading the mouse is what takes the queued event in. The button event below is still waiting
  // when the reset is called, and must not be lost by it.
  EXPECT_EQ(pc.machine->MouseState().x, 600);
  InputEvent pressed = InputEvent::Of(InputEvent::Kind::kButton);
  pressed.buttons = 2;
  pressed.down = true;
  pc.backend->input.push_back(pressed);
  EXPECT_EQ(pc.machine->MouseReset(), -1);
  const MouseReading r = pc.machine->MouseState();
  EXPECT_EQ(r.x, 320);
  EXPECT_EQ(r.y, 100);
  EXPECT_EQ(r.buttons, 2) << "a held button stays held";
}

InputEvent PointerAt(int x, int y) {
  InputEvent e = InputEvent::Of(InputEvent::Kind::kPointer);
  e.x = static_cast<int16_t>(x);
  e.y = static_cast<int16_t>(y);
  return e;
}

InputEvent Button(int16_t bit, bool down) {
  InputEvent e = InputEvent::Of(InputEvent::Kind::kButton);
  e.buttons = bit;
  e.down = down;
  return e;
}

TEST(PcModel, ButtonsAreDriverBitsHeldUntilReleased) {
  Pc pc = MakePc();
  pc.backend->input = {Button(1, true), Button(2, true)};
  // The bits add up: 1 and 2 held give 3, and releasing 1 leaves 2.
  EXPECT_EQ(pc.machine->MouseState().buttons, 3);
  pc.backend->input = {Button(1, false)};
  EXPECT_EQ(pc.machine->MouseState().buttons, 2);
}

TEST(PcModel, RangesHoldWhereThePointerIsReported) {
  Pc pc = MakePc();
  EXPECT_EQ(pc.machine->MouseState().x, 320);
  EXPECT_EQ(pc.machine->MouseState().y, 100);
  pc.machine->MouseSetHorizontalRange(100, 200);
  // The limits become 20 to 150, so a pointer at y 199 is reported at 150 and one at 0 at 20.
  pc.machine->MouseSetVerticalRange(150, 20);  // the wrong way round: swapped
  const struct Case {
    int x, y;
    int16_t rx, ry;
  } cases[] = {{50, 0, 100, 20}, {150, 80, 150, 80}, {639, 199, 200, 150}, {-30, -30, 100, 20}};
  for (const Case& c : cases) {
    // The assignment replaces the whole queue, so each row starts with just its own position.
    pc.backend->input = {PointerAt(c.x, c.y)};
    const MouseReading r = pc.machine->MouseState();
    EXPECT_EQ(r.x, c.rx) << c.x;
    EXPECT_EQ(r.y, c.ry) << c.y;
  }
}

TEST(PcModel, TheRunLimitHoldsOnEveryBackend) {
  HostOptions options;
  options.maxRetraces = 3;
  auto owned = std::make_unique<RecordingBackend>();
  RecordingBackend* backend = owned.get();
  Machine machine(options, std::move(owned));
  machine.WaitRetraceStart();
  machine.WaitRetraceStart();
  try {
    // Two retraces have passed, so the ten-second sleep can run for only one more before the limit
    // of 3 ends it by an exception.
    machine.SleepOrKey(10);
    FAIL() << "the limit did not end the sleep";
  } catch (const RunLimitReached& limit) {
    EXPECT_EQ(limit.status, kExitRunLimit);
    EXPECT_EQ(limit.reason, "stopped at retrace 3 (--max-retraces)");
  }
  // The clock stands exactly at the limit, not at the end of the sleep.
  EXPECT_EQ(backend->now, 3 * kTicksPerRetrace);
}

}  // namespace
}  // namespace platform
