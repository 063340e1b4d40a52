// What the three file operations make of many files, well and badly formed, held by hashes of
// their whole output: the size, every byte of the destination window after a load (at offset 0
// and at FFFCh), and of a palette buffer. The hashes were taken from the loader as it was before
// it read files whole and decoded from memory, so any change in what a file gives shows here.
#include <filesystem>

#include "tests/fb/pcx/pcx_test_support.h"

namespace pcxtest {
namespace {

// A small deterministic generator, so that the files are the same on every run.
struct Lcg {
  uint32_t state;
  uint32_t Next() {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  }
  uint8_t Byte() { return static_cast<uint8_t>(Next()); }
  uint32_t Below(uint32_t n) { return Next() % n; }
};

// Encoded data biased towards what the decoder must get right: runs (also of 0 and of values
// C0h..FFh), literals, and a run byte at the very end.
Bytes RandomData(Lcg& r, size_t bytes) {
  Bytes b;
  while (b.size() < bytes) {
    const uint32_t kind = r.Below(4);
    if (kind == 0) b.push_back(static_cast<uint8_t>(0xC0 | r.Below(64)));
    if (kind <= 1) b.push_back(r.Byte());
    if (kind == 2) b.push_back(static_cast<uint8_t>(r.Below(0xC0)));
    if (kind == 3) b.push_back(r.Byte());
  }
  b.resize(bytes);
  return b;
}

Bytes RandomFile(Lcg& r) {
  Header h = Sized(static_cast<uint16_t>(1 + r.Below(40)), static_cast<uint16_t>(1 + r.Below(30)));
  switch (r.Below(12)) {
    case 0: h.version = r.Byte(); break;
    case 1: h.bits = static_cast<uint8_t>(r.Below(2) ? 8 : r.Byte()); break;
    case 2: h.planes = static_cast<uint8_t>(1 + r.Below(4)); break;
    case 3: h.bytesPerLine = static_cast<uint16_t>(r.Below(50)); break;
    case 4: h.xmax = static_cast<uint16_t>(0xFFF0 + r.Below(16)); break;
    case 5: h.xmax = 319, h.ymax = 199; break;
    case 6: h.maker = r.Byte(); break;
    default: break;
  }
  const uint32_t pixels = uint32_t{static_cast<uint16_t>(h.xmax + 1)} * static_cast<uint16_t>(h.ymax + 1);
  const size_t dataBytes = r.Below(3) == 0 ? r.Below(200) : std::min<uint32_t>(pixels * 2, 70000);
  Bytes palette;
  if (r.Below(2)) {
    palette.resize(768);
    for (uint8_t& p : palette) p = r.Byte();
  }
  Bytes file = PcxFile(h, RandomData(r, dataBytes), palette);
  if (r.Below(5) == 0) file.resize(r.Below(static_cast<uint32_t>(file.size()) + 1));  // cut anywhere
  return file;
}

class LoadHashes : public PcxTest {
 protected:
  // One hash of everything the operations make of the file "h.pcx".
  uint32_t HashOfLoads() {
    Bytes out;
    const uint16_t size = FbPcxSize("h.pcx");
    out.push_back(static_cast<uint8_t>(size));
    out.push_back(static_cast<uint8_t>(size >> 8));
    for (uint16_t offset : {uint16_t{0}, uint16_t{0xFFFC}}) {
      const Segment window = FilledWindow();
      FbLoadPcx("h.pcx", window, offset);
      const Bytes bytes = WindowBytes(window);
      out.insert(out.end(), bytes.begin(), bytes.end());
      FbFreeBlock(window);
    }
    const Segment colours = FbAllocBlock(768);
    dosmem::Fill(colours, 0, 0x77, 768);
    FbLoadPcxPalette("h.pcx", colours, 0);
    Bytes palette(768);
    dosmem::Read(colours, 0, palette.data(), 768);
    out.insert(out.end(), palette.begin(), palette.end());
    FbFreeBlock(colours);
    EXPECT_EQ(dosfile::OpenCount(), 0);
    return Crc32(out.data(), out.size());
  }
};

TEST_F(LoadHashes, EveryFixtureLoadsAsBefore) {
  const struct {
    const char* file;
    uint32_t hash;
  } cases[] = {
      {"im_7x5.pcx", 0xe7e9abd4},
      {"im_7x5_nopal.pcx", 0x59a0c714},
      {"im_37x9_hi.pcx", 0xa112aba6},
      {"im_201x3_runs.pcx", 0x756a9fc4},
      {"im_320x200.pcx", 0x497896e7},
      {"pil_9x4_pad.pcx", 0x4f0449d8},
      {"pil_320x200.pcx", 0x022ed971},
      {"pil_320x200_noise.pcx", 0xf729226f},
      {"pil_256x255_noise.pcx", 0xe38350e4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    std::filesystem::copy_file(FixturePath(c.file), "h.pcx",
                               std::filesystem::copy_options::overwrite_existing);
    EXPECT_EQ(HashOfLoads(), c.hash) << std::hex << HashOfLoads();
  }
}

TEST_F(LoadHashes, GeneratedFilesLoadAsBefore) {
  // One hash over the hashes of each group of generated files, with the first file whose
  // hash differs named by its number.
  const struct {
    uint32_t seed;
    uint32_t hash;
  } groups[] = {{1, 0x2bafd3db}, {2, 0xb958c2ba}, {3, 0x5908560a}, {4, 0x2bd3c64c}};
  for (const auto& g : groups) {
    SCOPED_TRACE("seed " + std::to_string(g.seed));
    Lcg r{g.seed};
    Bytes hashes;
    for (int i = 0; i < 60; ++i) {
      WriteFile("h.pcx", RandomFile(r));
      const uint32_t h = HashOfLoads();
      for (int k = 0; k < 4; ++k) hashes.push_back(static_cast<uint8_t>(h >> (8 * k)));
    }
    EXPECT_EQ(Crc32(hashes.data(), hashes.size()), g.hash) << std::hex << Crc32(hashes.data(), hashes.size());
  }
}

}  // namespace
}  // namespace pcxtest
