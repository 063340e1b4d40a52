// Opening and reading regular files whole, and the folders messages name.
#include "platform/files/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#include "platform/command_line/quoted_field.h"

namespace platform {

// Reads a regular file to its end under a byte cap and describes the outcome as a FileReading,
// which FileReadingProblem puts into words and ReadBoundedFile turns into either the text or one
// error line. Once the open succeeds, ReadRegularFile owns the descriptor, so both the early
// refusal and the end of the loop close it. The folder functions only build quoted names for
// messages.
FileReading ReadRegularFile(const std::string& path, uint64_t mostBytes) {
  FileReading reading;
  const RegularFile file = OpenRegularFile(path, O_RDONLY);
  if (file.fd < 0) {
    reading.error = file.error;
    reading.kind = file.kind;
    return reading;
  }
  reading.size = static_cast<uint64_t>(file.size);
  if (reading.size > mostBytes) {
    reading.tooLarge = true;
    ::close(file.fd);
    return reading;
  }
  reading.bytes.reserve(static_cast<size_t>(reading.size));
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(file.fd, buffer, sizeof buffer);
    // A signal that arrives before any byte is read is no failure, so the read is tried again.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      reading.error = errno;
      break;
    }
    if (got == 0) {
      reading.ok = true;
      break;
    }
    // Checked before appending, so `bytes` never passes the cap: with a cap of 10 and 8 bytes
    // held, a piece of 2 is kept and one of 3 is refused.
    if (reading.bytes.size() + static_cast<size_t>(got) > mostBytes) {
      reading.tooLarge = true;
      break;
    }
    reading.bytes.append(buffer, static_cast<size_t>(got));
  }
  ::close(file.fd);
  // A failed reading hands back no partial contents; `size` and the reason stay for
  // FileReadingProblem.
  if (!reading.ok) reading.bytes.clear();
  return reading;
}

std::string KindOfName(mode_t kind) {
  if (kind == S_IFDIR) return "a folder";
  if (kind == S_IFIFO) return "a pipe";
  if (kind == S_IFSOCK) return "a socket";
  return "a device";
}

std::string FileReadingProblem(const FileReading& reading, uint64_t mostBytes) {
  if (reading.ok) return "";
  if (reading.tooLarge) {
    // A file that grew past the cap while it was read.
    if (reading.size <= mostBytes) return "too large (more than " + std::to_string(mostBytes) + " bytes)";
    return "too large (" + std::to_string(reading.size) + " bytes, at most " + std::to_string(mostBytes) +
           ")";
  }
  if (reading.error != 0) return std::string("cannot read (") + std::strerror(reading.error) + ")";
  return "not a regular file";
}

bool ReadBoundedFile(const std::string& path, size_t most, std::string* text, std::string* error,
                     const std::string& shownName) {
  FileReading reading = ReadRegularFile(path, most);
  if (!reading.ok) {
    *error = QuotedName(shownName.empty() ? path : shownName) + ": " + FileReadingProblem(reading, most);
    return false;
  }
  *text = std::move(reading.bytes);
  return true;
}

std::string FolderNamed(const std::string& folder) {
  std::error_code ec;
  const std::filesystem::path here = std::filesystem::current_path(ec);
  if (ec) return QuotedName(folder.empty() ? std::string(".") : folder);
  // From /home/u, "../a/" normalizes to /home/a/, and the next line drops the last slash but
  // spares the root. An absolute `folder` replaces `here`.
  std::string full = (here / folder).lexically_normal().string();
  if (full.size() > 1 && full.back() == '/') full.pop_back();
  return QuotedName(full);
}

std::string FolderOfFile(const std::string& path) {
  return FolderNamed(std::filesystem::path(path).parent_path().string());
}

}  // namespace platform
