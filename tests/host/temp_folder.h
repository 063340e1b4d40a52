// A fresh temporary folder that is the working directory for one test.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

// Gives each test a newly made folder under /tmp as its working directory, then returns to the
// previous one before deleting the folder.
class InTempFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/gr_host_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
  }
  void TearDown() override {
    std::filesystem::current_path(old_);
    // A test may have dropped the owner's rights on the folder, which remove_all needs to empty
    // it.
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add);
    std::filesystem::remove_all(dir_);
  }
  std::filesystem::path dir_, old_;
};
