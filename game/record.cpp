// Reading and writing the record file. A record that cannot be read or written does not stop
// the game: it runs on with the record it could read, and says once that it will not be kept.
// Nothing is written over a file whose record could not be read, so none is lost that way.
//
// Two games may run in one folder at once. Each save reads the stored record again under the
// file's lock and writes only a higher one, so a game left open at the menu never undoes a
// better record another set meanwhile; it takes that record up instead.
#include "game/record.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "game/globals.h"
#include "game/record_file.h"
#include "game/record_game.h"
#include "game/whole_file.h"
#include "host/replay.h"
#include "platform/command_line/quoted_field.h"
#include "platform/files/regular_file.h"
#include "platform/machine/user_data_folder.h"

namespace {

bool gWarned = false;
std::string gFolder;  // "" for the working folder

std::string RecordPath() { return BesideRecord(kRecordFile); }

// One line: a special file by what it is, any other failure as what could not be done and why.
void WarnOnce(recordfile::Opening opened, const char* verb, int reason) {
  if (gWarned) return;
  gWarned = true;
  const std::string folder = platform::FolderNamed(gFolder);
  if (opened == recordfile::Opening::NotAFile) {
    std::fprintf(stderr, "giftrelay: %s in %s is not a regular file: the record will not be kept\n",
                 kRecordFile, folder.c_str());
  } else if (opened == recordfile::Opening::DanglingLink) {
    std::fprintf(stderr, "giftrelay: %s in %s is a link to a missing file: the record will not be kept\n",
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
  const recordfile::Opening opened = recordfile::Open(RecordPath(), recordfile::Access::Read);
  // A link to nowhere reads as no record; the first save says what it is.
  if (opened == recordfile::Opening::Missing || opened == recordfile::Opening::DanglingLink) return;
  if (opened != recordfile::Opening::Opened) {
    WarnOnce(opened, "read", errno);
    return;
  }
  recordfile::ReadInt16(&G.Record);
  recordfile::Close();
}

namespace {

std::string RecordBytes(int16_t record) {
  const auto v = static_cast<uint16_t>(record);
  return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
}

// Writes Record into the open file unless it holds a higher one, which Record then takes.
// Bytes from offset 2 on are left as they are: the file is not truncated. The bytes are on the
// disk before the file is closed, so a power cut right after a game keeps them. `keepBeside`
// runs under the lock when the stored record is this run's: raised by it, or made by it
// (`made`: the file is the one this save has just created, so any equal record in it is ours).
bool UpdateOpenFile(const std::function<void()>& keepBeside, bool made) {
  recordfile::Lock();  // without locks on this file system, the comparison still narrows the race
  int16_t stored = 0;
  const bool read = recordfile::ReadInt16(&stored);
  if (read && stored > G.Record) {
    G.Record = stored;
    return true;
  }
  const bool ours = !read || stored < G.Record || (made && stored == G.Record);
  if (!(recordfile::Rewind() && recordfile::WriteInt16(G.Record) && recordfile::Sync())) return false;
  if (ours && keepBeside) keepBeside();
  return true;
}

}  // namespace

void SaveRecord(const std::function<void()>& keepBeside) {
  // A replay never changes the watcher's record.
  if (gWarned || host::Replaying()) return;
  // Temporaries a killed save left behind, under the names of the files kept here.
  RemoveStaleTemporaries(RecordPath());
  RemoveStaleTemporaries(BesideRecord(kRecordGameFile));
  // A missing file is made whole under its name, then opened and locked as any other, so that
  // what is kept beside it is written under the lock too; if another game made it first, this
  // one compares with that file as with any other.
  bool made = false;
  for (int attempt = 0; attempt < 3; ++attempt) {
    const recordfile::Opening opened = recordfile::Open(RecordPath(), recordfile::Access::ReadWrite);
    if (opened == recordfile::Opening::Missing && !made) {
      if (!gFolder.empty() && !platform::MakeDataFolder(gFolder)) {
        WarnOnce(recordfile::Opening::Failed, "write", errno);
        return;
      }
      const WholeFile result = WriteFileWhole(RecordPath(), RecordBytes(G.Record), WholeFileMode::CreateOnly);
      if (result == WholeFile::Written || result == WholeFile::Exists) {
        made = result == WholeFile::Written;
        continue;
      }
      WarnOnce(opened, "write", errno);
      return;
    }
    if (opened != recordfile::Opening::Opened) {
      WarnOnce(opened, "write", errno);
      return;
    }
    const bool kept = UpdateOpenFile(keepBeside, made);
    const int reason = errno;
    recordfile::Close();
    if (!kept) WarnOnce(opened, "write", reason);
    return;
  }
  WarnOnce(recordfile::Opening::Failed, "write", EEXIST);
}

bool RecordKeepable() { return !gWarned; }
void ResetRecordWarning() { gWarned = false; }
void SetRecordFolder(const std::string& folder) { gFolder = folder; }

std::string BesideRecord(const std::string& name) { return gFolder.empty() ? name : gFolder + "/" + name; }
