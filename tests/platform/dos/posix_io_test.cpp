// Whole transfers on descriptors: a read that waits on a pipe and is interrupted by signals
// goes on waiting, unless the caller says the signal asked it to give up.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/dos/posix_io.h"
#include "tests/support/temp_folder.h"

namespace {

std::atomic<bool> gEndAsked{false};
bool EndAsked() { return gEndAsked; }

void Nothing(int) {}

class InterruptedRead : public ::testing::Test {
 protected:
  void SetUp() override {
    // Without SA_RESTART, as the quit signals are installed: a waiting read returns EINTR.
    struct sigaction action = {};
    action.sa_handler = Nothing;
    sigemptyset(&action.sa_mask);
    ASSERT_EQ(::sigaction(SIGUSR1, &action, &before_), 0);
    ASSERT_EQ(::pipe(fds_), 0);
    gEndAsked = false;
  }
  void TearDown() override {
    ::sigaction(SIGUSR1, &before_, nullptr);
    ::close(fds_[0]);
    ::close(fds_[1]);
  }

  // Reads one byte from the empty pipe while another thread interrupts the read again and
  // again; after half a second that thread writes a byte, which a read still waiting gets.
  size_t ReadWhileInterrupted(platform::GiveUp giveUp) {
    const pthread_t reader = ::pthread_self();
    std::atomic<bool> done{false};
    std::thread interrupter([&] {
      const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
      while (!done && std::chrono::steady_clock::now() < until) {
        ::pthread_kill(reader, SIGUSR1);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      if (!done) (void)!::write(fds_[1], "x", 1);
    });
    char byte = 0;
    const size_t got = platform::ReadFully(fds_[0], &byte, 1, giveUp);
    done = true;
    interrupter.join();
    return got;
  }

  int fds_[2] = {-1, -1};
  struct sigaction before_ = {};
};

TEST_F(InterruptedRead, GoesOnWaitingThroughSignalsThatAskNothing) {
  EXPECT_EQ(ReadWhileInterrupted(nullptr), 1u);
  EXPECT_EQ(ReadWhileInterrupted(EndAsked), 1u);
}

TEST_F(InterruptedRead, GivesUpWhenTheSignalAskedTheProgramToEnd) {
  gEndAsked = true;
  EXPECT_EQ(ReadWhileInterrupted(EndAsked), 0u);
}

}  // namespace
