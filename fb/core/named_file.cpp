// The one file the library has open at a time, named through NameBuffer.
#include "fb/core/named_file.h"

#include <algorithm>
#include <cstring>

#include "fb/fb_internal.h"
#include "platform/dos/dos_files.h"

bool FbOpenNamedFile(const std::string& name, size_t maxChars) {
  // A longer name is cut without a report, and the shortened name is what gets opened; one byte of
  // NameBuffer stays free for the zero.
  const size_t length = std::min({name.size(), maxChars, sizeof gFb.NameBuffer - 1});
  std::memcpy(gFb.NameBuffer, name.data(), length);
  gFb.NameBuffer[length] = 0;
  gFb.FileHandle = dosfile::OpenRead(gFb.NameBuffer);
  return gFb.FileHandle != dosfile::kNoHandle;
}

void FbCloseFile() {
  if (gFb.FileHandle != dosfile::kNoHandle) dosfile::Close(gFb.FileHandle);
  // Forgetting the handle makes a second close do nothing.
  gFb.FileHandle = dosfile::kNoHandle;
}

bool FbReadFileByte(uint8_t* byte) {
  if (dosfile::Read(gFb.FileHandle, &gFb.FileByte, 1) != 1) return false;
  *byte = gFb.FileByte;
  return true;
}

bool FbReadNamedFile(const std::string& name, size_t maxChars, uint32_t mostBytes,
                     std::vector<uint8_t>* bytes) {
  bytes->clear();
  if (!FbOpenNamedFile(name, maxChars)) return false;
  const int64_t size = dosfile::Size(gFb.FileHandle);
  // A negative size is refused too, and the upper bound keeps the 32-bit cast below lossless.
  const bool fits = size >= 0 && size <= int64_t{mostBytes};
  if (fits) {
    bytes->resize(static_cast<size_t>(size));
    // Trims to the count Read returns, so a short read still gives true, with fewer bytes than the
    // file's size.
    bytes->resize(dosfile::Read(gFb.FileHandle, bytes->data(), static_cast<uint32_t>(size)));
  }
  FbCloseFile();
  return fits;
}
