// A fresh program with the headless machine and, optionally, the library open.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "fb/fb.h"
#include "host/host.h"
#include "platform/dos_memory.h"
#include "platform/headless/headless_machine.h"

class LibraryTest : public ::testing::Test {
 protected:
  void StartMachine(platform::HostOptions options = {}) {
    options.headless = true;
    dosmem::Reset(options.dosMemoryKB);
    ResetFbState();
    host::ResetHost();
    std::string error;
    ASSERT_TRUE(FbStartMachine(options, &error)) << error;
  }
  void SetUp() override { StartMachine(); }
  void TearDown() override {
    FbClose();
    FbStopMachine();
  }
  static int16_t Open() {
    const int32_t keep = 65536;
    return FbOpen(keep);
  }
  static platform::HeadlessMachine& Machine() {
    return static_cast<platform::HeadlessMachine&>(platform::Current());
  }
  static uint8_t* Back() { return dosmem::Window(FbBufferSegment()); }
};
