// Every input passes one place in the PC model, where an observer sees it with its retrace:
// what a recording of a run is made from.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/headless/headless_machine.h"

namespace platform {
namespace {

ScriptedKey Key(int64_t retrace, const std::string& name) {
  ScriptedKey key;
  EXPECT_TRUE(KeyFromName(name, &key)) << name;
  key.retrace = retrace;
  return key;
}

// One seen input as text: "RETRACE typed 'x'", "RETRACE scan 1E", "RETRACE end".
std::string Describe(int64_t retrace, const InputEvent& e) {
  char scan[8];
  std::snprintf(scan, sizeof scan, "%02X", e.scanByte);
  switch (e.kind) {
    case InputEvent::Kind::kTyped:
      return std::to_string(retrace) + " typed " + (e.typed[0] ? e.typed : "0+" + std::to_string(e.typed[1]));
    case InputEvent::Kind::kScanCode: return std::to_string(retrace) + " scan " + scan;
    case InputEvent::Kind::kInputEnd: return std::to_string(retrace) + " end";
    default: return std::to_string(retrace) + " other";
  }
}

TEST(InputObserver, SeesEveryScriptedKeyAtItsRetraceInTheOrderTheProgramGetsIt) {
  HeadlessMachine m(HostOptions{}, {Key(2, "a"), Key(4, "Left")});
  std::vector<std::string> seen;
  m.SetInputObserver([&seen](int64_t retrace, const InputEvent& e) { seen.push_back(Describe(retrace, e)); });
  for (int i = 0; i < 6; ++i) m.WaitRetraceStart();
  EXPECT_EQ(seen, (std::vector<std::string>{"2 typed a", "2 scan 1E", "2 scan 9E", "4 typed 0+75",
                                            "4 scan E0", "4 scan 4B", "4 scan E0", "4 scan CB", "4 end"}));
  // What was seen is what the program reads.
  EXPECT_EQ(m.PollKey(), "a");
  EXPECT_EQ(m.PollKey(), std::string("\0K", 2));
}

TEST(InputObserver, AKeyQueuedByHandIsSeenToo) {
  HeadlessMachine m(HostOptions{});
  std::vector<std::string> seen;
  m.SetInputObserver([&seen](int64_t retrace, const InputEvent& e) { seen.push_back(Describe(retrace, e)); });
  m.QueueKey(Key(0, "x"));
  EXPECT_EQ(seen, (std::vector<std::string>{"0 typed x", "0 scan 2D", "0 scan AD"}));
}

}  // namespace
}  // namespace platform
