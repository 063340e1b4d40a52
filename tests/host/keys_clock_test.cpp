// Keys, the clock and waiting as the host takes them from the machine.
#include <gtest/gtest.h>

#include <climits>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

#include "host/keys_clock.h"
#include "platform/machine/platform.h"

namespace {

// A backend that only queues keys, shows a set time of day and records the waits asked of it
// (in seconds, 0 for a wait without limit, which it ends as an outside request would).
class FakeBackend : public platform::Backend {
 public:
  std::deque<std::string> keys;
  double timeOfDay = 0;
  std::vector<double> sleeps;

  void Present(const uint8_t*, const uint8_t*, bool, const platform::FrameChanges&) override {}
  int64_t Now() override { return now_; }
  double TimeOfDay(int64_t) override { return timeOfDay; }
  void SleepUntil(int64_t ticks, bool) override {
    if (ticks == INT64_MAX) {
      sleeps.push_back(0);
      interrupted_ = true;
      return;
    }
    sleeps.push_back(static_cast<double>(ticks - now_) / platform::kTicksPerSecond);
    now_ = ticks;
  }
  std::optional<platform::InputEvent> NextEvent() override {
    if (keys.empty()) return std::nullopt;
    platform::InputEvent typed = platform::InputEvent::Of(platform::InputEvent::Kind::kTyped);
    typed.typed = keys.front();
    keys.pop_front();
    return typed;
  }
  bool QuitRequested() override { return std::exchange(interrupted_, false); }
  void MovePointer(int16_t, int16_t) override {}

 private:
  int64_t now_ = 0;
  bool interrupted_ = false;
};

class KeysAndClock : public ::testing::Test {
 protected:
  void SetUp() override {
    auto owned = std::make_unique<FakeBackend>();
    machine_ = owned.get();
    platform::SetCurrent(std::make_unique<platform::Machine>(platform::HostOptions{}, std::move(owned)));
  }
  void TearDown() override { platform::ClearCurrent(); }
  FakeBackend* machine_ = nullptr;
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
  // A fresh machine's display is shown at the first retrace, which ends the first sleep's
  // first part; from then on each sleep is one wait as long as asked.
  platform::Current().WaitRetraceStart();
  machine_->sleeps.clear();
  for (int32_t n : {5, 1, 0, -3}) host::SleepOrKey(n);
  EXPECT_EQ(machine_->sleeps, (std::vector<double>{5.0, 1.0, 0.0, 0.0}));
}

}  // namespace
