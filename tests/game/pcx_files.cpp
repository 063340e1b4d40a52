// Writing test pictures and picture sets.
#include "tests/game/pcx_files.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "game/art_contract.h"
#include "tests/support/pcx_writer.h"

namespace testpics {

// Writes and reads whole files for the tests and builds on that to make PCX pictures and the set
// the game needs. A picture is put together in memory, header, run-length pixels and palette, and
// goes to disk through WriteBytes, which throws when it fails. Reading does not report failure.
// PutPictureSet prefers the pictures in the build folder and falls back to flat-coloured ones made
// here.
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

// A file that cannot be opened gives an empty vector, the same as an empty file, so a caller that
// must tell them apart asks Exists.
std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string ReadText(const std::string& path) {
  const std::vector<uint8_t> bytes = ReadBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

bool Exists(const std::string& path) { return std::filesystem::exists(path); }

// `pixels` must hold width * height palette indexes, as the count is not checked here; sizes above
// 65,535 would wrap in the casts.
void WritePcx(const std::string& path, int width, int height, const std::vector<uint8_t>& pixels) {
  std::vector<uint8_t> palette;
  for (int i = 0; i < 256; ++i)
    palette.insert(palette.end(),
                   {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i / 2)});
  WriteBytes(path, testsupport::PcxFile(
                       testsupport::PcxSized(static_cast<uint16_t>(width), static_cast<uint16_t>(height)),
                       testsupport::PcxRunLength(pixels), palette));
}

void WriteSolidPcx(const std::string& path, int width, int height, uint8_t colour) {
  // The cast comes before the multiplication, so the product is worked out in size_t and not in
  // int.
  WritePcx(path, width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height, colour));
}

void PutPlainPictureSet(const std::string& dir) {
  WriteSolidPcx(dir + "/ab.pcx", 1, 1, 0);
  for (int k = 1; k <= 4; ++k)
    WriteSolidPcx(dir + "/lahja" + std::to_string(k) + ".pcx", 16, 16, static_cast<uint8_t>(k));
  WriteSolidPcx(dir + "/tonttu.pcx", 16, 32, 5);
  WriteSolidPcx(dir + "/plahja.pcx", 8, 8, 6);
  WriteSolidPcx(dir + "/lakki.pcx", 12, 8, 7);
  WriteSolidPcx(dir + "/alku.pcx", 320, 200, 10);
  WriteSolidPcx(dir + "/valikko.pcx", 320, 200, 11);
  WriteSolidPcx(dir + "/peli.pcx", 320, 200, 12);
  WriteSolidPcx(dir + "/kartta.pcx", 320, 200, 255);
}

bool PutPictureSet(const std::string& dir) {
  const std::filesystem::path built = std::filesystem::path(GR_BINARY_DIR) / "pictures";
  // The whole set is checked before the first copy, so a folder gets either built pictures or
  // plain ones, not a mixture.
  for (const char* name : kPictureFiles) {
    if (!std::filesystem::exists(built / name)) {
      PutPlainPictureSet(dir);
      return false;
    }
  }
  for (const char* name : kPictureFiles) {
    // Without overwrite_existing, copy_file would throw on a folder that already holds one of the
    // names.
    std::filesystem::copy_file(built / name, std::filesystem::path(dir) / name,
                               std::filesystem::copy_options::overwrite_existing);
  }
  return true;
}

}  // namespace testpics
