// Replays of recordings, headless: against their own record and never touching the folder's,
// from files and links, the errors that refuse one, the record's own game kept beside the
// record, and a replay written out as a GIF.
#include <fcntl.h>
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "game/best_game.h"
#include "game/gif_frames.h"
#include "game/gif_writer.h"
#include "game/run_game.h"
#include "game/share_code.h"
#include "platform/command_line/options.h"
#include "tests/game/pcx_files.h"
#include "tests/game/run_helpers.h"
#include "tests/support/game_in_process.h"
#include "tests/support/pixel_hash.h"

#include "tests/support/png_reader.h"

namespace {

using e2e::Field;
using e2e::Number;

std::string Fixture(const std::string& name) {
  return std::string(GR_SOURCE_DIR) + "/tests/fixtures/recordings/" + name;
}

struct Ran {
  int status = -1;
  std::string out, err;
  std::vector<std::string> trace;
};

std::vector<std::string> Lines(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Runs the game in-process in `dir` with these arguments (after "giftrelay -C dir").
Ran RunIn(const testpics::TempDir& dir, std::vector<std::string> args) {
  args.insert(args.begin(), {"-C", dir.path()});
  const testsupport::GameRun run = testsupport::RunGameInProcess({args, true, true});
  Ran ran;
  ran.status = run.status;
  ran.err = run.err;
  ran.out = run.out;
  if (testpics::Exists(dir / "trace.jsonl")) ran.trace = Lines(testpics::ReadText(dir / "trace.jsonl"));
  return ran;
}

class Replays : public ::testing::Test {
 protected:
  void SetUp() override { testpics::PutPictureSet(dir_.path()); }
  std::string Path(const std::string& name) const { return dir_ / name; }
  void Put(const std::string& name, const std::string& text) {
    testpics::WriteBytes(Path(name), testpics::Bytes(text));
  }
  Ran Play(std::vector<std::string> args) {
    std::filesystem::remove(Path("trace.jsonl"));
    return RunIn(dir_, std::move(args));
  }
  testpics::TempDir dir_;
};

TEST_F(Replays, AReplayIsTheRunOfItsKeysAndLeavesTheRecordFileAlone) {
  const Ran keys = Play({"--headless", "--keys", Fixture("two_games.keys"), "--trace", Path("trace.jsonl")});
  ASSERT_EQ(keys.status, platform::kExitOk) << keys.err;
  // --keys made the record file; a replay must leave it byte for byte, and its time too.
  testpics::WriteBytes(Path("enkka.dat"), {0, 0, 9});
  struct stat before {};
  ASSERT_EQ(::stat(Path("enkka.dat").c_str(), &before), 0);
  const Ran replay =
      Play({"--headless", "--replay", Fixture("two_games.keys"), "--trace", Path("trace.jsonl")});
  EXPECT_EQ(replay.status, platform::kExitOk) << replay.err;
  EXPECT_EQ(replay.err, "");
  EXPECT_EQ(replay.trace, keys.trace);
  struct stat after {};
  ASSERT_EQ(::stat(Path("enkka.dat").c_str(), &after), 0);
  EXPECT_EQ(testpics::ReadBytes(Path("enkka.dat")), (std::vector<uint8_t>{0, 0, 9}));
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
}

TEST_F(Replays, AReplayPlaysAgainstTheRecordItsRecordingStartedWith) {
  // The level-ten game delivered 48; recorded against a record of 50 it sets none, against 0 it does.
  const std::string keys = testpics::ReadText(Fixture("level_ten.keys"));
  Put("against50.keys", "# giftrelay-recording 1\n" + keys + "# record 50\n");
  testpics::WriteBytes(Path("enkka.dat"), {7, 0});
  const Ran replay = Play({"--headless", "--replay", Path("against50.keys"), "--trace", Path("trace.jsonl")});
  ASSERT_EQ(replay.status, platform::kExitOk) << replay.err;
  ASSERT_FALSE(replay.trace.empty());
  EXPECT_EQ(Number(replay.trace.front(), "record"), 50);
  EXPECT_EQ(Number(replay.trace.back(), "record"), 50);
  // A recording made before recordings said their record plays against the folder's, as then.
  const Ran old = Play({"--headless", "--replay", Fixture("level_ten.keys"), "--trace", Path("trace.jsonl")});
  ASSERT_EQ(old.status, platform::kExitOk) << old.err;
  EXPECT_EQ(Number(old.trace.front(), "record"), 7);
  EXPECT_EQ(Number(old.trace.back(), "record"), 48);
  EXPECT_EQ(testpics::ReadBytes(Path("enkka.dat")), (std::vector<uint8_t>{7, 0}));
  EXPECT_FALSE(testpics::Exists(Path("enkka.rec"))) << "a replay keeps no record game";
}

TEST_F(Replays, ARecordingSaysItsVersionStartTimeAndRecordAndReplaysToTheSameRun) {
  testpics::WriteBytes(Path("enkka.dat"), {5, 0});
  const Ran made = Play({"--headless", "--keys", Fixture("short_game.keys"), "--record", Path("run.keys"),
                         "--trace", Path("trace.jsonl")});
  ASSERT_EQ(made.status, platform::kExitOk) << made.err;
  const std::vector<std::string> recording = Lines(testpics::ReadText(Path("run.keys")));
  ASSERT_GE(recording.size(), 4u);
  EXPECT_EQ(recording[0], "# giftrelay-recording 1");
  EXPECT_EQ(recording[1], "# start-time 12:00:00.00");
  EXPECT_EQ(recording[2], "# record 5");
  testpics::WriteBytes(Path("enkka.dat"), {99, 0});
  const Ran replay = Play({"--headless", "--replay", Path("run.keys"), "--trace", Path("trace.jsonl")});
  EXPECT_EQ(replay.trace, made.trace);
}

TEST_F(Replays, ALinkPlaysTheGameOfItsRecording) {
  const Ran shared =
      Play({"--share", Fixture("level_ten.keys"), "--share-base", "https://example.org/gr/index.html"});
  ASSERT_EQ(shared.status, platform::kExitOk) << shared.err;
  const std::string link = shared.out.substr(0, shared.out.find('\n'));
  ASSERT_EQ(link.rfind("https://example.org/gr/index.html#replay=1", 0), 0u) << link;
  const Ran fragment = Play({"--share", Fixture("level_ten.keys")});
  EXPECT_EQ(fragment.out, link.substr(link.find('#')) + "\n");
  const Ran file =
      Play({"--headless", "--replay", Fixture("level_ten.keys"), "--trace", Path("trace.jsonl")});
  for (const std::string& given : {link, link.substr(link.find('#'))}) {
    const Ran linked = Play({"--headless", "--replay", given, "--trace", Path("trace.jsonl")});
    EXPECT_EQ(linked.status, platform::kExitOk) << linked.err;
    EXPECT_EQ(linked.trace, file.trace) << given;
  }
}

TEST_F(Replays, AReplayThatCannotBePlayedSaysWhyInOneLineAndWritesNothing) {
  Put("v2.keys", "# giftrelay-recording 2\n# start-time 12:00:00.00\n50 u\n");
  Put("junk.keys", "PK\x03\x04 not a recording\n");
  Put("empty.keys", "");
  std::string code;
  ASSERT_TRUE(ShareCodeOf(Play({"--share", Fixture("short_game.keys")}).out, &code));
  code.pop_back();  // the newline
  struct Case {
    std::string replay;
    int status;
    std::string error;
  } cases[] = {
      {Path("missing.keys"), 1, Path("missing.keys") + ": cannot read (No such file or directory)"},
      {dir_.path(), 1, dir_.path() + ": not a regular file"},
      {Path("v2.keys"), 2,
       Path("v2.keys") +
           ":1: a recording of version '2', which this build does not know (it plays version 1)"},
      {Path("junk.keys"), 2, Path("junk.keys") + ":1: expected 'RETRACE KEY'"},
      {Path("empty.keys"), 2, Path("empty.keys") + ": not a recording (no keys and no header)"},
      {"#replay=" + code.substr(0, code.size() / 2), 2, "the replay link is cut or damaged"},
      {"#replay=" + code.substr(0, 12) + (code[12] == 'A' ? "B" : "A") + code.substr(13), 2,
       "the replay link is cut or damaged"},
      {"#replay=" + code.substr(0, 5) + "*" + code.substr(6), 2,
       "the replay link is malformed (not base64url)"},
      {"#replay=9" + code.substr(1), 2,
       "the replay link is of version '9', which this build does not know (it plays version 1)"},
      {"#replay=", 2, "the replay link is empty"},
  };
  for (const Case& c : cases) {
    const Ran ran = Play({"--headless", "--replay", c.replay, "--trace", Path("trace.jsonl"), "--screenshot",
                          "10:" + Path("shot.png"), "--gif", Path("out.gif")});
    EXPECT_EQ(ran.status, c.status) << c.replay;
    EXPECT_EQ(ran.err, "giftrelay: " + c.error + "\n") << c.replay;
    for (const char* name : {"trace.jsonl", "shot.png", "out.gif", "enkka.dat", "enkka.rec"})
      EXPECT_FALSE(testpics::Exists(Path(name))) << c.replay << ": " << name;
  }
}

// What a run may be given is bounded before it runs, the same for a link, a recording, --share
// and --keys: one line and nothing written, never a run of days, a file read for ever or a
// pipe waited on.
TEST_F(Replays, ARunPastTheLimitsIsRefusedInOneLineBeforeItRuns) {
  Put("late.keys", "# giftrelay-recording 1\n50 u\n6055431 Esc\n");
  std::string rapid = "# giftrelay-recording 1\n";
  for (int i = 0; i < 700; ++i) rapid += "40 u\n";
  Put("rapid.keys", rapid);
  ASSERT_EQ(::mkfifo(Path("fifo.keys").c_str(), 0600), 0);
  const std::vector<std::string> noFiles = {"--trace", Path("trace.jsonl"), "--screenshot",
                                            "10:" + Path("shot.png")};
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string error;
  } cases[] = {
      {{"--headless", "--replay", "#replay=1eNpruNbO1NjAxLivYcGUpb2yADWjBqU", "--gif", Path("out.gif")},
       2,
       "the replay link runs past a day of game time (6055430 retraces)"},
      {{"--headless", "--replay", Path("late.keys")},
       2,
       Path("late.keys") + ":3: retrace 6055431 is past a day of game time (6055430 retraces)"},
      {{"--headless", "--replay", Path("rapid.keys")},
       2,
       Path("rapid.keys") + ":642: more keys than a person types by retrace 40 (at most 640)"},
      {{"--share", Path("late.keys")},
       2,
       Path("late.keys") + ":3: retrace 6055431 is past a day of game time (6055430 retraces)"},
      {{"--share", Path("rapid.keys")},
       2,
       Path("rapid.keys") + ":642: more keys than a person types by retrace 40 (at most 640)"},
      {{"--headless", "--keys", Path("late.keys")},
       1,
       Path("late.keys") + ":3: retrace 6055431 is past a day of game time (6055430 retraces)"},
      {{"--headless", "--keys", "/dev/zero"}, 1, "/dev/zero: not a regular file"},
      {{"--headless", "--keys", Path("fifo.keys")}, 1, Path("fifo.keys") + ": not a regular file"},
  };
  for (Case& c : cases) {
    if (c.args[0] != "--share") c.args.insert(c.args.end(), noFiles.begin(), noFiles.end());
    const Ran ran = Play(c.args);
    EXPECT_EQ(ran.status, c.status) << c.args[2];
    EXPECT_EQ(ran.err, "giftrelay: " + c.error + "\n") << c.args[2];
    EXPECT_EQ(ran.out, "") << c.args[2];
    for (const char* name : {"trace.jsonl", "shot.png", "out.gif", "enkka.dat"})
      EXPECT_FALSE(testpics::Exists(Path(name))) << c.args[2] << ": " << name;
  }
}

// Every retrace the command line names is within a run's day, and a screenshot the run ends
// before is refused at once.
TEST_F(Replays, RetracesOnTheCommandLineAreHeldToTheLongestRun) {
  const struct {
    std::vector<std::string> args;
    std::string error;
  } cases[] = {
      {{"--headless", "--max-retraces", "6055431"},
       "--max-retraces: expected 1 to 6055430 retraces, got '6055431'"},
      {{"--headless", "--screenshot", "6055431:x.png"},
       "--screenshot: retrace 6055431 is past the longest run, a day of game time (6055430 retraces)"},
      {{"--headless", "--screenshot", "500:x.png", "--max-retraces", "400"},
       "--screenshot: retrace 500 is past --max-retraces 400, where the run ends"},
      {{"--headless", "--max-retraces", "400", "--screenshot", "401:x.png"},
       "--screenshot: retrace 401 is past --max-retraces 400, where the run ends"},
  };
  for (const auto& c : cases) {
    const Ran ran = Play(c.args);
    EXPECT_EQ(ran.status, platform::kExitUsage) << c.args[1];
    EXPECT_EQ(ran.err, c.error) << c.args[1];
  }
  const Ran edge = Play({"--headless", "--screenshot", "400:" + Path("edge.png"), "--max-retraces", "400"});
  EXPECT_EQ(edge.status, platform::kExitRunLimit) << edge.err;
  EXPECT_TRUE(testpics::Exists(Path("edge.png")));
}

TEST_F(Replays, OptionsThatOnlyGoWithAReplayAreRefusedWithoutOne) {
  const std::vector<std::vector<std::string>> cases = {
      {"--headless", "--replay-speed", "2"},
      {"--headless", "--replay-from-start"},
      {"--headless", "--gif", "x.gif"},
      {"--headless", "--replay", "a.keys", "--keys", "b.keys"},
      {"--headless", "--replay", "a.keys", "--replay-record"},
      {"--share-base", "https://example.org/"},
      {"--headless", "--replay", "a.keys", "--replay-speed", "3"},
  };
  for (const std::vector<std::string>& args : cases) {
    const Ran ran = Play(args);
    EXPECT_EQ(ran.status, platform::kExitUsage) << args.back();
    EXPECT_NE(ran.err, "") << args.back();
  }
}

// A game that sets a new record: its whole run so far is kept as enkka.rec, which plays to it.
TEST_F(Replays, ANewRecordKeepsItsGameBesideTheRecordAndItReplaysToThatRecord) {
  testpics::WriteBytes(Path("enkka.dat"), {40, 0});
  // The level-ten game's keys up to its end and its map; then one more game, which sets none.
  std::string keys = testpics::ReadText(Fixture("level_ten.keys"));
  keys = keys.substr(0, keys.rfind("16443 l")) + "16443 u\n16800 Esc\n17000 l\n";
  Put("play.keys", keys);
  const Ran played = Play({"--headless", "--keys", Path("play.keys"), "--trace", Path("trace.jsonl")});
  ASSERT_EQ(played.status, platform::kExitOk) << played.err;
  EXPECT_EQ(testpics::ReadBytes(Path("enkka.dat")), (std::vector<uint8_t>{48, 0}));
  ASSERT_TRUE(testpics::Exists(Path("enkka.rec")));
  const std::vector<std::string> kept = Lines(testpics::ReadText(Path("enkka.rec")));
  ASSERT_GE(kept.size(), 4u);
  EXPECT_EQ(kept[0], "# giftrelay-recording 1");
  EXPECT_EQ(kept[2], "# record 40");
  // It ends after the map of the record's game, not with the game played after it.
  EXPECT_EQ(kept.back(), "16282 Quit");
  const Ran watched = Play({"--headless", "--replay-record", "--trace", Path("trace.jsonl")});
  ASSERT_EQ(watched.status, platform::kExitOk) << watched.err;
  // It plays that game, against the record before it, and ends with its map.
  EXPECT_EQ(Number(watched.trace.front(), "record"), 40);
  EXPECT_EQ(Number(watched.trace.back(), "delivered"), 48);
  EXPECT_EQ(Number(watched.trace.back(), "retrace"), 16142);
  EXPECT_EQ(testpics::ReadBytes(Path("enkka.dat")), (std::vector<uint8_t>{48, 0}));
  // A record file that says otherwise (a later record, a file put back): the game is not that record's.
  testpics::WriteBytes(Path("enkka.dat"), {60, 0});
  const Ran stale = Play({"--headless", "--replay-record", "--trace", Path("trace.jsonl")});
  EXPECT_EQ(stale.status, platform::kExitStartFailure);
  EXPECT_EQ(stale.err, "giftrelay: enkka.rec does not end in the record of enkka.dat (60): it is ignored\n");
  EXPECT_TRUE(stale.trace.empty());
}

// Two games ending at once in one folder: the record's game beside the record is written only
// by the game whose record is the one stored. Here the other game holds the record file's lock
// while this one ends its game of 48, and stores its own record and game meanwhile.
TEST_F(Replays, TheRecordsGameIsWrittenOnlyByTheGameWhoseRecordIsStored) {
  const struct {
    uint8_t otherRecord;
    bool keepsItsOwn;
  } cases[] = {{50, false}, {40, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.otherRecord);
    testpics::WriteBytes(Path("enkka.dat"), {0, 0});
    std::filesystem::remove(Path("enkka.rec"));
    const int other = ::open(Path("enkka.dat").c_str(), O_RDWR);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX), 0);
    const pid_t game = e2e::Launch(dir_, {"--headless", "--keys", Fixture("level_ten.keys")});
    // Until the game waits for the lock (the kernel lists it as blocked behind ours).
    const std::string waiter = " " + std::to_string(game) + " ";
    bool blocked = false;
    for (int i = 0; i < 1000 && !blocked; ++i) {
      const std::string locks = testpics::ReadText("/proc/locks");
      for (const std::string& line : Lines(locks))
        blocked = blocked || (line.find("->") != std::string::npos && line.find(waiter) != std::string::npos);
      if (!blocked) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(blocked) << "the game never waited for the record file";
    const uint8_t record[2] = {c.otherRecord, 0};
    ASSERT_EQ(::pwrite(other, record, 2, 0), 2);
    Put("enkka.rec", "the other game's\n");
    ::flock(other, LOCK_UN);
    ::close(other);
    int status = -1;
    ASSERT_EQ(::waitpid(game, &status, 0), game);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << testpics::ReadText(Path("stderr.txt"));
    const std::string kept = testpics::ReadText(Path("enkka.rec"));
    EXPECT_EQ(testpics::ReadBytes(Path("enkka.dat")),
              (std::vector<uint8_t>{std::max<uint8_t>(c.otherRecord, 48), 0}));
    if (c.keepsItsOwn) {
      EXPECT_EQ(kept.rfind("# giftrelay-recording 1\n", 0), 0u) << kept.substr(0, 80);
      EXPECT_EQ(Play({"--headless", "--replay-record"}).status, platform::kExitOk);
    } else {
      EXPECT_EQ(kept, "the other game's\n");
    }
  }
}

// Temporaries that killed saves left under the names of the files kept beside the record go
// with the next save; a young one (a save in another game may be writing it) and other names stay.
TEST_F(Replays, TheNextSaveRemovesWhatKilledSavesLeftBehind) {
  const std::vector<std::string> stale = {".enkka.dat.Ab12Yz", ".enkka.rec.q9W0eR"};
  const std::vector<std::string> kept = {".enkka.dat.young1", ".enkka.dat.toolong7", ".enkka.datXAb12Yz",
                                         ".other.dat.Ab12Yz", "enkka.dat.Ab12Yz"};
  for (const std::string& name : stale) {
    Put(name, "half");
    const timespec hourAgo[2] = {{std::time(nullptr) - 3600, 0}, {std::time(nullptr) - 3600, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, Path(name).c_str(), hourAgo, 0), 0);
  }
  for (const std::string& name : kept) {
    Put(name, "half");
    if (name == ".enkka.dat.young1") continue;
    const timespec hourAgo[2] = {{std::time(nullptr) - 3600, 0}, {std::time(nullptr) - 3600, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, Path(name).c_str(), hourAgo, 0), 0);
  }
  const Ran played = Play({"--headless", "--keys", Fixture("short_game.keys")});
  ASSERT_EQ(played.status, platform::kExitOk) << played.err;
  for (const std::string& name : stale) EXPECT_FALSE(testpics::Exists(Path(name))) << name;
  for (const std::string& name : kept) EXPECT_TRUE(testpics::Exists(Path(name))) << name;
}

TEST_F(Replays, NoKeptGameIsLeftHalfWritten) {
  // The kept game goes in through a new file renamed into place: nothing else is left beside it.
  testpics::WriteBytes(Path("enkka.dat"), {0, 0});
  Put("enkka.rec", "an older record's game\n");
  const Ran played = Play({"--headless", "--keys", Fixture("level_ten.keys")});
  ASSERT_EQ(played.status, platform::kExitOk) << played.err;
  EXPECT_EQ(testpics::ReadText(Path("enkka.rec")).rfind("# giftrelay-recording 1\n", 0), 0u);
  for (const auto& entry : std::filesystem::directory_iterator(dir_.path()))
    EXPECT_EQ(entry.path().filename().string().rfind(".enkka.rec", 0), std::string::npos) << entry.path();
}

// The GIF's frames, each with the retrace it starts at.
struct GifFrame {
  int64_t retrace;
  std::vector<uint8_t> rgb;
};

std::vector<GifFrame> DecodeGif(const std::string& path, int64_t* totalHundredths, std::string* comment) {
  int code = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &code);
  std::vector<GifFrame> frames;
  if (gif == nullptr || DGifSlurp(gif) != GIF_OK) {
    ADD_FAILURE() << "cannot decode " << path;
    return frames;
  }
  EXPECT_EQ(gif->SWidth, 320);
  EXPECT_EQ(gif->SHeight, 200);
  std::vector<uint8_t> canvas(320 * 200 * 3, 0);
  int64_t origin = -1, hundredths = 0;
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    for (int e = 0; e < image.ExtensionBlockCount; ++e) {
      const ExtensionBlock& block = image.ExtensionBlocks[e];
      if (block.Function == COMMENT_EXT_FUNC_CODE && origin < 0) {
        *comment = std::string(reinterpret_cast<char*>(block.Bytes), block.ByteCount);
        origin = std::stoll(comment->substr(comment->rfind(' ') + 1));
      }
    }
    GraphicsControlBlock control{};
    DGifSavedExtensionToGCB(gif, i, &control);
    const ColorMapObject* map = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
    const GifImageDesc& d = image.ImageDesc;
    for (int y = 0; y < d.Height; ++y)
      for (int x = 0; x < d.Width; ++x) {
        const int index = image.RasterBits[y * d.Width + x];
        if (index == control.TransparentColor) continue;  // shows what was there
        const GifColorType& c = map->Colors[index];
        uint8_t* p = &canvas[((d.Top + y) * 320 + d.Left + x) * 3];
        p[0] = c.Red, p[1] = c.Green, p[2] = c.Blue;
      }
    // The held frame k starts HundredthsBefore(k) in: the retrace is told by the time.
    int64_t k = 0;
    while (GifFrames::HundredthsBefore(k) < hundredths) ++k;
    EXPECT_EQ(GifFrames::HundredthsBefore(k), hundredths);
    frames.push_back({origin + 2 * k, canvas});
    EXPECT_GE(control.DelayTime, 2) << "frame " << i;
    hundredths += control.DelayTime;
  }
  *totalHundredths = hundredths;
  DGifCloseFile(gif, &code);
  return frames;
}

TEST_F(Replays, TheGifHoldsWhatTheReplayShowsAtRealSpeed) {
  // Screenshots at a retrace of each held frame over a stretch of the game, and its first retrace.
  const Ran plain =
      Play({"--headless", "--replay", Fixture("short_game.keys"), "--trace", Path("trace.jsonl")});
  ASSERT_EQ(plain.status, platform::kExitOk);
  const int64_t end = Number(plain.trace.back(), "retrace");
  // From the first game on to the run's end: all that the replay shows.
  std::vector<std::string> args = {
      "--headless", "--replay", Fixture("short_game.keys"), "--gif", Path("run.gif"), "--gif-from", "game 1"};
  std::vector<int64_t> shots;
  for (int64_t r = 400; r < 1400; r += 37) shots.push_back(r);
  // Both of two neighbouring retraces: only every second one is held, counted from the first.
  for (int64_t r : shots)
    for (int64_t at : {r, r + 1})
      args.insert(args.end(), {"--screenshot", std::to_string(at) + ":" + Path(std::to_string(at) + ".png")});
  const Ran ran = Play(args);
  ASSERT_EQ(ran.status, platform::kExitOk) << ran.err;
  int64_t hundredths = 0;
  std::string comment;
  const std::vector<GifFrame> frames = DecodeGif(Path("run.gif"), &hundredths, &comment);
  ASSERT_GT(frames.size(), 50u);
  // The first game's fade in starts the GIF; it lasts as long as the rest of the run, within 1 %.
  const int64_t origin = frames.front().retrace;
  EXPECT_EQ(comment, "giftrelay retrace " + std::to_string(origin));
  EXPECT_GT(origin, 250);
  EXPECT_LT(origin, 400);
  const double seconds = (end - origin) / 70.086;
  EXPECT_NEAR(hundredths / 100.0, seconds, seconds * 0.01);
  int compared = 0;
  for (int64_t r : shots) {
    if ((r - origin) % 2 != 0) r += 1;  // only every second retrace is held
    // The frame that shows at r: the last that starts at or before it.
    const GifFrame* at = nullptr;
    for (const GifFrame& f : frames)
      if (f.retrace <= r) at = &f;
    ASSERT_NE(at, nullptr);
    testsupport::Png png;
    ASSERT_TRUE(testsupport::ReadPng(Path(std::to_string(r) + ".png"), &png));
    EXPECT_EQ(png.rgb.size(), at->rgb.size());
    EXPECT_TRUE(std::equal(at->rgb.begin(), at->rgb.end(), png.rgb.begin(), png.rgb.end()))
        << "retrace " << r;
    ++compared;
  }
  EXPECT_GT(compared, 20);
}

}  // namespace

namespace {

// A session whose two games each set a record: the record's game is the second, and watching
// it opens there, not at the session's first game; the run before it is only computed.
TEST_F(Replays, TheRecordsGameOpensAtTheGameThatSetTheRecord) {
  const Ran played =
      Play({"--headless", "--keys", Fixture("two_records.keys"), "--trace", Path("trace.jsonl")});
  ASSERT_EQ(played.status, platform::kExitOk) << played.err;
  EXPECT_EQ(testpics::ReadBytes(Path("enkka.dat")), (std::vector<uint8_t>{8, 0}));
  // The retraces of the second game's first and the first game's last play frame.
  int64_t firstGameEnd = -1, secondGameStart = -1;
  for (const std::string& line : played.trace) {
    if (Field(line, "state") != "\"PlayFrame\"") continue;
    const int64_t retrace = Number(line, "retrace");
    if (retrace < 3334) firstGameEnd = retrace;
    if (retrace > 3334 && secondGameStart < 0) secondGameStart = retrace;
  }
  ASSERT_GT(firstGameEnd, 0);
  ASSERT_GT(secondGameStart, 0);
  // The kept recording holds both games.
  const std::string kept = testpics::ReadText(Path("enkka.rec"));
  EXPECT_NE(kept.find("\n50 u\n"), std::string::npos);
  EXPECT_NE(kept.find("\n3334 u\n"), std::string::npos);

  const Ran watched =
      Play({"--headless", "--replay-record", "--gif", Path("record.gif"), "--trace", Path("trace.jsonl")});
  ASSERT_EQ(watched.status, platform::kExitOk) << watched.err;
  int64_t hundredths = 0;
  std::string comment;
  const std::vector<GifFrame> frames = DecodeGif(Path("record.gif"), &hundredths, &comment);
  ASSERT_FALSE(frames.empty());
  // It opens with the second game's fade in, and the run is the same run as any replay of it.
  EXPECT_GT(frames.front().retrace, firstGameEnd);
  EXPECT_LT(frames.front().retrace, secondGameStart);
  EXPECT_EQ(watched.trace,
            Play({"--headless", "--replay", Path("enkka.rec"), "--trace", Path("trace.jsonl")}).trace);
  // The same recording replayed as a file: its GIF is its best game too, the second, unless
  // told to start at the first.
  ASSERT_EQ(Play({"--headless", "--replay", Path("enkka.rec"), "--gif", Path("file.gif")}).status,
            platform::kExitOk);
  EXPECT_EQ(DecodeGif(Path("file.gif"), &hundredths, &comment).front().retrace, frames.front().retrace);
  ASSERT_EQ(
      Play({"--headless", "--replay", Path("enkka.rec"), "--gif", Path("file.gif"), "--gif-from", "game 1"})
          .status,
      platform::kExitOk);
  EXPECT_LT(DecodeGif(Path("file.gif"), &hundredths, &comment).front().retrace, firstGameEnd);
}

// The best game of a run: most gifts delivered, the first of equals, as a record is set.
TEST(BestGame, IsTheFirstOfTheMostGifts) {
  auto games = [](std::vector<int> delivered) {
    std::vector<PlayedGame> out;
    for (int d : delivered) out.push_back({static_cast<int64_t>(out.size()) * 1000, -1, d, 1});
    return out;
  };
  const struct {
    std::vector<int> delivered;
    int best;
  } cases[] = {{{}, -1}, {{0}, 0}, {{3, 8}, 1}, {{8, 3}, 0}, {{5, 5}, 0}, {{0, 0, 1}, 2}, {{2, 7, 7, 1}, 1}};
  for (const auto& c : cases)
    EXPECT_EQ(BestGame(games(c.delivered)), c.best) << ::testing::PrintToString(c.delivered);
}

// By default a GIF is the run's best game, from its fade in to the close of its map, not the
// whole session; --gif-from and --gif-to choose another stretch, by retraces or by games.
TEST_F(Replays, TheGifIsTheBestGameUnlessAStretchIsChosen) {
  const Ran played =
      Play({"--headless", "--replay", Fixture("two_records.keys"), "--trace", Path("trace.jsonl")});
  ASSERT_EQ(played.status, platform::kExitOk) << played.err;
  const int64_t end = Number(played.trace.back(), "retrace");
  int64_t hundredths = 0;
  std::string comment;
  auto gif = [&](std::vector<std::string> extra) {
    std::vector<std::string> args = {"--headless", "--replay", Fixture("two_records.keys"), "--gif",
                                     Path("g.gif")};
    args.insert(args.end(), extra.begin(), extra.end());
    const Ran ran = Play(args);
    EXPECT_EQ(ran.status, platform::kExitOk) << ran.err;
    EXPECT_EQ(ran.err, "");
    const std::vector<uint8_t> bytes = testpics::ReadBytes(Path("g.gif"));
    const std::vector<GifFrame> frames = DecodeGif(Path("g.gif"), &hundredths, &comment);
    return std::make_pair(bytes, frames.empty() ? int64_t{-1} : frames.front().retrace);
  };
  const auto best = gif({});
  const auto second = gif({"--gif-from", "game 2", "--gif-to", "game 2"});
  EXPECT_EQ(best.first, second.first) << "the best game is the second, of 8 gifts";
  const int64_t bestSeconds = hundredths;
  EXPECT_GT(best.second, 3334);
  const auto first = gif({"--gif-from", "game 1", "--gif-to", "game 1"});
  EXPECT_LT(first.second, 3334);
  const auto whole = gif({"--gif-from", "game 1"});
  EXPECT_EQ(whole.second, first.second);
  EXPECT_NEAR(hundredths / 100.0, (end - whole.second) / 70.086, 0.5) << "to the run's end";
  EXPECT_LT(bestSeconds, hundredths);
  const auto stretch = gif({"--gif-from", "500", "--gif-to", "640"});
  EXPECT_EQ(stretch.second, 500) << "a stretch before the first game is shown all the same";
  EXPECT_NEAR(hundredths / 100.0, 140 / 70.086, 0.03);
  // A stretch that is not in the run is refused in one line before it runs.
  const struct {
    std::vector<std::string> args;
    std::string err;
  } refused[] = {
      {{"--gif-from", "game 3"}, "giftrelay: --gif-from: there is no game 3 in the run (it has 2)\n"},
      {{"--gif-to", "game 9"}, "giftrelay: --gif-to: there is no game 9 in the run (it has 2)\n"},
      {{"--gif-from", "700", "--gif-to", "600"},
       "giftrelay: --gif-to: retrace 600 is not after the GIF's start (700)\n"},
  };
  for (const auto& c : refused) {
    std::filesystem::remove(Path("g.gif"));
    std::vector<std::string> args = {"--headless", "--replay", Fixture("two_records.keys"), "--gif",
                                     Path("g.gif")};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Ran ran = Play(args);
    EXPECT_EQ(ran.status, platform::kExitUsage);
    EXPECT_EQ(ran.err, c.err);
    EXPECT_FALSE(testpics::Exists(Path("g.gif")));
  }
  const struct {
    std::vector<std::string> args;
    std::string err;
  } badValues[] = {
      {{"--headless", "--replay", "x.keys", "--gif", "g.gif", "--gif-from", "game 0"},
       "--gif-from: expected a retrace from 0 to 6055430 or 'game N', got 'game 0'"},
      {{"--headless", "--replay", "x.keys", "--gif", "g.gif", "--gif-to", "6055431"},
       "--gif-to: expected a retrace from 0 to 6055430 or 'game N', got '6055431'"},
      {{"--headless", "--replay", "x.keys", "--gif-from", "game 1"}, "--gif-from: only with --gif"},
  };
  for (const auto& c : badValues) {
    const Ran ran = Play(c.args);
    EXPECT_EQ(ran.status, platform::kExitUsage);
    EXPECT_EQ(ran.err, c.err);
  }
}

// A GIF that cannot be made (its folder is missing) is a file not written: one line, the replay
// runs on, and the status is 5.
TEST_F(Replays, AGifIntoAMissingFolderIsStatusFive) {
  const Ran ran = Play({"--headless", "--replay", Fixture("short_game.keys"), "--gif", Path("no/g.gif"),
                        "--trace", Path("trace.jsonl")});
  EXPECT_EQ(ran.status, kExitNotWritten);
  EXPECT_EQ(ran.err,
            "giftrelay: cannot create the GIF " + Path("no/g.gif") + " (No such file or directory)\n");
  EXPECT_FALSE(ran.trace.empty()) << "the replay ran";
}

// --replay-record before any game has set a record says so; a damaged enkka.rec is named with
// what is wrong, its bytes quoted, and nothing of the check run before it is said.
TEST_F(Replays, TheRecordsGameThatIsNotThereOrDamagedIsOneClearLine) {
  const struct {
    const char* kept;  // null: no enkka.rec
    int status;
    std::string err;
  } cases[] = {
      {nullptr, 1,
       "giftrelay: there is no record's game yet: a game that sets a record keeps it as enkka.rec in " +
           dir_.path() + "\n"},
      {"# giftrelay-recording \x1b]0;owned\a\n", 2,
       "giftrelay: enkka.rec:1: a recording of version '\\x1B]0;owned\\x07', which this build does not know "
       "(it plays version 1)\n"},
      {"\x01\x02 \x1b[31m\n", 2,
       "giftrelay: enkka.rec:1: expected a whole number of retraces, got '\\x01\\x02'\n"},
      // Its check run stops at the map waiting for a key; only the verdict is said.
      {"# giftrelay-recording 1\n# record 0\n300 u\n", 1,
       "giftrelay: enkka.rec does not end in the record of enkka.dat (40): it is ignored\n"},
  };
  testpics::WriteBytes(Path("enkka.dat"), {40, 0});
  for (const auto& c : cases) {
    std::filesystem::remove(Path("enkka.rec"));
    if (c.kept) Put("enkka.rec", c.kept);
    const Ran ran = Play({"--headless", "--replay-record"});
    EXPECT_EQ(ran.status, c.status) << ran.err;
    EXPECT_EQ(ran.err, c.err);
  }
}

}  // namespace
