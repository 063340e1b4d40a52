// The one file the library has open at a time, named through NameBuffer, for the loaders of
// pictures, fonts and animations.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// Copies at most `maxChars` characters of `name` into NameBuffer (then a zero byte) and opens
// that file for reading. FileHandle is the handle, or 0 when it could not be opened.
bool FbOpenNamedFile(const std::string& name, size_t maxChars);
void FbCloseFile();
// The next byte of the open file through the one-byte buffer; false at end of file.
bool FbReadFileByte(uint8_t* byte);
