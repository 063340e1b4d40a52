// The examination tools explain animations with and the player agree on every file: the frames
// the examination says a pass plays are the frames the player decodes, mutated files included.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/fb/extra/fli_writer.h"
#include "tests/fb/extra/open_library.h"

namespace {

using fliw::Bytes;

class FliAgreement : public OpenLibrary {
 protected:
  // How many frames of its first pass the player decodes before it returns 0.
  uint32_t FramesPlayed(const std::string& path) {
    FliPlayer player;
    if (FbFliOpen(path, player) == 0) return 0;
    uint32_t played = 0;
    while (played < 70000 && FbFliNextFrame(player) == 1) ++played;
    FbFliClose(player);
    return played;
  }
};

Bytes ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> CorpusFiles() {
  std::vector<std::string> files;
  for (const auto& entry :
       std::filesystem::directory_iterator(std::string(GR_SOURCE_DIR) + "/tests/fuzz/corpus_fli"))
    files.push_back(entry.path().string());
  std::sort(files.begin(), files.end());
  return files;
}

// Every byte of the small files, and of the large ones the headers and the first chunks, set to
// values that make sizes, counts and positions wrong in each direction (the line-delta file
// with byte 144 set to 7 was once played by the examination and refused by the player).
TEST_F(FliAgreement, TheExaminationAndThePlayerAgreeOnEveryMutatedFile) {
  const std::string path = TempPath("m.fli");
  int files = 0, disagreements = 0;
  for (const std::string& source : CorpusFiles()) {
    const Bytes original = ReadAll(source);
    const size_t positions = std::min<size_t>(original.size(), 300);
    for (size_t at = 0; at < positions; ++at) {
      for (uint8_t value :
           {uint8_t{0}, uint8_t{7}, uint8_t{0x80}, uint8_t{0xFF}, static_cast<uint8_t>(original[at] + 1)}) {
        if (value == original[at]) continue;
        Bytes mutated = original;
        mutated[at] = value;
        fliw::Save(path, mutated);
        ++files;
        const FliExamination e = FbFliExamine(path);
        const uint32_t played = FramesPlayed(path);
        if (e.framesPlayed != played) {
          ++disagreements;
          if (disagreements <= 5)
            ADD_FAILURE() << source << " with byte " << at << " set to " << int(value)
                          << ": the examination says " << e.framesPlayed << " frames, the player decodes "
                          << played;
        }
      }
    }
  }
  EXPECT_EQ(disagreements, 0) << "of " << files << " files";
  EXPECT_GT(files, 5000);
}

}  // namespace
