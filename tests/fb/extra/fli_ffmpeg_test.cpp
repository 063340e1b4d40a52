// Cross-check of the player against FFmpeg's FLI decoder, frame by frame, on an animation that
// uses every chunk type. Skipped where ffmpeg is not installed.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "tests/fb/extra/fli_writer.h"
#include "tests/fb/extra/open_library.h"

namespace {

using fliw::Bytes;

bool HaveFfmpeg() { return std::system("ffmpeg -version >/dev/null 2>&1") == 0; }

// Every frame as FFmpeg decodes it, 320 x 200 RGB each.
std::vector<Bytes> FfmpegFrames(const std::string& path) {
  const std::string command =
      "ffmpeg -v error -i '" + path + "' -fps_mode passthrough -f rawvideo -pix_fmt rgb24 - 2>/dev/null";
  std::vector<Bytes> frames;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return frames;
  Bytes frame(fliw::kFrameBytes * 3);
  while (std::fread(frame.data(), 1, frame.size(), pipe) == frame.size()) frames.push_back(frame);
  pclose(pipe);
  return frames;
}

fliw::Animation EveryChunkType() {
  fliw::Animation a;
  Bytes pictures[6];
  for (int t = 0; t < 6; ++t) pictures[t] = fliw::TestPicture(t);
  a.frames.push_back({{fliw::RampColours(), fliw::ByteRun(pictures[0].data())}, {}});
  a.frames.push_back({{fliw::LineDelta(pictures[0].data(), pictures[1].data())}, {}});
  a.frames.push_back({{fliw::Colours({{16, {63, 0, 0, 0, 63, 0}}, {3, {0, 0, 63}}}), fliw::Copy(pictures[2].data())}, {}});
  a.frames.push_back({{fliw::Black()}, {}});
  a.frames.push_back({{fliw::LineDelta(Bytes(fliw::kFrameBytes, 0).data(), pictures[4].data())}, {}});
  a.frames.push_back({{fliw::ByteRun(pictures[5].data())}, {}});
  return a;
}

TEST_F(OpenLibrary, FramesMatchFfmpegsDecoder) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  const fliw::Animation a = EveryChunkType();
  const std::string path = TempPath("every.fli");
  fliw::Save(path, fliw::Write(a));
  const std::vector<Bytes> reference = FfmpegFrames(path);
  ASSERT_EQ(reference.size(), a.frames.size());

  FliPlayer player;
  ASSERT_NE(FbFliOpen(path, player), 0);
  for (size_t f = 0; f < a.frames.size(); ++f) {
    ASSERT_EQ(FbFliNextFrame(player), 1);
    const uint8_t* colours = Machine().Colours();
    int worst = 0;
    for (int i = 0; i < fliw::kFrameBytes; ++i) {
      for (int c = 0; c < 3; ++c) {
        // FFmpeg widens six-bit values by a shift alone; the display also repeats the top bits.
        const int ours = platform::Expand6(colours[Back()[i] * 3 + c]);
        worst = std::max(worst, std::abs(ours - reference[f][i * 3 + c]));
      }
    }
    EXPECT_LE(worst, 3) << "frame " << f;
  }
  FbFliClose(player);
}

}  // namespace
