// Key scripts: key names, the line format and its errors, and loading a script from a file.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>

#include "platform/headless/headless_machine.h"
#include "platform/run/key_script.h"
#include "platform/run/replay_limits.h"
#include "platform/select/machines.h"
#include "tests/support/temp_folder.h"

namespace platform {
namespace {

// Builds the string an extended key types: a zero byte, then the scan code. The zero comes from
// the count-and-character constructor, because a plain "\0" literal would be taken as an empty
// string. Ext(75) is thus the two bytes "\0K", which PollKey gives for Left.
std::string Ext(int scan) { return std::string(1, '\0') + static_cast<char>(scan); }

// Typed text and scan code are checked apart because neither gives the other: "a" and "A" type
// different text but share scan code 0x1E. F1 types a zero-led string as Up does, yet only Up is
// extended. Case counts for a single letter, while "esc" names the same key as "Esc".
TEST(KeyScript, KeyNamesGiveTypedStringsAndScanCodes) {
  struct Case {
    const char* name;
    std::string typed;
    uint8_t scan;
    // Tells the keys whose scan code goes out behind an E0 byte, as Left does in the input
    // observer's test: E0 4B when pressed, E0 CB when released.
    bool extended;
  } cases[] = {
      {"a", "a", 0x1E, false},        {"A", "A", 0x1E, false},          {"z", "z", 0x2C, false},
      {"1", "1", 0x02, false},        {"0", "0", 0x0B, false},          {"#", "#", 0x04, false},
      {"?", "?", 0x35, false},        {"~", "~", 0x29, false},          {"\\", "\\", 0x2B, false},
      {"Esc", "\x1b", 0x01, false},   {"Enter", "\r", 0x1C, false},     {"Space", " ", 0x39, false},
      {"Tab", "\t", 0x0F, false},     {"Backspace", "\b", 0x0E, false}, {"esc", "\x1b", 0x01, false},
      {"Up", Ext(72), 0x48, true},    {"Down", Ext(80), 0x50, true},    {"Left", Ext(75), 0x4B, true},
      {"Right", Ext(77), 0x4D, true}, {"Home", Ext(71), 0x47, true},    {"End", Ext(79), 0x4F, true},
      {"PgUp", Ext(73), 0x49, true},  {"PgDn", Ext(81), 0x51, true},    {"Ins", Ext(82), 0x52, true},
      {"Del", Ext(83), 0x53, true},   {"F1", Ext(59), 0x3B, false},     {"F10", Ext(68), 0x44, false},
  };
  for (const Case& c : cases) {
    ScriptedKey key;
    ASSERT_TRUE(KeyFromName(c.name, &key)) << c.name;
    EXPECT_EQ(key.typed, c.typed) << c.name;
    EXPECT_EQ(key.scanCode, c.scan) << c.name;
    EXPECT_EQ(key.extended, c.extended) << c.name;
  }
  // Names just outside what is known: nothing at all, a bare blank (its name is Space), control
  // bytes at both ends of the printable range, F0 and F11 around F1 to F10, a longer spelling of
  // Esc, two letters, and one letter that takes two bytes.
  for (const char* bad : {"", " ", "\x01", "\x7f", "F0", "F11", "Escape", "ab", "\xc3\xa9"}) {
    ScriptedKey key;
    EXPECT_FALSE(KeyFromName(bad, &key)) << "'" << bad << "'";
  }
}

TEST(KeyScript, ParsesEventsCommentsAndBlankLines) {
  // Six lines in one text: a comment, an empty line, a plain event, an event with a tab, a
  // trailing comment and a CR LF ending, a second event at the same retrace 70, and a last line
  // without a newline. Equal retraces are allowed; only going back is an error.
  KeyScript s = ParseKeyScript("# start\n\n0 u\n  70\tLeft   # after the key\r\n70 #\n140 Enter", "keys.txt");
  ASSERT_EQ(s.error, "");
  ASSERT_EQ(s.keys.size(), 4u);
  EXPECT_EQ(s.keys[0].retrace, 0);
  EXPECT_EQ(s.keys[0].typed, "u");
  EXPECT_EQ(s.keys[0].line, 3);
  EXPECT_EQ(s.keys[1].retrace, 70);
  EXPECT_EQ(s.keys[1].typed, Ext(75));
  EXPECT_EQ(s.keys[2].typed, "#");  // '#' in the key's place is the key
  EXPECT_EQ(s.keys[3].retrace, 140);
  EXPECT_EQ(s.keys[3].typed, "\r");
  EXPECT_EQ(s.keys[3].line, 6);
}

// A quit is kept among the keys in script order, marked by its flag, so it needs a retrace like
// any key. The second half plays the parsed script on a machine to see the flag become a request
// to quit.
TEST(KeyScript, QuitAsksForTheEndOfTheRunAtItsRetrace) {
  KeyScript s = ParseKeyScript("5 a\n9 Quit\n9 quit\n", "keys.txt");
  ASSERT_EQ(s.error, "");
  ASSERT_EQ(s.keys.size(), 3u);
  EXPECT_FALSE(s.keys[0].quit);
  EXPECT_TRUE(s.keys[1].quit);
  EXPECT_TRUE(s.keys[2].quit);
  HeadlessMachine m(HostOptions{}, s.keys);
  // With 0 the wait runs on to the next scripted input, here "a" at retrace 5. The quit at retrace
  // 9 must not show yet, which is why QuitRequested is asked between the two waits.
  m.SleepOrKey(0);
  EXPECT_EQ(m.PollKey(), "a");
  EXPECT_FALSE(m.QuitRequested());
  m.SleepOrKey(0);
  // A retrace is 1000 ticks, so an event at retrace 9 is reached at tick 9000 exactly.
  EXPECT_EQ(m.Ticks(), 9000);
  EXPECT_TRUE(m.QuitRequested());
  EXPECT_EQ(m.PollKey(), std::nullopt) << "a quit is no typed key";
}

TEST(KeyScript, BadLinesAreNamedByFileAndLine) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"10 a\n20 b\nFoo\n", "keys.txt:3: expected 'RETRACE KEY'"},
      {"10\n", "keys.txt:1: expected 'RETRACE KEY'"},
      {"10 a b\n", "keys.txt:1: expected 'RETRACE KEY'"},
      {"10 Foo\n", "keys.txt:1: unknown key 'Foo'"},
      {"x a\n", "keys.txt:1: expected a whole number of retraces, got 'x'"},
      {"-1 a\n", "keys.txt:1: expected a whole number of retraces, got '-1'"},
      {"1.5 a\n", "keys.txt:1: expected a whole number of retraces, got '1.5'"},
      {"99999999999999999999 a\n",
       "keys.txt:1: expected a whole number of retraces, got '99999999999999999999'"},
      {"50 a\n# fine\n20 b\n", "keys.txt:3: retrace goes back from 50 to 20"},
  };
  for (const Case& c : cases) {
    KeyScript s = ParseKeyScript(c.text, "keys.txt");
    EXPECT_EQ(s.error, c.error) << c.text;
    // One bad line drops the whole script, the good keys before it included: "10 a" and "20 b" are
    // gone once "Foo" fails. A caller can't play half a script by mistake.
    EXPECT_TRUE(s.keys.empty()) << c.text;
  }
}

TEST(KeyScript, AStartTimeLineGivesTheTimeTheRunStartedAt) {
  struct Case {
    const char* text;
    // Empty means no start-time line was given, which differs from 0.0, a run started at midnight.
    // The value is in seconds: 12:34:56.78 is 43200 + 2040 + 56.78 = 45296.78.
    std::optional<double> startTime;
    size_t keys;
  } cases[] = {
      {"# start-time 12:34:56.78\n10 a\n", 45296.78, 1},
      {"  #  start-time\t7:05:09  \r\n", 25509.0, 0},
      {"10 a\n# start-time 00:00:00.00\n20 b\n", 0.0, 2},
      // Other comments stay comments, whatever they hold.
      {"# start\n#start-time 12:00:00\n# start-times 12:00:00\n10 a # start-time 13:00:00\n", std::nullopt,
       1},
      {"# a note: start-time 12:00:00\n", std::nullopt, 0},
  };
  // The line may stand anywhere, even after a key, and takes blanks and tabs around its parts. It
  // needs a blank after the '#', the exact word start-time directly after that, and a line of its
  // own; otherwise it is a comment and is skipped without an error.
  for (const Case& c : cases) {
    KeyScript s = ParseKeyScript(c.text, "keys.txt");
    ASSERT_EQ(s.error, "") << c.text;
    EXPECT_EQ(s.startTime, c.startTime) << c.text;
    EXPECT_EQ(s.keys.size(), c.keys) << c.text;
  }
  struct Bad {
    const char* text;
    const char* error;
  } bad[] = {
      {"# start-time\n",
       "keys.txt:1: start-time: expected HH:MM:SS or HH:MM:SS.hh from 00:00:00 to 23:59:59.99, got ''"},
      {"10 a\n# start-time 24:00:00\n", "keys.txt:2: start-time: expected HH:MM:SS"},
      {"# start-time 12:00:00 later\n", "keys.txt:1: start-time: expected HH:MM:SS"},
      {"# start-time 12:00:00\n# start-time 13:00:00\n", "keys.txt:2: start-time given a second time"},
  };
  for (const Bad& b : bad) {
    KeyScript s = ParseKeyScript(b.text, "keys.txt");
    // rfind with position 0 finds the text only at the very start, so this is a prefix test. It
    // lets some rows leave out the tail of a long message.
    EXPECT_EQ(s.error.rfind(b.error, 0), 0u) << b.text << ": got '" << s.error << "'";
    // In the last row the first start-time line was good by itself. The error on the second one
    // still clears it, as it clears the keys.
    EXPECT_FALSE(s.startTime) << b.text;
    EXPECT_TRUE(s.keys.empty()) << b.text;
  }
}

TEST(KeyScript, StartTimeLinesReadBackExactly) {
  // The values are compared as exact doubles, not nearly equal ones, so hundredths must survive
  // being written and read. The list holds both ends of the day, 0.0 and 86399.99.
  for (double seconds : {0.0, 0.01, 25509.0, 45296.78, 86399.99}) {
    const std::string line = StartTimeLine(seconds);
    KeyScript s = ParseKeyScript(line + "\n", "keys.txt");
    ASSERT_EQ(s.error, "") << line;
    EXPECT_EQ(s.startTime, seconds) << line;
  }
  // The writer pads the hour and writes the hundredths even when they are zero, although the
  // parser also takes the shorter 7:05:09.
  EXPECT_EQ(StartTimeLine(25509.0), "# start-time 07:05:09.00");
  EXPECT_EQ(StartTimeLine(86399.99), "# start-time 23:59:59.99");
}

TEST(KeyScript, EveryTypedKeyHasANameThatTypesIt) {
  std::vector<std::string> typed;
  // The 95 printable characters from the blank (32) to '~' (126). 127 is left out because it has
  // no name.
  for (int c = 32; c < 127; ++c) typed.push_back(std::string(1, static_cast<char>(c)));
  for (const char* name : {"Esc", "Enter", "Tab", "Backspace", "Up", "Down", "Left", "Right", "Home", "End",
                           "PgUp", "PgDn", "Ins", "Del", "F1", "F5", "F10"}) {
    ScriptedKey key;
    ASSERT_TRUE(KeyFromName(name, &key)) << name;
    typed.push_back(key.typed);
  }
  // Goes from typed text to name and back, and compares the typed text, since that is what a
  // replay must reproduce. The script line adds a check that the name survives splitting: "5 #"
  // must give the key '#', not a comment.
  for (const std::string& t : typed) {
    std::string name;
    ASSERT_TRUE(NameOfTyped(t, &name)) << "'" << t << "'";
    ScriptedKey key;
    ASSERT_TRUE(KeyFromName(name, &key)) << name;
    EXPECT_EQ(key.typed, t) << name;
    // A script line of the name reads back as that key.
    KeyScript s = ParseKeyScript("5 " + name + "\n", "keys.txt");
    ASSERT_EQ(s.keys.size(), 1u) << name << ": " << s.error;
    EXPECT_EQ(s.keys[0].typed, t) << name;
  }
  // The blank needs a spelled name because blanks separate the parts of a script line; " " itself
  // is refused as a name.
  EXPECT_EQ(
      [] {
        std::string n;
        NameOfTyped(" ", &n);
        return n;
      }(),
      "Space");
  // Text that no single named key types: nothing, two characters, a control byte without a name,
  // and two zero-led strings whose second byte belongs to no named key. The failure message prints
  // the length, as some of these bytes can't be shown.
  for (const std::string& none :
       {std::string(), std::string("ab"), std::string("\x01"), Ext(0x30), Ext(0x85)}) {
    std::string name;
    EXPECT_FALSE(NameOfTyped(none, &name)) << none.size();
  }
}

class KeyScriptFileTest : public ::testing::Test {
 protected:
  // Writes text to a file in the test's folder and returns its path. The stream is a temporary, so
  // it is flushed and closed at the end of its statement, before a test loads the file. Writing
  // the same name again replaces the content.
  std::string Write(const std::string& name, const std::string& text) {
    std::string path = folder_ / name;
    std::ofstream(path) << text;
    return path;
  }
  const testsupport::TempFolder folder_{"gr-keys-"};
};

// The system's own reason is passed on for a missing file, while a folder is refused by its kind.
// An empty file is no error: it is a script without keys.
TEST_F(KeyScriptFileTest, LoadReportsUnreadableFiles) {
  KeyScript missing = LoadKeyScript(folder_.path() + "/missing.txt");
  EXPECT_EQ(missing.error, folder_.path() + "/missing.txt: cannot read (No such file or directory)");
  KeyScript directory = LoadKeyScript(folder_.path());
  EXPECT_EQ(directory.error, folder_.path() + ": not a regular file");
  KeyScript empty = LoadKeyScript(Write("empty.txt", ""));
  EXPECT_EQ(empty.error, "");
  EXPECT_TRUE(empty.keys.empty());
}

// A script is read only from a regular file, and never more of it than a recording may hold:
// a device that never ends or a pipe without a writer is refused at once, not read or waited on.
TEST_F(KeyScriptFileTest, LoadTakesOnlyARegularFileUpToTheCap) {
  // A pipe that nobody writes to. An ordinary open for reading would block on it, so a loader that
  // opened before looking at the kind of file would hang this test instead of failing it.
  const std::string fifo = folder_.path() + "/fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string big = Write("big.txt", std::string(kMostRecordingBytes + 1, '\n'));
  // "5 Esc\n" is 6 bytes, so this file is exactly at the cap, and big.txt is one byte over it. The
  // only key sits at the very end, so finding it below proves the file was read to its last byte.
  const std::string most = Write("most.txt", std::string(kMostRecordingBytes - 6, '\n') + "5 Esc\n");
  struct Case {
    std::string path, error;
  } cases[] = {
      {"/dev/zero", "/dev/zero: not a regular file"},
      {fifo, fifo + ": not a regular file"},
      {big, big + ": too large (8388609 bytes, at most 8388608)"},
      {most, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(LoadKeyScript(c.path).error, c.error) << c.path;
  EXPECT_EQ(LoadKeyScript(most).keys.size(), 1u);
}

// The same options and error string serve four machines in turn, so the order matters: the start
// time set for the third stays set for the last.
TEST_F(KeyScriptFileTest, HeadlessMachineTakesItsKeysFromTheFile) {
  HostOptions options;
  options.keysFile = Write("good.txt", "3 Esc\n");
  std::string error;
  std::unique_ptr<Machine> m = CreateHeadlessMachine(options, &error);
  ASSERT_NE(m, nullptr) << error;
  m->SleepOrKey(0);
  EXPECT_EQ(m->Ticks(), 3000);
  EXPECT_EQ(m->PollKey(), "\x1b");

  // A recorded script starts at its own time of day, unless the command line gives one.
  options.keysFile = Write("recorded.txt", "# start-time 08:30:00.25\n3 Esc\n");
  m = CreateHeadlessMachine(options, &error);
  ASSERT_NE(m, nullptr) << error;
  // 08:30:00.25 is 28800 + 1800 + 0.25 seconds.
  EXPECT_EQ(m->TimeOfDay(), 30600.25);
  options.startTime = 3600;
  // The flag decides, not the value: startTime has a default, so the number alone can't tell
  // whether the command line gave it. With the flag set, 3600 wins over the script's 08:30.
  options.startTimeGiven = true;
  m = CreateHeadlessMachine(options, &error);
  ASSERT_NE(m, nullptr) << error;
  EXPECT_EQ(m->TimeOfDay(), 3600.0);

  options.keysFile = Write("bad.txt", "3 Esc\n2 a\n");
  // A script error leaves no machine at all, and the message carries the path as it was given in
  // the options.
  EXPECT_EQ(CreateHeadlessMachine(options, &error), nullptr);
  EXPECT_EQ(error, options.keysFile + ":2: retrace goes back from 3 to 2");
}

// A recording's header: its version line first, the start time and the record it started with.
TEST(KeyScript, ARecordingsHeaderGivesItsVersionStartTimeAndRecord) {
  struct Case {
    const char* text;
    // Tells whether the version line was there. The version itself can't, because a script without
    // the line also counts as version 1.
    bool versionGiven;
    // Empty when no record line was given; 0 and negative numbers are real records, so no number
    // could stand for "none".
    std::optional<int> record;
    std::optional<double> startTime;
    size_t keys;
  } cases[] = {
      // Today's recordings, and the recordings made before they said their version.
      {"# giftrelay-recording 1\n# start-time 08:30:00.25\n# record 12\n5 a\n", true, 12, 30600.25, 1},
      {"# start-time 08:30:00.25\n5 a\n6 b\n", false, std::nullopt, 30600.25, 2},
      {"# giftrelay-recording 1\n# record -3\n", true, -3, std::nullopt, 0},
      {"# giftrelay-recording 1  \n# record 32767\t\n9 Quit\n", true, 32767, std::nullopt, 1},
      {"5 a\n# record 0\n", false, 0, std::nullopt, 1},
  };
  for (const Case& c : cases) {
    const KeyScript script = ParseKeyScript(c.text, "run.keys");
    EXPECT_EQ(script.error, "") << c.text;
    EXPECT_EQ(script.version, 1) << c.text;
    EXPECT_EQ(script.versionGiven, c.versionGiven) << c.text;
    EXPECT_EQ(script.record, c.record) << c.text;
    EXPECT_EQ(script.startTime, c.startTime) << c.text;
    EXPECT_EQ(script.keys.size(), c.keys) << c.text;
  }
}

// The version is quoted as the text found, so "01x" and a missing number are reported as they
// stand. A record must fit a signed 16-bit number: 32767 is taken above, 32768 is refused here.
TEST(KeyScript, AHeaderThatCannotBeTrustedRefusesTheWholeRecording) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"# giftrelay-recording 2\n5 a\n",
       "run.keys:1: a recording of version '2', which this build does not know (it plays version 1)"},
      {"# giftrelay-recording 01x\n",
       "run.keys:1: a recording of version '01x', which this build does not know (it plays version 1)"},
      {"# giftrelay-recording\n",
       "run.keys:1: a recording of version '', which this build does not know (it plays version 1)"},
      {"# start-time 08:30:00.25\n# giftrelay-recording 1\n",
       "run.keys:2: the recording's version line must be its first line"},
      {"# record 12\n# record 13\n", "run.keys:2: record given a second time"},
      {"# record 32768\n", "run.keys:1: record: expected a whole number from -32768 to 32767, got '32768'"},
      {"# record twelve\n", "run.keys:1: record: expected a whole number from -32768 to 32767, got 'twelve'"},
      {"# record -\n", "run.keys:1: record: expected a whole number from -32768 to 32767, got '-'"},
  };
  for (const Case& c : cases) {
    const KeyScript script = ParseKeyScript(c.text, "run.keys");
    EXPECT_EQ(script.error, c.error) << c.text;
    EXPECT_TRUE(script.keys.empty()) << c.text;
    // Nothing read before the error is kept: after "# record 12" and "# record 13" there is no
    // record, not 12.
    EXPECT_FALSE(script.record) << c.text;
    EXPECT_FALSE(script.versionGiven) << c.text;
  }
}

// A script is refused at the first key past the limits: a run past a day of game time, or
// more keys than a person types in it. Up to the limits, it is read whole.
TEST(KeyScript, KeysPastTheLimitsOfARunAreRefusedAtTheirLine) {
  // Makes count key lines, all at one retrace, so key number n is on line n and the first key over
  // a limit names its own line.
  auto keysAt = [](int64_t retrace, int64_t count) {
    std::string text;
    for (int64_t i = 0; i < count; ++i) text += std::to_string(retrace) + " a\n";
    return text;
  };
  const std::string day = std::to_string(kMostRetraces);
  // Three limits meet here. A retrace may be at most kMostRetraces. By retrace r there may be at
  // most 600 + r keys: 600 at 0, 1600 at 1000. And 300000 keys is the most for any script; the
  // last two rows use the latest retrace, where the pace would allow 6056030, so that only this
  // total can stop them.
  struct Case {
    std::string text;
    std::string error;  // empty: read whole
  } cases[] = {
      {day + " Esc\n", ""},
      {std::to_string(kMostRetraces + 1) + " Esc\n",
       "run.keys:1: retrace 6055431 is past a day of game time (6055430 retraces)"},
      {"5 a\n1000000000000 Esc\n",
       "run.keys:2: retrace 1000000000000 is past a day of game time (6055430 retraces)"},
      // The largest number a line may hold, far past anything the run's clock can count.
      {"999999999999999 Esc\n",
       "run.keys:1: retrace 999999999999999 is past a day of game time (6055430 retraces)"},
      {keysAt(0, kKeysBeyondPace), ""},
      {keysAt(0, kKeysBeyondPace + 1),
       "run.keys:601: more keys than a person types by retrace 0 (at most 600)"},
      {keysAt(1000, kKeysBeyondPace + 1000), ""},
      {keysAt(1000, kKeysBeyondPace + 1001),
       "run.keys:1601: more keys than a person types by retrace 1000 (at most 1600)"},
      {keysAt(kMostRetraces, kMostKeys), ""},
      {keysAt(kMostRetraces, kMostKeys + 1), "run.keys:300001: more than 300000 keys"},
  };
  for (const Case& c : cases) {
    const KeyScript script = ParseKeyScript(c.text, "run.keys");
    // Only the start of the text is printed on failure, since the longest rows are about 3 MB.
    EXPECT_EQ(script.error, c.error) << c.text.substr(0, 40);
    // Every line in the good rows holds one key, so the count of newlines is the count of keys
    // expected.
    if (c.error.empty())
      EXPECT_EQ(script.keys.size(), static_cast<size_t>(std::count(c.text.begin(), c.text.end(), '\n')));
    else
      EXPECT_TRUE(script.keys.empty());
  }
}

// A name in a message is shown as it is when plain, and quoted like any field when it could
// write to the terminal or stretch the line.
TEST(KeyScript, AFileNameInAMessageCannotWriteToTheTerminal) {
  // A plain name is shown bare up to 255 bytes. At 256 it is quoted, cut to 60 characters and
  // given its length.
  struct Case {
    std::string name, shown;
  } cases[] = {
      {"run.keys", "run.keys"},
      {"games/\x1b]0;owned\a\x1b[2J.keys", "'games/\\x1B]0;owned\\x07\\x1B[2J.keys'"},
      {"two\nlines", "'two\\nlines'"},
      {std::string(255, 'n'), std::string(255, 'n')},
      {std::string(256, 'n'), "'" + std::string(60, 'n') + "...' (256 bytes)"},
  };
  // Two errors from different parts of the parser, a key line and a version line, must show the
  // name the same way. The second also has an escape byte in the quoted field itself.
  for (const Case& c : cases) {
    EXPECT_EQ(ParseKeyScript("5 Nokey\n", c.name).error, c.shown + ":1: unknown key 'Nokey'");
    EXPECT_EQ(
        ParseKeyScript("# giftrelay-recording \x1b[31m\n", c.name).error,
        c.shown +
            ":1: a recording of version '\\x1B[31m', which this build does not know (it plays version 1)");
  }
}

}  // namespace
}  // namespace platform
