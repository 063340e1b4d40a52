// A fresh program on the headless machine with the library open: the start shared by tests,
// benchmarks and fuzz targets.
#pragma once
#include <cstdint>
#include <string>

#include "fb/fb.h"
#include "fb/fb_state.h"
#include "platform/command_line/options.h"
#include "platform/dos/dos_memory.h"

namespace testsupport {

// A fresh program on the headless machine with `options`, whatever they say of a window.
inline bool StartHeadlessProgram(platform::HostOptions options = {}, std::string* error = nullptr) {
  options.headless = true;
  std::string ignored;
  return FbStartMachine(options, error != nullptr ? error : &ignored);
}

// FbOpen as the game calls it, leaving 64 KiB of the host heap to the program; the library's
// status (0 when the back buffer could not be had).
inline int16_t OpenLibrary() {
  const int32_t keep = 65536;
  return FbOpen(keep);
}

inline void CloseProgram() {
  FbClose();
  FbStopMachine();
}

// StartHeadlessProgram and OpenLibrary for the object's life; CloseProgram when it goes.
struct HeadlessLibrary {
  explicit HeadlessLibrary(const platform::HostOptions& options = {}) {
    ok = StartHeadlessProgram(options, &error) && OpenLibrary() != 0;
  }
  ~HeadlessLibrary() { CloseProgram(); }
  HeadlessLibrary(const HeadlessLibrary&) = delete;
  HeadlessLibrary& operator=(const HeadlessLibrary&) = delete;

  bool ok = false;
  std::string error;
};

}  // namespace testsupport
