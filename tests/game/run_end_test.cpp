// How a headless run of the built game ends by itself: a spent key script at the menu, a
// screenshot never reached, and a signal that a recording keeps.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "game/run_game.h"
#include "platform/command_line/options.h"
#include "tests/game/pcx_files.h"
#include "tests/game/run_helpers.h"
#include "tests/support/run_program.h"

namespace {

using e2e::Field;
using e2e::Number;

struct Ended {
  int status = -1;  // -1: still running after the time given (it was then killed)
  std::string err;
  std::vector<std::string> trace;
};

std::vector<std::string> Lines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class RunEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(e2e::ProgramPath())) GTEST_SKIP() << "giftrelay is not built";
    testpics::PutPictureSet(dir_.path());
  }

  pid_t Launch(std::vector<std::string> args) { return e2e::Launch(dir_, std::move(args)); }

  Ended Wait(pid_t pid, int seconds) {
    Ended r;
    int wstatus = 0;
    const auto give = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (::waitpid(pid, &wstatus, WNOHANG) != pid) {
      if (std::chrono::steady_clock::now() > give) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &wstatus, 0);
        wstatus = -1;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (wstatus != -1) r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    r.err = testpics::ReadText(dir_ / "stderr.txt");
    r.trace = Lines(dir_ / "trace.jsonl");
    return r;
  }

  // A run that ends by itself ends at once: the headless clock runs as fast as it can.
  Ended Run(const std::string& keys, std::vector<std::string> args) {
    testpics::WriteBytes(dir_ / "keys.txt", testpics::Bytes(keys));
    args.insert(args.begin(), {"--headless", "--keys", "keys.txt", "--trace", "trace.jsonl"});
    return Wait(Launch(args), 30);
  }

  testpics::TempDir dir_;
};

// Left at the menu with no keys to come, the game would only run its demos again: the run ends
// there, wherever the script stopped, once every screenshot is taken. A game or a demo the
// script leaves under way is played out first; a map waiting for a key ends it as before.
TEST_F(RunEnd, ARunWhoseScriptIsSpentEndsAtTheMenuWithStatusThree) {
  const std::string atMenu = "the game is at the menu and the key script has no more keys\n";
  const struct {
    const char* name;
    std::string keys;
    std::vector<std::string> args;
    const char* lastState;  // of the trace's last line; "" when the first menu frame ends it
    long long notBefore;    // the retrace of that line is at least this
    std::string reason;     // the one line's end
  } cases[] = {
      {"no keys", "", {}, "", 0, atMenu},
      {"keys end in the menu", "400 x\n", {}, "MenuFrame", 400, atMenu},
      // The idle demo runs when the shot is due; its five minutes end, and so does the run.
      {"a screenshot still due",
       "",
       {"--screenshot", "3000:late.png"},
       "PlayFrame",
       3000 + 21026 - 2200,
       atMenu},
      {"a demo under way", "300 d\n", {}, "PlayFrame", 300 + 21026, atMenu},
      {"a game's map waits",
       "300 u\n",
       {},
       "PlayFrame",
       300,
       "waiting for a key and the key script has no more keys\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(dir_ / "trace.jsonl");
    const Ended r = Run(c.keys, c.args);
    ASSERT_EQ(r.status, platform::kExitRunLimit) << r.err;
    EXPECT_EQ(r.trace.empty(), *c.lastState == 0);
    if (!r.trace.empty()) {
      const std::string& last = r.trace.back();
      EXPECT_EQ(Field(last, "state"), "\"" + std::string(c.lastState) + "\"");
      EXPECT_GE(Number(last, "retrace"), c.notBefore);
    }
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(r.err.rfind("giftrelay: stopped at retrace ", 0), 0u) << r.err;
    EXPECT_TRUE(r.err.size() > c.reason.size() && r.err.substr(r.err.size() - c.reason.size()) == c.reason)
        << r.err;
  }
  EXPECT_TRUE(testpics::Exists(dir_ / "late.png"));
}

// A game's map waiting for a key the script never sends: with --max-retraces the run goes on
// to that limit, and without it to the screenshots still to come, each showing the map, as the
// menu goes on for them; only then does it stop there.
TEST_F(RunEnd, AMapWaitingForAKeyGoesOnToTheLimitAndTheScreenshotsDue) {
  const Ended first = Run("300 u\n", {"--screenshot", "1657:at_map.png"});
  ASSERT_EQ(first.status, platform::kExitRunLimit) << first.err;
  ASSERT_EQ(first.err,
            "giftrelay: stopped at retrace 1657: waiting for a key and the key script has no more keys\n");
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"--max-retraces", "3000", "--screenshot", "2500:map.png"},
       "giftrelay: stopped at retrace 3000 (--max-retraces)\n"},
      {{"--screenshot", "2500:map.png"},
       "giftrelay: stopped at retrace 2500: waiting for a key and the key script has no more keys\n"},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(dir_ / "map.png");
    const Ended r = Run("300 u\n", c.args);
    EXPECT_EQ(r.status, platform::kExitRunLimit) << r.err;
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.trace, first.trace) << "the run goes on without a frame more";
    ASSERT_TRUE(testpics::Exists(dir_ / "map.png"));
    EXPECT_EQ(testpics::ReadBytes(dir_ / "map.png"), testpics::ReadBytes(dir_ / "at_map.png"));
  }
}

// A run ending at the menu ends there on every later run of its script: the same trace.
TEST_F(RunEnd, TheEndAtTheMenuIsTheSameOnEveryRun) {
  const Ended first = Run("200 u\n500 Esc\n700 x\n", {});
  const Ended second = Run("200 u\n500 Esc\n700 x\n", {});
  ASSERT_EQ(first.status, platform::kExitRunLimit) << first.err;
  EXPECT_EQ(first.err, second.err);
  EXPECT_EQ(first.trace, second.trace);
  // The key that closes the map (700 x) is read by the menu's first frame; the next one ends the run.
  EXPECT_EQ(Field(first.trace.back(), "state"), "\"MenuFrame\"");
  EXPECT_EQ(Field(first.trace.back(), "key"), "\"X\"");
}

// --max-retraces still sets the end: the menu runs on to that limit.
TEST_F(RunEnd, WithMaxRetracesTheRunGoesToTheLimit) {
  const Ended r = Run("", {"--max-retraces", "3000"});
  EXPECT_EQ(r.status, platform::kExitRunLimit);
  EXPECT_EQ(r.err, "giftrelay: stopped at retrace 3000 (--max-retraces)\n");
  ASSERT_FALSE(r.trace.empty());
  EXPECT_EQ(Number(r.trace.back(), "retrace"), 2999);  // the frame under way at the limit writes none
}

// A screenshot of a moment after the run's end is no picture: one line says so and the status
// is the one of a screenshot that could not be written.
TEST_F(RunEnd, AScreenshotTheRunNeverReachedIsOneLineAndStatusFive) {
  const Ended r = Run("100 Esc\n", {"--screenshot", "200:early.png", "--screenshot", "90000:never.png"});
  EXPECT_EQ(r.status, kExitNotWritten);
  ASSERT_FALSE(r.trace.empty());
  const std::string end = std::to_string(Number(r.trace.back(), "retrace"));
  EXPECT_EQ(r.err, "giftrelay: screenshot never.png: not written: the run ended at retrace " + end +
                       ", before retrace 90000\n");
  EXPECT_TRUE(testpics::Exists(dir_ / "early.png"));
  EXPECT_FALSE(testpics::Exists(dir_ / "never.png"));
}

// --record on a disk that fills during the run (a file size limit of a few blocks): the file
// keeps whole lines only and plays as a recording, one line with the program's name says which
// file stopped, and the status says it was not written whole.
TEST_F(RunEnd, ARecordingOnAFullDiskKeepsWholeLinesAndTheStatusSaysSo) {
  testpics::WriteBytes(dir_ / "enkka.dat", {0xFF, 0x7F});  // no new record: nothing else grows
  const std::string keys = std::string(GR_SOURCE_DIR) + "/tests/fixtures/recordings/level_ten.keys";
  testsupport::ProgramCall call(
      "/bin/sh", {"-c", "trap '' XFSZ; ulimit -f 2; exec \"$0\" \"$@\"", e2e::ProgramPath(), "--headless",
                  "--keys", keys, "--record", "run.keys"});
  call.folder = dir_.path();
  call.output = "/dev/null";
  const testsupport::ProgramResult run = testsupport::RunProgram(call);
  EXPECT_EQ(run.status, kExitNotWritten) << run.err;
  EXPECT_EQ(run.err,
            "giftrelay: --record run.keys: cannot write (File too large); the recording stops here\n");
  const std::string text = testpics::ReadText(dir_ / "run.keys");
  ASSERT_GT(text.size(), 900u);
  EXPECT_LE(text.size(), 1024u);
  EXPECT_EQ(text.back(), '\n') << "a cut last line";
  const Ended replay = Wait(Launch({"--headless", "--replay", "run.keys"}), 30);
  EXPECT_EQ(replay.err.find("run.keys"), std::string::npos) << replay.err;
  EXPECT_NE(replay.status, platform::kExitUsage);
}

// SIGTERM, SIGINT or SIGHUP during a recorded headless run is recorded as Quit where the game
// took it, so the recording replays to the same end; so are a logout's SIGHUP and SIGTERM
// together, one request, which the second does not cut short.
TEST_F(RunEnd, ASignalEndsARecordingWithQuitAndItsReplayEndsThere) {
  struct Signals {
    const char* name;
    std::vector<int> sent;
  };
  for (const Signals& signals : std::vector<Signals>{{"SIGTERM", {SIGTERM}},
                                                     {"SIGINT", {SIGINT}},
                                                     {"SIGHUP", {SIGHUP}},
                                                     {"SIGHUP and SIGTERM", {SIGHUP, SIGTERM}}}) {
    SCOPED_TRACE(signals.name);
    // A key far ahead keeps the menu and its demos running until the signal comes.
    testpics::WriteBytes(dir_ / "keys.txt", testpics::Bytes("300 u\n700 Esc\n800 x\n6000000 Esc\n"));
    std::filesystem::remove(dir_ / "trace.jsonl");
    std::filesystem::remove(dir_ / "enkka.dat");
    const pid_t pid =
        Launch({"--headless", "--keys", "keys.txt", "--record", "run.keys", "--trace", "trace.jsonl"});
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    for (int sig : signals.sent) ::kill(pid, sig);
    const Ended run = Wait(pid, 10);
    ASSERT_EQ(run.status, platform::kExitOk) << run.err;
    const std::vector<std::string> recording = Lines(dir_ / "run.keys");
    ASSERT_GE(recording.size(), 5u);
    const std::string& last = recording.back();
    ASSERT_TRUE(last.size() > 5 && last.substr(last.size() - 5) == " Quit") << last;
    const long long quitAt = std::stoll(last);
    EXPECT_GE(quitAt, 800);
    ASSERT_FALSE(run.trace.empty());
    EXPECT_LE(Number(run.trace.back(), "retrace") - quitAt, 70);  // the fade out after it

    std::filesystem::copy_file(dir_ / "run.keys", dir_ / "replay.keys",
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::remove(dir_ / "trace.jsonl");
    std::filesystem::remove(dir_ / "enkka.dat");
    const Ended replay = Wait(Launch({"--headless", "--keys", "replay.keys", "--trace", "trace.jsonl"}), 30);
    EXPECT_EQ(replay.status, platform::kExitOk) << replay.err;
    // Up to the retrace the signal was noticed at, the replay is the run; it ends there too,
    // though not always in the same step of that frame (only a closed window is that exact).
    std::vector<std::string> before, replayedBefore;
    for (const std::string& line : run.trace)
      if (Number(line, "retrace") < quitAt) before.push_back(line);
    for (const std::string& line : replay.trace)
      if (Number(line, "retrace") < quitAt) replayedBefore.push_back(line);
    EXPECT_EQ(replayedBefore.size(), before.size());
    EXPECT_TRUE(replayedBefore == before) << "the replay differs before retrace " << quitAt;
    ASSERT_FALSE(replay.trace.empty());
    EXPECT_LE(Number(replay.trace.back(), "retrace") - quitAt, 70);
  }
}

}  // namespace
