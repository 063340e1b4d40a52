// Recording a run with --record: each typed key at the retrace the program took it at, after
// the start time, flushed as it comes; and a recording that cannot be written.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/headless/headless_machine.h"
#include "platform/run/key_script.h"
#include "platform/select/machines.h"
#include "tests/support/temp_folder.h"

namespace platform {
namespace {

class RecorderTest : public ::testing::Test {
 protected:
  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = folder_ / name;
    std::ofstream(path) << text;
    return path;
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  std::unique_ptr<Machine> Start(const std::string& keys, const std::string& record, std::string* error) {
    HostOptions options;
    options.keysFile = Write("keys.txt", keys);
    options.recordFile = record;
    return CreateHeadlessMachine(options, error);
  }
  const testsupport::TempFolder folder_{"gr-record-"};
};

// The program: reads a key and waits for the next, then sleeps past the next keys' retraces,
// reads them and waits for one more.
void Play(Machine& m) {
  m.PollKey();
  m.SleepOrKey(0);
  while (m.PollKey()) {}
  static_cast<HeadlessMachine&>(m).AdvanceTo(17400);
  while (m.PollKey()) {}
  m.SleepOrKey(0);
}

TEST_F(RecorderTest, KeysAreWrittenAtTheRetraceTheProgramTookThemAsTheyAreTaken) {
  const std::string record = folder_ / "run.keys";
  std::string error;
  std::unique_ptr<Machine> m =
      Start("# start-time 08:30:00.25\n0 a\n5 Left\n5 B\n# a note\n9 #\n12 Space\n30 Esc\n", record, &error);
  ASSERT_NE(m, nullptr) << error;
  // The key due at the very start is taken before the program runs, and is written too.
  EXPECT_EQ(Read(record), "# giftrelay-recording 1\n# start-time 08:30:00.25\n0 a\n");
  m->PollKey();
  m->SleepOrKey(0);
  EXPECT_EQ(m->Ticks(), 5000);
  EXPECT_EQ(Read(record), "# giftrelay-recording 1\n# start-time 08:30:00.25\n0 a\n5 Left\n5 B\n");
  m.reset();
  m = Start(
      "# giftrelay-recording 1\n# start-time 08:30:00.25\n0 a\n5 Left\n5 B\n# a note\n9 #\n12 Space\n30 "
      "Esc\n",
      record, &error);
  ASSERT_NE(m, nullptr) << error;
  Play(*m);
  // A sleep past the keys' retraces takes them where it ends, and that is where they are written.
  EXPECT_EQ(Read(record),
            "# giftrelay-recording 1\n# start-time 08:30:00.25\n0 a\n5 Left\n5 B\n17 #\n17 Space\n30 Esc\n");
  m.reset();

  // The recording replays to the same input at the same moments, and records itself alike.
  const std::string again = folder_ / "again.keys";
  std::unique_ptr<Machine> replay = Start(Read(record), again, &error);
  ASSERT_NE(replay, nullptr) << error;
  EXPECT_EQ(replay->TimeOfDay(), 30600.25);
  Play(*replay);
  EXPECT_EQ(replay->Ticks(), 30000);
  replay.reset();
  EXPECT_EQ(Read(again), Read(record));
}

TEST_F(RecorderTest, TheEndAskedForFromOutsideIsWrittenWhereTheProgramTookIt) {
  const std::string record = folder_ / "run.keys";
  std::string error;
  std::unique_ptr<Machine> m = Start("# start-time 12:00:00.00\n4 u\n6 Quit\n", record, &error);
  ASSERT_NE(m, nullptr) << error;
  static_cast<HeadlessMachine&>(*m).AdvanceTo(7500);
  m->PollKey();
  EXPECT_TRUE(m->QuitRequested());
  m.reset();
  EXPECT_EQ(Read(record), "# giftrelay-recording 1\n# start-time 12:00:00.00\n7 u\n7 Quit\n");
}

TEST_F(RecorderTest, ARecordingThatCannotBeWrittenIsOneLineAndNoMachine) {
  struct Case {
    std::string path;
    std::string error;
  } cases[] = {
      {folder_.path(), "--record " + folder_.path() + ": cannot write (Is a directory)"},
      {folder_ / "missing/run.keys",
       "--record " + folder_ / "missing/run.keys" + ": cannot write (No such file or directory)"},
      {"/dev/full", "--record /dev/full: cannot write (No space left on device)"},
  };
  for (const Case& c : cases) {
    std::string error;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(Start("5 a\n", c.path, &error), nullptr) << c.path;
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "the one line is the caller's to say";
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  }
}

TEST_F(RecorderTest, AScriptThatDoesNotLoadLeavesAnEarlierRecordingAlone) {
  const std::string record = Write("run.keys", "# start-time 10:00:00.00\n40 u\n");
  std::string error;
  EXPECT_EQ(Start("9 a\n3 b\n", record, &error), nullptr);
  EXPECT_EQ(Read(record), "# start-time 10:00:00.00\n40 u\n");
}

}  // namespace
}  // namespace platform
