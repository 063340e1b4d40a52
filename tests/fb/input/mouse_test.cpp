// The mouse operations over a pointer device that records the driver calls it gets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/fb/extra/open_library.h"

namespace {

// Stands in for the machine and logs each driver call as text: the mouse driver's function number,
// then the arguments. MouseTest makes it the current machine once the library is open, so the log
// shows which library calls reach the driver and which are held back until MouseReset has found
// one. The answers come from two fields that a test may change before it calls.
class RecordingMouse : public platform::HeadlessMachine {
 public:
  using HeadlessMachine::HeadlessMachine;
  int16_t MouseReset() override {
    calls.push_back("0");
    return answer;
  }
  platform::MouseReading MouseState() override {
    calls.push_back("3");
    return reading;
  }
  void MouseSetPosition(int16_t x, int16_t y) override {
    calls.push_back("4 " + std::to_string(x) + " " + std::to_string(y));
  }
  void MouseSetHorizontalRange(int16_t lo, int16_t hi) override {
    calls.push_back("7 " + std::to_string(lo) + " " + std::to_string(hi));
  }
  void MouseSetVerticalRange(int16_t lo, int16_t hi) override {
    calls.push_back("8 " + std::to_string(lo) + " " + std::to_string(hi));
  }

  // What MouseReset returns: -1 for a driver found, 0 for none.
  int16_t answer = -1;
  platform::MouseReading reading{101, 57, 3};
  std::vector<std::string> calls;
};

class MouseTest : public OpenLibrary {
 protected:
  void SetUp() override {
    OpenLibrary::SetUp();
    platform::HostOptions o;
    o.headless = true;
    // The library stays open across the swap, as its state is not kept in the machine.
    platform::SetCurrent(std::make_unique<RecordingMouse>(o));
  }
  // The cast holds only while the machine set in SetUp is current.
  RecordingMouse& Mouse() { return static_cast<RecordingMouse&>(platform::Current()); }
  using Calls = std::vector<std::string>;
};

TEST_F(MouseTest, NothingReachesTheDriverBeforeAReset) {
  // Values unlike the device's reading, so an overwritten record would show.
  MouseRecord r{1, 2, 4};
  MouseState(r);
  MouseSetPosition(r);
  MouseSetRange(0, 1, 0, 1);
  EXPECT_EQ(r.x, 1);
  EXPECT_EQ(r.buttons, 4);
  EXPECT_TRUE(Mouse().calls.empty());
}

TEST_F(MouseTest, ResetFindsTheDriverAndTheOthersThenPassThrough) {
  EXPECT_EQ(MouseReset(), -1);
  EXPECT_EQ(FbStatus(), 8 + 4);
  MouseRecord r;
  MouseState(r);
  EXPECT_EQ(r.x, 101);
  EXPECT_EQ(r.y, 57);
  EXPECT_EQ(r.buttons, 3) << "left and right held";
  MouseSetPosition(MouseRecord{639, 199, 0});
  MouseSetRange(0, 319, 0, 199);
  // Reversed and negative limits go to the driver as given, neither swapped nor clamped. One call
  // makes two driver calls, horizontal first.
  MouseSetRange(300, 10, 5, -5);
  EXPECT_EQ(Mouse().calls, (Calls{"0", "3", "4 639 199", "7 0 319", "8 0 199", "7 300 10", "8 5 -5"}));
}

TEST_F(MouseTest, NoDriverLeavesTheFlagAndTheOthersInert) {
  Mouse().answer = 0;
  EXPECT_EQ(MouseReset(), 0);
  EXPECT_EQ(FbStatus(), 8);
  MouseRecord r{7, 7, 7};
  MouseState(r);
  EXPECT_EQ(r.x, 7);
  EXPECT_EQ(Mouse().calls, (Calls{"0"}));
}

TEST_F(MouseTest, ShutdownForgetsTheMouseUntilTheNextReset) {
  ASSERT_EQ(MouseReset(), -1);
  FbShutdown();
  EXPECT_EQ(FbStatus() & 4, 0);
  EXPECT_EQ(MouseReset(), 0) << "inert while closed";
  // Reopening does not bring the mouse flag back; the record below stays untouched until a new
  // reset.
  ASSERT_NE(FbAllocBuffer(), 0);
  MouseRecord r{1, 1, 1};
  MouseState(r);
  EXPECT_EQ(r.x, 1);
  // The single entry is the first reset: the one made while closed never reached the driver.
  EXPECT_EQ(Mouse().calls, (Calls{"0"}));
  ASSERT_EQ(MouseReset(), -1);
  MouseState(r);
  EXPECT_EQ(r.x, 101);
}

// Uses the base fixture, so the ordinary headless machine answers. An x of 500 lies beyond a
// 320-pixel row and comes back neither halved nor clipped.
TEST_F(OpenLibrary, HeadlessPointerFollowsSetPositionInDriverUnits) {
  ASSERT_EQ(MouseReset(), -1);
  MouseSetPosition(MouseRecord{500, 150, 0});
  MouseRecord r;
  MouseState(r);
  EXPECT_EQ(r.x, 500);
  EXPECT_EQ(r.y, 150);
  EXPECT_EQ(r.buttons, 0);
}

}  // namespace
