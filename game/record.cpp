// Reading and writing the record file. A file that cannot be created or written does not stop
// the game: it runs on with the record it could read, and says once that it will not be kept.
#include "game/record.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "game/globals.h"
#include "host/host.h"

namespace {

bool gWarned = false;

void WarnOnce() {
  if (gWarned) return;
  gWarned = true;
  std::error_code ec;
  const std::string folder = std::filesystem::current_path(ec).string();
  std::fprintf(stderr, "giftrelay: cannot write %s in %s: the record will not be kept\n", kRecordFile,
               ec ? "." : folder.c_str());
  std::fflush(stderr);
}

}  // namespace

void LoadRecord() {
  // A missing file is created empty and leaves Record at 0. A file of one byte holds the low
  // byte of the record, its high byte 0: the first byte of the two a save writes.
  if (!host::OpenRecordFile(kRecordFile)) {
    WarnOnce();
    return;
  }
  host::ReadInt16(&G.Record);
  host::CloseFile();
}

void SaveRecord() {
  // Bytes from offset 2 on are left as they are: the file is not truncated.
  const bool opened = host::OpenRecordFile(kRecordFile);
  const bool written = opened && host::WriteInt16(G.Record);
  host::CloseFile();
  if (!written) WarnOnce();
}

bool RecordKeepable() { return !gWarned; }
void ResetRecordWarning() { gWarned = false; }
