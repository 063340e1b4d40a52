// The pool of worker processes that verify recordings: a bounded queue in front, each run
// bounded in wall time, a worker that dies or overruns replaced and only its entry failed.
#pragma once
#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "server/verification.h"

namespace server {

struct VerifierSettings {
  std::string program;   // this server's executable, started as a worker
  std::string pictures;  // the game's pictures
  std::string folder;    // the workers' working folder (nothing is written there)
  int64_t mostRetraces = 252310;
  int workers = 1;
  size_t queueLimit = 64;  // waiting verifications; more are refused
  std::chrono::milliseconds wallTime{2000};
};

class VerifierPool {
 public:
  explicit VerifierPool(VerifierSettings settings);
  ~VerifierPool();
  VerifierPool(const VerifierPool&) = delete;
  VerifierPool& operator=(const VerifierPool&) = delete;

  // The verification of `recording`, to come; nothing when the queue is full.
  std::optional<std::future<Verification>> Submit(std::string recording);
  // Workers started since the pool began, the first ones included: for tests of replacement.
  int WorkersStarted() const;
  size_t Waiting();

 private:
  struct Job {
    std::string recording;
    std::promise<Verification> promise;
  };
  struct Worker {
    pid_t pid = -1;
    int to = -1, from = -1;  // the socket of its requests, the pipe of its answers
  };
  void Serve();
  bool Start(Worker* worker);
  void Stop(Worker* worker);
  Verification Run(Worker* worker, const std::string& recording);

  VerifierSettings settings_;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<Job> queue_;
  bool stopping_ = false;
  std::atomic<int> started_ = 0;
  std::vector<std::thread> threads_;
};

// The worker's side: `giftrelay-server --verification-worker PICTURES FOLDER MOST_RETRACES`
// reads requests on descriptor 3 and answers on 4 until the server closes them. The status.
int RunVerificationWorker(int argc, char** argv);
constexpr const char* kWorkerArgument = "--verification-worker";

}  // namespace server
