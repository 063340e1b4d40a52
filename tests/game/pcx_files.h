// Test pictures: small PCX files written here, and a folder holding a set the game can run on.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace testpics {

// An 8-bit run-length PCX file with a 256-colour palette (entry i is (i, 255 - i, i / 2)).
void WritePcx(const std::string& path, int width, int height, const std::vector<uint8_t>& pixels);
void WriteSolidPcx(const std::string& path, int width, int height, uint8_t colour);
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> ReadBytes(const std::string& path);
std::string ReadText(const std::string& path);
std::vector<uint8_t> Bytes(const std::string& text);
bool Exists(const std::string& path);

// The twelve pictures in `dir`: copies of the built pictures when they exist, otherwise plain
// stand-ins (the map all white in the marker band). True when the built ones were used.
bool PutPictureSet(const std::string& dir);
// The stand-ins only, whatever exists.
void PutPlainPictureSet(const std::string& dir);

// A fresh temporary folder, removed with everything in it when the object goes.
struct TempDir : testsupport::TempFolder {
  TempDir() : TempFolder("giftrelay-test-") {}
};

}  // namespace testpics
