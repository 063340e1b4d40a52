// Runs a check as an ordinary user, so that a test of what file modes refuse also runs as root
// (as CI does), where the modes bind nothing.
#pragma once
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>

namespace testsupport {

// Runs `check` with the rights of an ordinary user. Under root it runs in a child process
// that has become the user "nobody" for good, after `folder` and all it holds were handed to
// that user; the child's failed expectations are printed as they happen and fail the test.
inline void AsUnprivilegedUser(const std::filesystem::path& folder, const std::function<void()>& check) {
  if (::geteuid() != 0) {
    check();
    return;
  }
  const passwd* nobody = ::getpwnam("nobody");
  const uid_t uid = nobody != nullptr ? nobody->pw_uid : 65534;
  const gid_t gid = nobody != nullptr ? nobody->pw_gid : 65534;
  ASSERT_EQ(::chown(folder.c_str(), uid, gid), 0) << folder;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    ASSERT_EQ(::lchown(entry.path().c_str(), uid, gid), 0) << entry.path();
  std::fflush(nullptr);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0 || ::geteuid() == 0) {
      std::fprintf(stderr, "cannot become the user nobody\n");
      ::_exit(2);
    }
    check();
    std::fflush(nullptr);
    ::_exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "the check as the user nobody failed (see above); wait status " << status;
}

}  // namespace testsupport
