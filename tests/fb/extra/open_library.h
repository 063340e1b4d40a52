// A fresh program with the library open on a headless machine, and a temporary folder for
// the files a test writes.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "fb/fb.h"
#include "fb/fb_internal.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/dos_memory.h"
#include "platform/dos/xms.h"
#include "platform/headless/headless_machine.h"
#include "tests/support/headless_library_test.h"
#include "tests/support/temp_folder.h"

class OpenLibrary : public testsupport::HeadlessLibraryTest {
 protected:
  // The machine's start also gives a fresh extended-memory store of the default size.
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(HeadlessLibraryTest::SetUp());
    ASSERT_EQ(OpenStatus(), 8);
    FbSetMode(0x13);
  }

  // A path in this test's own temporary folder.
  std::string TempPath(const std::string& name) {
    if (!folder_) folder_.emplace("gr_extra_");
    return *folder_ / name;
  }

 private:
  std::optional<testsupport::TempFolder> folder_;
};
