// A fresh program with the headless machine and, optionally, the library open.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "fb/fb.h"
#include "platform/dos/dos_memory.h"
#include "platform/headless/headless_machine.h"
#include "tests/support/headless_library.h"

// Starts a headless machine for each test and closes the program afterwards; the library stays
// closed until the test calls Open.
class LibraryTest : public ::testing::Test {
 protected:
  void StartMachine(const platform::HostOptions& options = {}) {
    std::string error;
    ASSERT_TRUE(testsupport::StartHeadlessProgram(options, &error)) << error;
  }
  void SetUp() override { StartMachine(); }
  void TearDown() override { testsupport::CloseProgram(); }
  static int16_t Open() { return testsupport::OpenLibrary(); }
  // The cast is valid only while the machine started by StartMachine is the current one, so call
  // it between SetUp and TearDown.
  static platform::HeadlessMachine& Machine() {
    return static_cast<platform::HeadlessMachine&>(platform::Current());
  }
  static uint8_t* Back() { return dosmem::Window(FbBufferSegment()); }
};
