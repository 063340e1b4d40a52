// The one file the library has open at a time, named through NameBuffer, for the loaders of
// pictures, fonts and animations.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Copies at most `maxChars` characters of `name` into NameBuffer (then a zero byte) and opens
// that file for reading. FileHandle is the handle, or 0 when it could not be opened.
bool FbOpenNamedFile(const std::string& name, size_t maxChars);
void FbCloseFile();
// The next byte of the open file through the one-byte buffer; false at end of file.
bool FbReadFileByte(uint8_t* byte);
// Opens the file as FbOpenNamedFile does and reads it whole into `bytes`, then closes it. False
// (nothing read) when it cannot be opened or holds more than `mostBytes`.
bool FbReadNamedFile(const std::string& name, size_t maxChars, uint32_t mostBytes,
                     std::vector<uint8_t>* bytes);
