// The pool of verifying workers on its own: a worker kept for the next run, a worker that
// crashes or overruns replaced with only its run failed, and the queue's bound.
#include "server/verifier_pool.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "tests/server/codes.h"
#include "tests/support/temp_folder.h"

namespace {

class VerifierPoolTest : public testing::Test {
 protected:
  server::VerifierSettings Settings(const std::string& program) {
    server::VerifierSettings settings;
    settings.program = program;
    settings.pictures = std::string(GR_BINARY_DIR) + "/pictures";
    settings.folder = folder_.path();
    settings.workers = 1;
    settings.wallTime = std::chrono::seconds(20);
    return settings;
  }
  // A stand-in worker: a script that does `body` whatever it is asked.
  std::string Script(const std::string& name, const std::string& body) {
    const std::string path = folder_ / name;
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    ::chmod(path.c_str(), 0755);
    return path;
  }
  testsupport::TempFolder folder_{"gr_pool_"};
};

TEST_F(VerifierPoolTest, AWorkerVerifiesRunAfterRun) {
  server::VerifierPool pool(Settings(GR_SERVER));
  const std::string levelTen = servertest::Recording("level_ten.keys");
  std::string recording, error;
  ASSERT_TRUE(DecodeShareCode(servertest::CodeOf(levelTen), &recording, &error));
  for (int run = 0; run < 3; ++run) {
    const server::Verification verified = pool.Submit(recording)->get();
    EXPECT_EQ(verified.status, 0) << verified.error;
    EXPECT_EQ(verified.delivered, 48);
    EXPECT_EQ(verified.level, 10);
    EXPECT_EQ(verified.playedGames, 1);
  }
  EXPECT_EQ(pool.WorkersStarted(), 1);
}

TEST_F(VerifierPoolTest, AWorkerThatDiesOrOverrunsFailsOnlyItsRunAndIsReplaced) {
  struct Case {
    const char* what;
    std::string body;
    const char* says;
  };
  const Case cases[] = {
      {"a crash", "kill -SEGV $$", "crashed"},
      {"an exit without an answer", "exit 0", "crashed"},
      {"a garbled answer", "echo nonsense >&4; sleep 5", "no answer"},
      {"a run that never ends", "exec sleep 60", "too long"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    server::VerifierSettings settings = Settings(Script("worker.sh", c.body));
    settings.wallTime = std::chrono::milliseconds(300);
    server::VerifierPool pool(settings);
    for (int run = 0; run < 2; ++run) {
      const server::Verification failed = pool.Submit("# start-time 12:00:00.00\n")->get();
      EXPECT_EQ(failed.status, 422);
      EXPECT_NE(failed.error.find(c.says), std::string::npos) << failed.error;
    }
    // The next run has a fresh worker.
    EXPECT_EQ(pool.WorkersStarted(), 2);
  }
}

TEST_F(VerifierPoolTest, AWorkerThatStopsReadingFailsTheNextRunWithoutASignal) {
  // It answers one request, then closes its requests: the next cannot be written to it, which
  // fails that run instead of ending the program that writes with SIGPIPE.
  server::VerifierSettings settings = Settings(Script(
      "once.sh",
      "read -r n <&3; head -c \"$n\" <&3 >/dev/null; echo 'ok 1 5 2 0 100' >&4; exec 3<&-; exec sleep 5"));
  server::VerifierPool pool(settings);
  const server::Verification first = pool.Submit("abc")->get();
  EXPECT_EQ(first.status, 0) << first.error;
  EXPECT_EQ(first.delivered, 5);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const server::Verification second = pool.Submit("abc")->get();
  EXPECT_EQ(second.status, 422);
  EXPECT_NE(second.error.find("crashed"), std::string::npos) << second.error;
  EXPECT_EQ(pool.Submit("abc")->get().status, 0);
  EXPECT_EQ(pool.WorkersStarted(), 2);
}

TEST_F(VerifierPoolTest, TheQueueRefusesBeyondItsBound) {
  server::VerifierSettings settings = Settings(Script("slow.sh", "exec sleep 60"));
  settings.queueLimit = 3;
  settings.wallTime = std::chrono::milliseconds(500);
  server::VerifierPool pool(settings);
  std::vector<std::future<server::Verification>> taken;
  // One in the worker's hands and three waiting; the next has no place.
  for (int i = 0; i < 4; ++i) {
    std::optional<std::future<server::Verification>> pending = pool.Submit("x");
    ASSERT_TRUE(pending.has_value()) << i;
    taken.push_back(std::move(*pending));
    if (i == 0) {
      while (pool.Waiting() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  EXPECT_FALSE(pool.Submit("x").has_value());
  for (auto& future : taken) EXPECT_EQ(future.get().status, 422);
  EXPECT_TRUE(pool.Submit("x").has_value());
}

}  // namespace
