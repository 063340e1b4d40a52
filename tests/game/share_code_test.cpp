// Recordings as links: a code decodes to the recording it was made of, a game of 1,000 keys
// fits a short link, codes once shared keep decoding to the same recording, and a code that
// is cut, damaged or of an unknown version is refused.
#include "game/share_code.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/encoders/encoders.h"
#include "platform/run/key_script.h"
#include "platform/run/replay_limits.h"
#include "tests/game/pcx_files.h"

namespace {

std::string Fixture(const std::string& name) {
  return testpics::ReadText(std::string(GR_SOURCE_DIR) + "/tests/fixtures/recordings/" + name);
}

// What a replay plays of a recording: its keys, start time and record.
std::string Played(const std::string& recording) {
  const platform::KeyScript script = platform::ParseKeyScript(recording, "r");
  EXPECT_EQ(script.error, "");
  std::string out = platform::StartTimeLine(script.startTime.value_or(43200)) + "|" +
                    (script.record ? std::to_string(*script.record) : "none") + "|";
  for (const platform::ScriptedKey& k : script.keys)
    out += std::to_string(k.retrace) + (k.quit ? "Q" : k.typed) + ",";
  return out;
}

std::string Encoded(const std::string& recording) {
  std::string code, error;
  EXPECT_TRUE(EncodeShareCode(recording, &code, &error)) << error;
  return code;
}

TEST(ShareCode, ACodeDecodesToTheRecordingItWasMadeOf) {
  const std::string all =
      "# giftrelay-recording 1\n# start-time 23:59:59.99\n# record -32768\n0 Quit\n"
      "1 Esc\n1 Enter\n2 Space\n3 Tab\n4 Backspace\n5 Up\n6 Down\n7 Left\n8 Right\n9 Home\n"
      "10 End\n11 PgUp\n12 PgDn\n13 Ins\n14 Del\n15 F1\n16 F10\n17 #\n18 ~\n19 \\\n20 \"\n"
      "6055430 z\n";
  for (const std::string& recording :
       {Fixture("short_game.keys"), Fixture("level_ten.keys"), Fixture("demo_ended_by_key.keys"),
        Fixture("two_games.keys"), all, std::string("# giftrelay-recording 1\n# record 32767\n")}) {
    std::string decoded, error;
    ASSERT_TRUE(DecodeShareCode(Encoded(recording), &decoded, &error)) << error;
    EXPECT_EQ(Played(decoded), Played(recording));
    // The decoded recording is a recording of today's form.
    EXPECT_EQ(decoded.rfind("# giftrelay-recording 1\n# start-time ", 0), 0u);
  }
}

TEST(ShareCode, AGameOfAThousandKeysFitsALinkOfUnder2500Characters) {
  // Moves a few retraces to a second apart, as a player makes them, and a pause now and then.
  std::string recording = "# giftrelay-recording 1\n# start-time 17:42:13.07\n# record 31\n50 u\n";
  uint64_t seed = 20;
  int64_t retrace = 400;
  for (int i = 0; i < 1000; ++i) {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    retrace += 3 + static_cast<int64_t>((seed >> 33) % 60);
    const char* key = (seed >> 20) % 50 == 0 ? "p" : ((seed >> 40) & 1) ? "Left" : "Right";
    recording += std::to_string(retrace) + " " + key + "\n";
  }
  const std::string code = Encoded(recording);
  EXPECT_LT(code.size(), 2500u);
  for (char c : code) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') << c;
}

// Made by this version's encoder and kept here: whatever a later encoder makes, these codes
// must go on decoding to these recordings.
TEST(ShareCode, CodesOnceSharedKeepTheirRecordings) {
  struct Case {
    const char* code;
    const char* recording;
  } cases[] = {
      {"1eNpruNbO1NLAxLbPqHMicwfnkR3MjSm3UgBnXgks",
       "# giftrelay-recording 1\n# start-time 12:00:00.00\n# record 3\n50 u\n451 Right\n460 Left\n900 p\n"
       "1000 Esc\n1100 l\n"},
  };
  for (const Case& c : cases) {
    std::string decoded, error;
    ASSERT_TRUE(DecodeShareCode(c.code, &decoded, &error)) << error;
    EXPECT_EQ(decoded, c.recording);
  }
}

TEST(ShareCode, ACodeThatIsNotWholeIsRefusedInOneLine) {
  const std::string good = Encoded(Fixture("short_game.keys"));
  struct Case {
    std::string code;
    std::string error;
  } cases[] = {
      {"", "the replay link is empty"},
      {"0" + good.substr(1),
       "the replay link is of version '0', which this build does not know (it plays version 1)"},
      {"\x01" + good.substr(1),
       "the replay link is of version '?', which this build does not know (it plays version 1)"},
      {"1", "the replay link is cut or damaged"},
      {good.substr(0, good.size() - 3), "the replay link is cut or damaged"},
      {good.substr(0, good.size() - 1), "the replay link is cut or damaged"},
      {good + "=", "the replay link is malformed (not base64url)"},
      {good.substr(0, 9) + "+" + good.substr(10), "the replay link is malformed (not base64url)"},
      // Whole zlib streams of bytes that are no recording.
      {"1eNpjYGAEAAAEAAI", "the replay link is cut or damaged"},
      {"1eNpjYGCsBwAAhQCB", "the replay link names a key this build does not know"},
      {"1eNpjYGBgAAAABAAB", "the replay link has bytes after its keys"},
      {"1eNprWNPPwsAAAAiqAcA", "the replay link has a start time past midnight"},
      {"1eNpjaGxgYQAAA5EBBg", "the replay link has a record out of range"},
  };
  for (const Case& c : cases) {
    std::string decoded = "untouched", error;
    EXPECT_FALSE(DecodeShareCode(c.code, &decoded, &error)) << c.code;
    EXPECT_EQ(error, c.error) << c.code;
    EXPECT_EQ(decoded, "untouched");
  }
}

// A code made by hand of a recording's bytes (varints, as the link's layout has them).
std::string CodeOfBytes(const std::vector<uint64_t>& numbers) {
  std::vector<uint8_t> bytes, packed;
  for (uint64_t v : numbers) {
    for (; v >= 0x80; v >>= 7) bytes.push_back(static_cast<uint8_t>(v | 0x80));
    bytes.push_back(static_cast<uint8_t>(v));
  }
  EXPECT_TRUE(platform::PackBytes(bytes, &packed));
  const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string code = "1";
  uint32_t bits = 0;
  int count = 0;
  for (uint8_t b : packed) {
    bits = (bits << 8) | b;
    for (count += 8; count >= 6; count -= 6) code += digits[(bits >> (count - 6)) & 63];
  }
  if (count > 0) code += digits[(bits << (6 - count)) & 63];
  return code;
}

// `count` keys "a" (the link's key 66), the first after `first` retraces and each next after `step`.
std::string CodeOfKeys(uint64_t count, uint64_t first, uint64_t step) {
  std::vector<uint64_t> numbers = {4320000, 0, count};
  for (uint64_t i = 0; i < count; ++i) numbers.push_back((i == 0 ? first : step) * 128 + 66);
  return CodeOfBytes(numbers);
}

// A link is something strangers send: one that would run past a day of game time, or holds
// more keys than a person types, is refused before a single key is unpacked into a recording.
TEST(ShareCode, ACodePastTheLimitsOfARunIsRefused) {
  std::string decoded, error;
  ASSERT_TRUE(DecodeShareCode(CodeOfKeys(1, platform::kMostRetraces, 0), &decoded, &error)) << error;
  ASSERT_TRUE(DecodeShareCode(CodeOfKeys(600, 0, 0), &decoded, &error)) << error;
  ASSERT_TRUE(DecodeShareCode(CodeOfKeys(2000, 1, 1), &decoded, &error)) << error;
  const struct {
    std::string code, error;
  } cases[] = {
      // One key at retrace 10^12: six days of a headless run.
      {"1eNpruNbO1NjAxLivYcGUpb2yADWjBqU", "the replay link runs past a day of game time (6055430 retraces)"},
      {CodeOfKeys(1, platform::kMostRetraces + 1, 0),
       "the replay link runs past a day of game time (6055430 retraces)"},
      {CodeOfKeys(2, 1000, uint64_t{1} << 50),
       "the replay link runs past a day of game time (6055430 retraces)"},
      {CodeOfKeys(601, 0, 0),
       "the replay link holds more keys than a person types by retrace 0 (at most 600)"},
      // Millions of keys in a few kilobytes: refused by their count, before they are read.
      {CodeOfKeys(300001, 1000000, 0),
       "the replay link holds 300001 keys, more than a person types in a run (at most 300000)"},
  };
  for (const auto& c : cases) {
    decoded = "untouched";
    EXPECT_FALSE(DecodeShareCode(c.code, &decoded, &error)) << c.code.substr(0, 40);
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(decoded, "untouched");
  }
}

// A few bytes of code may unpack to megabytes: the unpacking stops at the cap its reader sets
// (the game's, or a lower one such as a server's) and says so, never growing past it.
TEST(ShareCode, ACodeThatUnpacksPastItsReadersCapIsRefusedAsSuch) {
  const std::string bomb = CodeOfBytes(std::vector<uint64_t>(platform::kMostRecordingBytes + 1, 0));
  const std::string good = Encoded(Fixture("short_game.keys"));
  const struct {
    std::string code;
    size_t most;
    std::string error;
  } cases[] = {
      {bomb, platform::kMostRecordingBytes, "the replay link unpacks to more than 8388608 bytes"},
      {good, 16, "the replay link unpacks to more than 16 bytes"},
  };
  for (const auto& c : cases) {
    std::string decoded = "untouched", error;
    EXPECT_FALSE(DecodeShareCode(c.code, &decoded, &error, c.most)) << c.most;
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(decoded, "untouched");
  }
  std::string decoded, error;
  EXPECT_TRUE(DecodeShareCode(good, &decoded, &error, 4096)) << error;
}

TEST(ShareCode, TheCodeIsFoundInALinkOrAFragment) {
  struct Case {
    const char* text;
    bool found;
    const char* code;
  } cases[] = {
      {"#replay=1abc", true, "1abc"},
      {"https://example.org/gr/index.html#replay=1abc", true, "1abc"},
      {"https://example.org/gr/index.html#replay=1abc&x=2", true, "1abc"},
      {"run.keys", false, ""},
      {"https://example.org/gr/index.html", false, ""},
  };
  for (const Case& c : cases) {
    std::string code;
    EXPECT_EQ(ShareCodeOf(c.text, &code), c.found) << c.text;
    if (c.found) { EXPECT_EQ(code, c.code) << c.text; }
  }
}

}  // namespace
