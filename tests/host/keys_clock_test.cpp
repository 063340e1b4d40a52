// Keys, the clock and waiting as the host takes them from the machine.
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <vector>

#include "host/host.h"
#include "platform/platform.h"

namespace {

// A machine that only queues keys, shows a set time of day and records the waits asked of it.
class FakeMachine : public platform::Machine {
 public:
  std::deque<std::string> keys;
  double timeOfDay = 0;
  std::vector<double> sleeps;

  void SetMode(uint16_t) override {}
  uint16_t Mode() const override { return 3; }
  void WriteFrame(const uint8_t*) override {}
  void WriteColours(const uint8_t*) override {}
  void ReadColours(uint8_t*) override {}
  bool InRetrace() override { return false; }
  void WaitRetraceStart() override {}
  int64_t Ticks() override { return 0; }
  double TimeOfDay() override { return timeOfDay; }
  void SleepOrKey(double seconds) override { sleeps.push_back(seconds); }
  std::optional<std::string> PollKey() override {
    if (keys.empty()) return std::nullopt;
    std::string k = keys.front();
    keys.pop_front();
    return k;
  }
  uint32_t KeyboardVector() override { return platform::kBiosKeyboardVector; }
  void SetKeyboardVector(uint32_t) override {}
  int16_t MouseReset() override { return 0; }
  platform::MouseReading MouseState() override { return {}; }
  void MouseSetPosition(int16_t, int16_t) override {}
  void MouseSetHorizontalRange(int16_t, int16_t) override {}
  void MouseSetVerticalRange(int16_t, int16_t) override {}
  bool QuitRequested() override { return false; }
};

class KeysAndClock : public ::testing::Test {
 protected:
  void SetUp() override {
    auto owned = std::make_unique<FakeMachine>();
    machine_ = owned.get();
    platform::SetCurrent(std::move(owned));
  }
  void TearDown() override { platform::ClearCurrent(); }
  FakeMachine* machine_ = nullptr;
};

TEST_F(KeysAndClock, PollKeyTakesKeysInOrderThenGivesEmpty) {
  machine_->keys = {"a", std::string("\0K", 2), "\x1b"};
  EXPECT_EQ(host::PollKey(), "a");
  EXPECT_EQ(host::PollKey(), std::string("\0K", 2));
  EXPECT_EQ(host::PollKey(), "\x1b");
  EXPECT_EQ(host::PollKey(), "");
}

TEST(UpperCase, ChangesOnlyTheAsciiSmallLetters) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"", ""},
      {"u", "U"},
      {"azAZ", "AZAZ"},
      {"`{@[", "`{@["},  // the neighbours of the letter ranges
      {std::string("\0K", 2), std::string("\0K", 2)},
      {std::string("\0k", 2), std::string("\0K", 2)},
      {"\xe4\xf6", "\xe4\xf6"},  // bytes above 127 stay as they are
  };
  for (const auto& c : cases) EXPECT_EQ(host::UpperCase(c.in), c.out) << c.in;
}

TEST_F(KeysAndClock, SecondsTimerIsTheMachinesTimeOfDayAsASingle) {
  for (double t : {0.0, 12 * 3600.0, 43200.37, 86399.99}) {
    machine_->timeOfDay = t;
    EXPECT_EQ(host::SecondsTimer(), static_cast<float>(t)) << t;
  }
}

TEST_F(KeysAndClock, SleepOrKeyWaitsForAKeyOnlyWhenNotPositive) {
  for (int32_t n : {5, 1, 0, -3}) host::SleepOrKey(n);
  EXPECT_EQ(machine_->sleeps, (std::vector<double>{5.0, 1.0, 0.0, 0.0}));
}

}  // namespace
