// A file written whole or not at all: the bytes go into a temporary file in the same folder,
// are put on the disk, and only then does that file take the name. A full disk, a crash or a
// kill at any moment leaves the name as it was (missing, or the old file), never a part.
#include "game/whole_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "platform/dos/posix_io.h"
#include "platform/run/quit_signal.h"

namespace {

// A temporary this old is no save's any more: a save writes its few bytes in far less.
constexpr time_t kStaleSeconds = 60;

std::string FolderOf(const std::string& name) {
  const size_t slash = name.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return name.substr(0, slash);
}

std::string LeafOf(const std::string& name) {
  const size_t slash = name.rfind('/');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

bool SyncDescriptor(int fd) {
  for (;;) {
    if (::fsync(fd) == 0) return true;
    if (errno != EINTR) return false;
  }
}

// The folder's own entry for the new name reaches the disk too. Some file systems cannot sync
// a folder (EINVAL); the name is then as safe as they make it.
void SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  SyncDescriptor(fd);
  ::close(fd);
}

// The mode a file made by open(..., 0644) would get: mkstemp makes its file for its owner only.
// The owner keeps reading and writing whatever the mask says (the browser's file system starts
// with 0777), since the next save opens the file again.
mode_t NewFileMode() {
  const mode_t mask = ::umask(022);
  ::umask(mask);
  return (0644 & ~mask) | 0600;
}

bool NoHardLinksHere(int reason) {
  return reason == EPERM || reason == EMLINK || reason == ENOSYS || reason == EOPNOTSUPP;
}

// Gives the temporary file `temp` the name `name` without ever replacing what the name holds.
WholeFile LinkIntoPlace(const std::string& temp, const std::string& name) {
  if (::link(temp.c_str(), name.c_str()) == 0) return WholeFile::Written;
  if (errno == EEXIST) return WholeFile::Exists;
  if (!NoHardLinksHere(errno)) return WholeFile::Failed;
  // A file system without hard links: a rename, once the name is seen to be free.
  struct stat st = {};
  if (::lstat(name.c_str(), &st) == 0) {
    errno = EEXIST;
    return WholeFile::Exists;
  }
  if (errno != ENOENT) return WholeFile::Failed;
  return ::rename(temp.c_str(), name.c_str()) == 0 ? WholeFile::Written : WholeFile::Failed;
}

// mkstemp's six characters.
bool IsTemporarySuffix(const std::string& suffix) {
  if (suffix.size() != 6) return false;
  for (char c : suffix) {
    const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!alnum) return false;
  }
  return true;
}

// A temporary no save holds any more: old, and its lock free (a save holds it while it writes).
bool Abandoned(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st = {};
  const bool old =
      ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_mtime + kStaleSeconds < std::time(nullptr);
  const bool free = old && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  ::close(fd);
  return free;
}

}  // namespace

void RemoveStaleTemporaries(const std::string& name) {
  const std::string folder = FolderOf(name);
  const std::string prefix = "." + LeafOf(name) + ".";
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  std::vector<std::string> stale;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string leaf = entry->d_name;
    if (leaf.compare(0, prefix.size(), prefix) != 0 || !IsTemporarySuffix(leaf.substr(prefix.size())))
      continue;
    const std::string path = (folder == "/" ? "" : folder) + "/" + leaf;
    if (Abandoned(path)) stale.push_back(path);
  }
  ::closedir(dir);
  for (const std::string& path : stale) ::unlink(path.c_str());
}

WholeFile WriteFileWhole(const std::string& name, const std::string& bytes, WholeFileMode mode) {
  if (name.empty() || name.back() == '/') {
    errno = ENOENT;
    return WholeFile::Failed;
  }
  const std::string folder = FolderOf(name);
  std::string temp = (folder == "/" ? "" : folder) + "/." + LeafOf(name) + ".XXXXXX";
  std::vector<char> pattern(temp.begin(), temp.end());
  pattern.push_back('\0');
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) return WholeFile::Failed;
  temp = pattern.data();
  ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  // Held while the file is written: a save in another game does not take it for abandoned.
  ::flock(fd, LOCK_EX | LOCK_NB);
  bool whole = ::fchmod(fd, NewFileMode()) == 0;
  whole =
      whole && platform::WriteFully(fd, bytes.data(), bytes.size(), platform::QuitSignalled) == bytes.size();
  whole = whole && SyncDescriptor(fd);
  int reason = errno;
  if (::close(fd) != 0 && whole) {
    whole = false;
    reason = errno;
  }
  WholeFile result = WholeFile::Failed;
  if (whole) {
    if (mode == WholeFileMode::Replace) {
      result = ::rename(temp.c_str(), name.c_str()) == 0 ? WholeFile::Written : WholeFile::Failed;
    } else {
      result = LinkIntoPlace(temp, name);
    }
    reason = errno;
  }
  ::unlink(temp.c_str());  // gone already after a rename; after a link the name keeps the file
  if (result == WholeFile::Written) SyncFolder(folder);
  errno = reason;
  return result;
}
