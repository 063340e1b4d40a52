// What the game and fbtool say about a name or a field they were given: one short line that a
// terminal shows as it is, however hostile the name (escapes that retitle or clear it, a
// newline that splits the line, a field of a megabyte).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/game/pcx_files.h"
#include "tests/game/run_helpers.h"
#include "tests/support/run_program.h"

namespace {

// The text a terminal would act on: any control byte but the newline ending each line.
bool OnlyPlainLines(const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    // A signed char would make bytes from 0x80 up negative and so count them as control bytes;
    // unsigned, UTF-8 text passes.
    const auto c = static_cast<unsigned char>(text[i]);
    // A newline passes at the very end or before anything but another newline, so an empty line
    // inside the text falls through to the refusal: "a\nb\n" is plain, "a\n\nb" is not.
    if (c == '\n' && (i + 1 == text.size() || text[i + 1] != '\n')) continue;
    if (c < 0x20 || c == 0x7F) return false;
  }
  return true;
}

class Messages : public ::testing::Test {
 protected:
  void SetUp() override { testpics::PutPictureSet(dir_.path()); }
  std::string Path(const std::string& name) const { return dir_ / name; }
  testsupport::ProgramResult Run(const std::string& program, const std::vector<std::string>& args) {
    testsupport::ProgramCall call(std::string(GR_BINARY_DIR) + "/" + program, args);
    // The child runs inside the picture folder, so the cases pass bare file names and the messages
    // repeat them without a temporary path.
    call.folder = dir_.path();
    return testsupport::RunProgram(call);
  }
  testpics::TempDir dir_;
};

TEST_F(Messages, AHostileNameOrFieldIsQuotedInOneShortLine) {
  // ESC ]0; up to the BEL sets a terminal's window title, and ESC [2J clears its screen. Nothing
  // in the folder has this bare name; only the names with a .pcx ending are written.
  const std::string title = "games\x1b]0;owned\a\x1b[2J";
  const std::string split = "two\nlines.keys";
  // 300 letters and the 5 bytes of the ending make 305, past the 255 that common file systems
  // allow, so the open itself fails. The message keeps the first 60 and gives the full count.
  const std::string longName = std::string(300, 'n') + ".keys";
  testpics::WriteBytes(Path(split), testpics::Bytes("nonsense\n"));
  // The version field is 5 bytes of escape sequence and 100,000 letters, 100,005 in all. The
  // message keeps 60 raw bytes, so 55 letters follow the escape, although the ESC byte is printed
  // as four characters.
  testpics::WriteBytes(Path("red.keys"),
                       testpics::Bytes("# giftrelay-recording \x1b[31m" + std::string(100000, 'x') + "\n"));
  testpics::WriteBytes(Path(title + ".pcx"),
                       testpics::Bytes("not a picture at all, and longer than its header"));
  // `line` is all of standard error except its last newline, compared exactly. The --share-base
  // case holds a newline of its own, before the hint about --help.
  const struct {
    std::string program;
    std::vector<std::string> args;
    int status;
    std::string line;
  } cases[] = {
      {"giftrelay",
       {"-C", title, "--headless"},
       1,
       "giftrelay: -C 'games\\x1B]0;owned\\x07\\x1B[2J': No such file or directory"},
      {"giftrelay",
       {"--headless", "--replay", "red.keys"},
       2,
       "giftrelay: red.keys:1: a recording of version '\\x1B[31m" + std::string(55, 'x') +
           "...' (100005 bytes), which this build does not know (it plays version 1)"},
      {"giftrelay",
       {"--headless", "--replay", split},
       2,
       "giftrelay: 'two\\nlines.keys':1: expected 'RETRACE KEY'"},
      {"giftrelay",
       {"--headless", "--replay", longName},
       1,
       "giftrelay: '" + std::string(60, 'n') + "...' (305 bytes): cannot read (File name too long)"},
      {"giftrelay",
       {"--headless", "--keys", title},
       1,
       "giftrelay: 'games\\x1B]0;owned\\x07\\x1B[2J': cannot read (No such file or directory)"},
      {"giftrelay",
       {"--headless", "--trace", "no/" + title},
       1,
       "giftrelay: cannot create the trace file 'no/games\\x1B]0;owned\\x07\\x1B[2J' (No such file or "
       "directory)"},
      {"giftrelay",
       {"--headless", "--record", "no/" + title},
       1,
       "giftrelay: --record 'no/games\\x1B]0;owned\\x07\\x1B[2J': cannot write (No such file or directory)"},
      {"giftrelay",
       {"--share", "red.keys", "--share-base", "https://example.org/\x1b[2J"},
       2,
       "giftrelay: --share-base: expected a URL without blanks or control characters, got "
       "'https://example.org/\\x1B[2J'\nTry 'giftrelay --help'."},
      {"fbtool",
       {"info", title + ".pcx"},
       1,
       "fbtool: 'games\\x1B]0;owned\\x07\\x1B[2J.pcx': not a PCX file: 48 bytes, shorter than the 128-byte "
       "header"},
  };
  for (const auto& c : cases) {
    const testsupport::ProgramResult r = Run(c.program, c.args);
    EXPECT_EQ(r.status, c.status) << c.line;
    EXPECT_EQ(r.err, c.line + "\n");
    EXPECT_TRUE(OnlyPlainLines(r.err)) << r.err;
    EXPECT_TRUE(OnlyPlainLines(r.out)) << r.out;
  }
  // A picture under such a name is described under its name quoted.
  std::filesystem::copy_file(Path("ab.pcx"), Path(title + "2.pcx"));
  // The copy is a readable picture, so this takes the path that succeeds, where the name goes to
  // standard output.
  const testsupport::ProgramResult info = Run("fbtool", {"info", title + "2.pcx"});
  EXPECT_EQ(info.status, 0) << info.err;
  EXPECT_NE(info.out.find("file:            'games\\x1B]0;owned\\x07\\x1B[2J2.pcx'\n"), std::string::npos)
      << info.out;
  EXPECT_TRUE(OnlyPlainLines(info.out)) << info.out;
}

}  // namespace
