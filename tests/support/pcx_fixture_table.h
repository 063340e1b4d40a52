// The tables of tests/fixtures/pcx/ (expected.txt, expected_noise.txt): what other programs read
// back from each fixture, one line a file, '#' starting a comment.
#pragma once
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace testsupport {

struct PcxFixture {
  std::string file;
  uint16_t width = 0, height = 0;
  uint32_t indicesCrc = 0, rgbCrc = 0, paletteCrc = 0;  // CRC-32s, see make_fixtures.sh
};

inline std::vector<PcxFixture> ReadPcxFixtureTable(const std::string& path) {
  std::ifstream in(path);
  std::vector<PcxFixture> rows;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    PcxFixture f;
    fields >> f.file >> f.width >> f.height >> f.indicesCrc >> f.rgbCrc >> f.paletteCrc;
    rows.push_back(f);
  }
  return rows;
}

}  // namespace testsupport
