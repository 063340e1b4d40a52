// The one file the library has open at a time, named through NameBuffer.
#include "fb/core/named_file.h"

#include <algorithm>
#include <cstring>

#include "fb/fb_internal.h"
#include "platform/dos/dos_files.h"

// Opening, reading and closing share the one handle in gFb, so close a file before opening the
// next.
bool FbOpenNamedFile(const std::string& name, size_t maxChars) {
  // One byte stays reserved for the final zero; longer names are cut short.
  const size_t length = std::min({name.size(), maxChars, sizeof gFb.NameBuffer - 1});
  std::memcpy(gFb.NameBuffer, name.data(), length);
  gFb.NameBuffer[length] = 0;
  gFb.FileHandle = dosfile::OpenRead(gFb.NameBuffer);
  return gFb.FileHandle != dosfile::kNoHandle;
}

void FbCloseFile() {
  // A repeated close does nothing.
  if (gFb.FileHandle != dosfile::kNoHandle) dosfile::Close(gFb.FileHandle);
  gFb.FileHandle = dosfile::kNoHandle;
}

bool FbReadFileByte(uint8_t* byte) {
  // On failure `*byte` keeps its old value.
  if (dosfile::Read(gFb.FileHandle, &gFb.FileByte, 1) != 1) return false;
  *byte = gFb.FileByte;
  return true;
}
