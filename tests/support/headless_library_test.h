// The test fixture of a fresh program on the headless machine with the library open, shared by
// the library's, the game's and the pictures' tests. By default SetUp starts the machine with
// the default options and opens the library; a fixture that needs another start (options of its
// own, a machine made with keys, the library left closed) overrides SetUp and calls the parts it
// needs. TearDown closes the library and stops the machine, whatever was started.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "fb/fb.h"
#include "platform/dos/dos_memory.h"
#include "platform/headless/headless_machine.h"
#include "platform/machine/platform.h"
#include "tests/support/headless_library.h"

namespace testsupport {

class HeadlessLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override { StartAndOpen(); }
  void TearDown() override { CloseProgram(); }

  // A fresh program on the headless machine with `options`; fails the test when it cannot start.
  static void StartMachine(const platform::HostOptions& options = {}) {
    std::string error;
    ASSERT_TRUE(StartHeadlessProgram(options, &error)) << error;
  }
  // FbOpen as the game calls it, on whatever machine is current; fails the test when the library
  // got no back buffer. The status it returned stays for OpenStatus().
  void OpenWithBackBuffer() {
    openStatus_ = OpenLibrary();
    ASSERT_NE(openStatus_, 0) << "no memory for the back buffer";
  }
  void StartAndOpen(const platform::HostOptions& options = {}) {
    ASSERT_NO_FATAL_FAILURE(StartMachine(options));
    ASSERT_NO_FATAL_FAILURE(OpenWithBackBuffer());
  }
  // What the last OpenWithBackBuffer's FbOpen returned (0 before one).
  int16_t OpenStatus() const { return openStatus_; }
  // FbOpen for a test that checks the status itself, without failing on 0.
  static int16_t Open() { return OpenLibrary(); }

  // Only for the headless machine: a fixture that starts another (the window's) must not ask.
  static platform::HeadlessMachine& Machine() {
    return static_cast<platform::HeadlessMachine&>(platform::Current());
  }
  // The back buffer's whole 64 KiB window.
  static uint8_t* Back() { return dosmem::Window(FbBufferSegment()); }

 private:
  int16_t openStatus_ = 0;
};

}  // namespace testsupport
