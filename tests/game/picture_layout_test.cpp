// Pictures whose header describes a layout the loader does not follow (more planes than one,
// lines of another length than the width) are refused at the start, not drawn as stripes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/command_line/options.h"
#include "tests/game/pcx_files.h"
#include "tests/game/run_helpers.h"

namespace {

void SetHeader(const std::string& path, size_t at, std::vector<uint8_t> bytes) {
  std::vector<uint8_t> file = testpics::ReadBytes(path);
  for (size_t i = 0; i < bytes.size(); ++i) file[at + i] = bytes[i];
  testpics::WriteBytes(path, file);
}

TEST(PictureLayout, APictureThatWouldComeOutAsStripesOrShearedIsRefused) {
  constexpr size_t kPlanes = 65, kBytesPerLine = 66;
  const struct {
    const char* file;
    size_t at;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"valikko.pcx", kPlanes, {3}},  // a 24-bit picture's three planes
      {"peli.pcx", kPlanes, {4}},
      {"lahja1.pcx", kPlanes, {0}},
      {"alku.pcx", kBytesPerLine, {0x42, 0x01}},  // 322 bytes a line for 320 pixels: padded
      {"tonttu.pcx", kBytesPerLine, {17, 0}},     // 16 wide
      {"lakki.pcx", kBytesPerLine, {0, 0}},
      {"kartta.pcx", kBytesPerLine, {0x40, 0x02}},  // 320 read as 576
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    testpics::TempDir dir;
    testpics::PutPictureSet(dir.path());
    SetHeader(dir / c.file, c.at, c.bytes);
    const e2e::RunResult r = e2e::RunInProcess(dir, {"10 u\n", "", {}});
    EXPECT_EQ(r.status, platform::kExitStartFailure);
    EXPECT_EQ(r.err, "giftrelay: picture " + std::string(c.file) + " in " + dir.path() +
                         " is not an 8-bit, one-plane PCX file\n");
    EXPECT_TRUE(r.trace.empty());
    EXPECT_FALSE(testpics::Exists(dir / "enkka.dat"));
  }
}

// The palette file's pixels are never shown: only its palette is read, whatever its planes.
TEST(PictureLayout, ThePaletteFileIsReadForItsColoursOnly) {
  testpics::TempDir dir;
  testpics::PutPictureSet(dir.path());
  SetHeader(dir / "ab.pcx", 65, {3});
  const e2e::RunResult r = e2e::RunInProcess(dir, {"100 Esc\n", "", {}});
  EXPECT_EQ(r.status, platform::kExitOk) << r.err;
}

}  // namespace
