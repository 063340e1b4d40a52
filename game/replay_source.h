// Where a replay's recording comes from: a file (relative to the game's folder, -C), or a link
// or fragment carrying it. Read and checked before anything runs, so that a replay that cannot
// be played writes nothing anywhere.
#pragma once
#include <string>

struct ReplaySource {
  std::string text;   // the recording
  std::string name;   // what its messages name
  int status = 0;     // 0, or the exit status: 2 for a bad argument, 1 for a file that cannot be read
  std::string error;  // one line when status is not 0
};

ReplaySource ReadReplay(const std::string& argument, const std::string& directory);
// The text of the file `name` in `directory` (empty: here); false with one line when unreadable.
bool ReadWholeFile(const std::string& name, const std::string& directory, std::string* text,
                   std::string* error);
