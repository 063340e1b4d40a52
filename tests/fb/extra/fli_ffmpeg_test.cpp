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
  a.frames.push_back(
      {{fliw::Colours({{16, {63, 0, 0, 0, 63, 0}}, {3, {0, 0, 63}}}), fliw::Copy(pictures[2].data())}, {}});
  a.frames.push_back({{fliw::Black()}, {}});
  a.frames.push_back({{fliw::LineDelta(Bytes(fliw::kFrameBytes, 0).data(), pictures[4].data())}, {}});
  a.frames.push_back({{fliw::ByteRun(pictures[5].data())}, {}});
  return a;
}

// Plays the animation through and compares each frame with FFmpeg's, allowing for the six-bit
// colours: FFmpeg widens them by a shift alone, the display also repeats the top bits.
void ExpectFramesMatchFfmpeg(const std::string& path, size_t frames) {
  const std::vector<Bytes> reference = FfmpegFrames(path);
  ASSERT_EQ(reference.size(), frames);
  FliPlayer player;
  ASSERT_NE(FbFliOpen(path, player), 0);
  for (size_t f = 0; f < frames; ++f) {
    ASSERT_EQ(FbFliNextFrame(player), 1) << "frame " << f;
    const uint8_t* colours = static_cast<platform::HeadlessMachine&>(platform::Current()).Colours();
    int worst = 0;
    for (int i = 0; i < fliw::kFrameBytes; ++i) {
      for (int c = 0; c < 3; ++c) {
        const int ours = platform::Expand6(colours[FbBackBuffer()[i] * 3 + c]);
        worst = std::max(worst, std::abs(ours - reference[f][i * 3 + c]));
      }
    }
    EXPECT_LE(worst, 3) << "frame " << f;
  }
  FbFliClose(player);
}

TEST_F(OpenLibrary, FramesMatchFfmpegsDecoder) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  const fliw::Animation a = EveryChunkType();
  const std::string path = TempPath("every.fli");
  fliw::Save(path, fliw::Write(a));
  ExpectFramesMatchFfmpeg(path, a.frames.size());
}

// Files laid out as real ones are: chunks padded to an even length, chunks and frames with
// bytes their packets do not use, a prefix frame before the first picture. Each chunk and
// frame ends where its size says.
TEST_F(OpenLibrary, FramesLaidOutAsRealFilesMatchFfmpegsDecoder) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  const Bytes p0 = fliw::TestPicture(0), p1 = fliw::TestPicture(1), p2 = fliw::TestPicture(2);
  // Two packets of 2 and 3 colours: 6 + 2 + 2 + 6 + 2 + 9 = 27 bytes, stored as 28.
  const fliw::Chunk oddColours =
      fliw::WithExtra(fliw::Colours({{40, Bytes(2 * 3, 63)}, {5, {0, 63, 0, 0, 0, 63, 63, 0, 63}}}), {0});
  ASSERT_EQ(oddColours.data.size() + 6, 27u);
  fliw::Chunk prefixSettings = fliw::Raw(0x0003, Bytes(30, 0x11));  // what a prefix frame may hold
  struct Case {
    const char* what;
    fliw::Animation animation;
  };
  std::vector<Case> cases;
  {
    fliw::Animation a;
    a.frames.push_back({{fliw::RampColours(), fliw::ByteRun(p0.data())}, {}});
    a.frames.push_back({{oddColours, fliw::LineDelta(p0.data(), p1.data())}, {}});
    a.frames.push_back({{oddColours, fliw::LineDelta(p1.data(), p2.data()), oddColours}, {}});
    cases.push_back({"odd-length colour chunks with their pad byte", a});
  }
  {
    fliw::Animation a;
    a.frames.push_back({{fliw::RampColours(), fliw::ByteRun(p0.data())}, {}});
    a.frames.push_back(
        {{fliw::WithExtra(fliw::LineDelta(p0.data(), p1.data()), Bytes(9, 0xEE)), oddColours}, {}});
    a.frames.push_back({{fliw::LineDelta(p1.data(), p2.data())}, {}});
    cases.push_back({"a line-delta chunk with trailing bytes", a});
  }
  {
    fliw::Animation a;
    a.frames.push_back({{prefixSettings}, {}, fliw::kPrefixType});
    a.frames.push_back({{fliw::RampColours(), fliw::ByteRun(p0.data())}, {}});
    a.frames.push_back({{fliw::LineDelta(p0.data(), p1.data())}, {}});
    a.frames.push_back({{fliw::LineDelta(p1.data(), p2.data())}, {}});
    cases.push_back({"a prefix frame before the first frame", a});
  }
  {
    fliw::Animation a;
    a.frames.push_back(
        {{fliw::RampColours(), fliw::ByteRun(p0.data())}, {}, fliw::kFrameType, Bytes(7, 0xAB)});
    a.frames.push_back({{fliw::Black()}, {}, fliw::kFrameType, Bytes(2, 0)});
    a.frames.push_back({{fliw::LineDelta(Bytes(fliw::kFrameBytes, 0).data(), p2.data())}, {}});
    cases.push_back({"frames with trailing bytes", a});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = TempPath("real.fli");
    fliw::Save(path, fliw::Write(c.animation));
    ExpectFramesMatchFfmpeg(path, 3);
  }
}

}  // namespace
