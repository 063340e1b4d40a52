// What the library's own files share and programs do not see: the inert test, the back
// buffer's window, and the one open file the library works on at a time.
#pragma once
#include <cstdint>
#include <string>

#include "fb/fb_state.h"
#include "platform/dos_memory.h"

inline bool FbReady() { return gFb.Initialised != 0; }
// The 65,536 bytes of the back buffer's block; only valid while FbReady().
inline uint8_t* FbBackBuffer() { return dosmem::Window(gFb.BufferSegment); }

// Copies at most `maxChars` characters of `name` into NameBuffer (then a zero byte) and opens
// that file for reading. FileHandle is the handle, or 0 when it could not be opened.
bool FbOpenNamedFile(const std::string& name, size_t maxChars);
void FbCloseFile();
// The next byte of the open file through the one-byte buffer; false at end of file.
bool FbReadFileByte(uint8_t* byte);
