// Worker processes started with posix_spawn (safe from a server full of threads), one thread of
// the server driving each, a request and its answer over a pair of pipes.
#include "server/verifier_pool.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace server {
namespace {

// Writes to a worker's socket; a worker gone is a failed write, never a SIGPIPE to the server.
bool SendAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t wrote = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    done += static_cast<size_t>(wrote);
  }
  return true;
}

bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    done += static_cast<size_t>(wrote);
  }
  return true;
}

enum class Answer { kLine, kTimedOut, kEnded };

// Reads up to a newline, waiting no later than `deadline`.
Answer ReadLine(int fd, std::chrono::steady_clock::time_point deadline, std::string* line) {
  line->clear();
  for (;;) {
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return Answer::kTimedOut;
    pollfd p = {fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) return Answer::kTimedOut;
    if (ready < 0) return Answer::kEnded;
    char buffer[512];
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return Answer::kEnded;
    line->append(buffer, static_cast<size_t>(got));
    if (const size_t end = line->find('\n'); end != std::string::npos) {
      line->resize(end);
      return Answer::kLine;
    }
    if (line->size() > 4096) return Answer::kEnded;
  }
}

// Reads exactly `size` bytes; false at an end before them.
bool ReadExactly(int fd, size_t size, std::string* bytes) {
  bytes->resize(size);
  size_t done = 0;
  while (done < size) {
    const ssize_t got = ::read(fd, bytes->data() + done, size - done);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    done += static_cast<size_t>(got);
  }
  return true;
}

Verification Failed(int status, const std::string& error) {
  Verification v;
  v.status = status;
  v.error = error;
  return v;
}

}  // namespace

VerifierPool::VerifierPool(VerifierSettings settings) : settings_(std::move(settings)) {
  for (int i = 0; i < std::max(1, settings_.workers); ++i) threads_.emplace_back([this] { Serve(); });
}

VerifierPool::~VerifierPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  ready_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

std::optional<std::future<Verification>> VerifierPool::Submit(std::string recording) {
  std::lock_guard lock(mutex_);
  if (stopping_ || queue_.size() >= settings_.queueLimit) return std::nullopt;
  queue_.push_back(Job{std::move(recording), {}});
  std::future<Verification> future = queue_.back().promise.get_future();
  ready_.notify_one();
  return future;
}

int VerifierPool::WorkersStarted() const { return started_; }

size_t VerifierPool::Waiting() {
  std::lock_guard lock(mutex_);
  return queue_.size();
}

void VerifierPool::Serve() {
  Worker worker;
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      ready_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
      if (queue_.empty()) break;  // stopping, with nothing left to do
      job = std::move(queue_.front());
      queue_.pop_front();
    }
    job.promise.set_value(Run(&worker, job.recording));
  }
  Stop(&worker);
}

bool VerifierPool::Start(Worker* worker) {
  // Requests over a socket (sent without SIGPIPE), answers over a pipe.
  int request[2], answer[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, request) != 0) return false;
  if (::pipe2(answer, O_CLOEXEC) != 0) {
    ::close(request[0]);
    ::close(request[1]);
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, request[1], 3);
  posix_spawn_file_actions_adddup2(&actions, answer[1], 4);
  const std::string most = std::to_string(settings_.mostRetraces);
  std::vector<char*> argv = {const_cast<char*>(settings_.program.c_str()),
                             const_cast<char*>(kWorkerArgument),
                             const_cast<char*>(settings_.pictures.c_str()),
                             const_cast<char*>(settings_.folder.c_str()),
                             const_cast<char*>(most.c_str()),
                             nullptr};
  // The server's threads block its ending signals; a worker takes them as any program does.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  for (int s : {SIGPIPE, SIGINT, SIGTERM, SIGHUP}) sigaddset(&defaults, s);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = -1;
  const int spawned =
      posix_spawn(&pid, settings_.program.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  ::close(request[1]);
  ::close(answer[1]);
  if (spawned != 0) {
    ::close(request[0]);
    ::close(answer[0]);
    return false;
  }
  ++started_;
  worker->pid = pid;
  worker->to = request[0];
  worker->from = answer[0];
  return true;
}

void VerifierPool::Stop(Worker* worker) {
  if (worker->pid < 0) return;
  ::close(worker->to);
  ::close(worker->from);
  ::kill(worker->pid, SIGKILL);
  while (::waitpid(worker->pid, nullptr, 0) < 0 && errno == EINTR) {}
  *worker = Worker{};
}

Verification VerifierPool::Run(Worker* worker, const std::string& recording) {
  // A worker that died while it waited (killed from outside) is no fault of this entry's.
  if (worker->pid >= 0 && ::waitpid(worker->pid, nullptr, WNOHANG) == worker->pid) {
    ::close(worker->to);
    ::close(worker->from);
    *worker = Worker{};
  }
  if (worker->pid < 0 && !Start(worker)) return Failed(503, "the server cannot start a verification now");
  const auto deadline = std::chrono::steady_clock::now() + settings_.wallTime;
  std::string line;
  const Answer answer = SendAll(worker->to, std::to_string(recording.size()) + "\n" + recording)
                            ? ReadLine(worker->from, deadline, &line)
                            : Answer::kEnded;
  if (answer != Answer::kLine) {
    // Dead or overrun: this entry fails, and the next one gets a fresh worker.
    const bool overran = answer == Answer::kTimedOut;
    Stop(worker);
    return Failed(422, overran ? "the recording takes too long to verify"
                               : "the recording could not be verified (its run crashed)");
  }
  // A worker that answers nonsense is no longer trusted with the next run.
  if (line.rfind("ok ", 0) != 0 && line.rfind("fail ", 0) != 0) Stop(worker);
  return VerificationOfLine(line);
}

int RunVerificationWorker(int argc, char** argv) {
  if (argc != 5) return 2;
  const std::string pictures = argv[2], folder = argv[3];
  const int64_t mostRetraces = std::strtoll(argv[4], nullptr, 10);
  // Nothing of the server's is kept open in a worker.
  for (int fd = 5; fd < 1024; ++fd) ::close(fd);
#if !defined(__SANITIZE_ADDRESS__)
  // A run that runs away with memory ends as a crash, failing its entry, not the machine.
  const rlimit memory = {1ul << 30, 1ul << 30};
  ::setrlimit(RLIMIT_AS, &memory);
#endif
  const rlimit noCore = {0, 0};
  ::setrlimit(RLIMIT_CORE, &noCore);
  for (;;) {
    std::string header;
    char c = 0;
    while (::read(3, &c, 1) == 1 && c != '\n') {
      header += c;
      if (header.size() > 20) return 2;
    }
    if (c != '\n') return 0;  // the server closed the requests: done
    std::string recording;
    const unsigned long long size = std::strtoull(header.c_str(), nullptr, 10);
    if (size > (64u << 20) || !ReadExactly(3, size, &recording)) return 0;
    const Verification verification = VerifyHere(recording, pictures, folder, mostRetraces);
    if (!WriteAll(4, VerificationLine(verification) + "\n")) return 0;
  }
}

}  // namespace server
