// A picture damaged while the game runs is refused when it is next used, as at the start.
#include <algorithm>
#include <filesystem>

#include "game/map.h"
#include "game/pictures.h"
#include "host/program_end.h"
#include "tests/game/game_fixture.h"
#include "tests/game/pcx_files.h"
#include "tests/support/temp_folder.h"

namespace {

// Damages kartta.pcx once the game has started, then asks for the map and checks how the program
// ends. The picture is written by bare name, so the working directory has to be the temporary
// folder. ShowMap is expected to throw ProgramEnd, whose status is compared along with the stderr
// text and the screen mode.
class PictureUse : public GameTest {
 protected:
  testpics::TempDir dir_;
  testsupport::WorkingDirectory inDir_{dir_.path()};
};

TEST_F(PictureUse, ADamagedFullScreenPictureEndsTheProgramInTextMode) {
  const struct {
    const char* what;
    void (*write)();
    const char* says;
  } cases[] = {
      {"cut short",
       [] {
         testpics::WriteSolidPcx("kartta.pcx", 320, 200, 255);
         std::vector<uint8_t> bytes = testpics::ReadBytes("kartta.pcx");
         bytes.resize(128 + 2 * 3);
         testpics::WriteBytes("kartta.pcx", bytes);
       },
       "ends after 189 of 64,000 pixels"},
      {"of another size", [] { testpics::WriteSolidPcx("kartta.pcx", 200, 320, 255); },
       "is 200 \u00d7 320; a full-screen picture must be 320 \u00d7 200"},
      // A picture is read whole: a file far larger than any picture is not read at all.
      {"grown huge",
       [] {
         testpics::WriteSolidPcx("kartta.pcx", 320, 200, 255);
         std::filesystem::resize_file("kartta.pcx", 20'000'000);
       },
       "is too large for a picture (20,000,000 bytes)"},
  };
  for (const auto& c : cases) {
    Start({});
    c.write();
    ::testing::internal::CaptureStderr();
    int status = -1;
    try {
      ShowMap(1);
    } catch (const host::ProgramEnd& end) { status = end.status; }
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, platform::kExitStartFailure) << c.what;
    EXPECT_EQ(err, "giftrelay: picture kartta.pcx in " + std::filesystem::current_path().string() + " " +
                       c.says + "\n");
    EXPECT_EQ(Machine().Mode(), 3) << c.what;
    EXPECT_EQ(FbStatus(), 0) << c.what;
  }
}

}  // namespace
