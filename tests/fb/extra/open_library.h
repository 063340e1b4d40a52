// A fresh program with the library open on a headless machine, and a temporary folder for
// the files a test writes.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "fb/fb.h"
#include "fb/fb_internal.h"
#include "host/host.h"
#include "platform/dos_files.h"
#include "platform/dos_memory.h"
#include "platform/headless/headless_machine.h"
#include "platform/xms.h"

class OpenLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    dosmem::Reset();
    ResetFbState();
    host::ResetHost();
    xms::Reset(xms::kDefaultKB);
    platform::HostOptions o;
    o.headless = true;
    std::string e;
    ASSERT_TRUE(FbStartMachine(o, &e)) << e;
    int32_t keep = 65536;
    ASSERT_EQ(FbOpen(keep), 8);
    FbSetMode(0x13);
  }
  void TearDown() override {
    FbClose();
    FbStopMachine();
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }

  platform::HeadlessMachine& Machine() { return static_cast<platform::HeadlessMachine&>(platform::Current()); }
  uint8_t* Back() { return FbBackBuffer(); }

  // A path in this test's own temporary folder.
  std::string TempPath(const std::string& name) {
    if (dir_.empty()) {
      char pattern[] = "/tmp/gr_extra_XXXXXX";
      dir_ = mkdtemp(pattern);
    }
    return dir_ + "/" + name;
  }

 private:
  std::string dir_;
};
