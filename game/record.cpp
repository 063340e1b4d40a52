// Reading and writing the record file. A record that cannot be read or written does not stop
// the game: it runs on with the record it could read, and says once that it will not be kept.
// Nothing is written over a file whose record could not be read, so none is lost that way.
#include "game/record.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "game/globals.h"
#include "host/host.h"

namespace {

bool gWarned = false;

// One line: a special file by what it is, any other failure as what could not be done and why.
void WarnOnce(host::RecordOpen opened, const char* verb, int reason) {
  if (gWarned) return;
  gWarned = true;
  std::error_code ec;
  const std::filesystem::path here = std::filesystem::current_path(ec);
  const std::string folder = ec ? std::string(".") : here.string();
  if (opened == host::RecordOpen::NotAFile) {
    std::fprintf(stderr, "giftrelay: %s in %s is not a regular file: the record will not be kept\n",
                 kRecordFile, folder.c_str());
  } else {
    std::fprintf(stderr, "giftrelay: cannot %s %s in %s (%s): the record will not be kept\n", verb,
                 kRecordFile, folder.c_str(), std::strerror(reason));
  }
  std::fflush(stderr);
}

}  // namespace

void LoadRecord() {
  // A replay plays against the record its recording started with; a recording that does not
  // say (one made before recordings said) plays against the record here, which is only read.
  if (std::optional<int16_t> recorded = host::ReplayRecord()) {
    G.Record = *recorded;
    return;
  }
  // A missing file leaves Record at 0; it is made by the first save. A file of one byte holds
  // the low byte of the record, its high byte 0: the first byte of the two a save writes.
  const host::RecordOpen opened = host::OpenRecordFile(kRecordFile, host::RecordAccess::Read);
  if (opened == host::RecordOpen::Missing) return;
  if (opened != host::RecordOpen::Opened) {
    WarnOnce(opened, "read", errno);
    return;
  }
  host::ReadInt16(&G.Record);
  host::CloseFile();
}

void SaveRecord() {
  // A replay never changes the watcher's record.
  if (gWarned || host::Replaying()) return;
  // Bytes from offset 2 on are left as they are: the file is not truncated. The bytes are on
  // the disk before the file is closed, so a power cut right after a game keeps them.
  const host::RecordOpen opened = host::OpenRecordFile(kRecordFile, host::RecordAccess::ReadWrite);
  int reason = errno;
  bool kept = opened == host::RecordOpen::Opened && host::WriteInt16(G.Record);
  if (kept && !host::SyncFile()) kept = false;
  if (opened == host::RecordOpen::Opened) reason = errno;
  host::CloseFile();
  if (!kept) WarnOnce(opened, "write", reason);
}

bool RecordKeepable() { return !gWarned; }
void ResetRecordWarning() { gWarned = false; }
