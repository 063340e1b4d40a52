// Reading a file the user names for a run (a recording, a --keys script) whole, without ever
// waiting on it or taking more than a cap: a pipe, a device or a directory of that name is
// refused in one line, as is a file past the cap, before a byte of it is read.
#pragma once
#include <cstddef>
#include <string>

namespace platform {

// The bytes of the regular file at `path`; false with one line in `error` ("NAME: not a
// regular file", "NAME: too large (... bytes, at most ...)", "NAME: cannot read (reason)"),
// NAME being `shownName` (the path when empty) as messages quote names.
bool ReadBoundedFile(const std::string& path, size_t most, std::string* text, std::string* error,
                     const std::string& shownName = "");

}  // namespace platform
