// An X server (Xvfb, no window manager) of a test's own, gone with the object, and whether the
// tools a test drives it with are installed.
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>

namespace testsupport {

// Whether `tool` is a command on the PATH.
inline bool HaveTool(const std::string& tool) {
  return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

class OwnXServer {
 public:
  // Starts one with a screen of `screen` (WIDTHxHEIGHTxDEPTH). The server picks a free display
  // number itself and says which once it takes connections (-displayfd), so that tests started
  // at the same moment never share one. Display() is empty when none could be started.
  explicit OwnXServer(const std::string& screen = "1280x1024x24") {
    for (int attempt = 0; attempt < 3 && display_.empty(); ++attempt) Start(screen);
  }
  ~OwnXServer() { Stop(); }
  OwnXServer(const OwnXServer&) = delete;
  OwnXServer& operator=(const OwnXServer&) = delete;

  const std::string& Display() const { return display_; }

  // Ends it at once, as a server that goes away under its clients.
  void Kill() { End(SIGKILL); }
  // Ends it in order.
  void Stop() { End(SIGTERM); }

 private:
  void Start(const std::string& screen) {
    int told[2];
    if (::pipe2(told, O_CLOEXEC) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::prctl(PR_SET_PDEATHSIG, SIGTERM);  // a test killed from outside takes its server along
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 1);
      ::dup2(null, 2);
      ::fcntl(told[1], F_SETFD, 0);  // kept open across exec, for the server to write to
      const std::string fd = std::to_string(told[1]);
      // -noreset: the server would start afresh when its first client leaves, and turn the
      // next one away meanwhile.
      ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
               "-noreset", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(told[1]);
    std::string number;
    if (pid_ > 0) {
      // The number and a newline, once the server listens; nothing if it ends first.
      const auto give = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      pollfd wait{told[0], POLLIN, 0};
      while (std::chrono::steady_clock::now() < give && ::poll(&wait, 1, 100) >= 0) {
        if (!(wait.revents & (POLLIN | POLLHUP))) continue;
        char c = 0;
        if (::read(told[0], &c, 1) != 1 || c == '\n') break;
        number += c;
      }
    }
    ::close(told[0]);
    if (pid_ > 0 && !number.empty() && number.find_first_not_of("0123456789") == std::string::npos) {
      display_ = ":" + number;
      return;
    }
    Stop();
  }
  void End(int signal) {
    if (pid_ > 0) {
      ::kill(pid_, signal);
      ::waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
  }

  pid_t pid_ = -1;
  std::string display_;
};

}  // namespace testsupport
