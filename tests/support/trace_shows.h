// Waiting on a running program's trace: whether a line holding some text turns up in time.
#pragma once
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

namespace testsupport {

// Waits up to `seconds` for a line of the trace file at `path` holding `text`.
inline bool TraceShows(const std::string& path, const std::string& text, int seconds) {
  const auto give = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < give) {
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
      if (line.find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

}  // namespace testsupport
