// Keeping the record's game beside the record.
#include "game/record_game.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "game/record.h"
#include "host/host.h"

namespace {

// The map of a game's end is shown this long in the kept recording before it ends the run.
constexpr long long kMapRetraces = 140;

bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t put = ::write(fd, text.data() + done, text.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    done += static_cast<size_t>(put);
  }
  return true;
}

}  // namespace

bool WriteFileWhole(const std::string& name, const std::string& text, std::string* error) {
  std::string pattern = "." + name + ".XXXXXX";
  std::vector<char> temp(pattern.begin(), pattern.end());
  temp.push_back('\0');
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) {
    *error = "cannot write " + name + " (" + std::strerror(errno) + ")";
    return false;
  }
  ::fchmod(fd, 0644);
  const bool written = WriteAll(fd, text) && ::fsync(fd) == 0;
  const int reason = errno;
  const bool closed = ::close(fd) == 0;
  if (!written || !closed || ::rename(temp.data(), name.c_str()) != 0) {
    const int why = !written ? reason : errno;
    ::unlink(temp.data());
    *error = "cannot write " + name + " (" + std::strerror(why) + ")";
    return false;
  }
  // The rename itself is on the disk once the folder is.
  const int dir = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

void KeepRecordGame(bool ending) {
  if (host::Replaying() || !RecordKeepable()) return;
  std::string text = host::RecordingSoFar();
  // The kept game ends the run by itself, after its map, so that watching it ends too.
  const bool endsInQuit = text.size() >= 6 && text.compare(text.size() - 6, 6, " Quit\n") == 0;
  if (!endsInQuit) text += std::to_string(host::RetracesSoFar() + (ending ? 0 : kMapRetraces)) + " Quit\n";
  std::string error;
  if (!WriteFileWhole(kRecordGameFile, text, &error)) {
    std::fprintf(stderr, "giftrelay: %s: the record's game is not kept\n", error.c_str());
    std::fflush(stderr);
  }
}
