// An X server (Xvfb, no window manager) of a test's own, gone with the object, and whether the
// tools a test drives it with are installed.
#pragma once
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>

namespace testsupport {

// Whether `tool` is a command on the PATH.
inline bool HaveTool(const std::string& tool) {
  return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

class OwnXServer {
 public:
  // Starts one with a screen of `screen` (WIDTHxHEIGHTxDEPTH). Other X servers on the machine
  // may share the socket namespace while their lock files are out of sight, so a display number
  // is taken only once the server there is known to be this one: it answers with the resolution
  // it was started with. Display() is empty when none could be started.
  explicit OwnXServer(const std::string& screen = "1280x1024x24") {
    for (int attempt = 0; attempt < 8 && display_.empty(); ++attempt) {
      const int number = 300 + static_cast<int>((::getpid() * 13 + attempt * 97 + std::time(nullptr)) % 600);
      Start(screen, number, 61 + (number * 7 + attempt) % 120);
    }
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
  void Start(const std::string& screen, int number, int dpi) {
    const std::string display = ":" + std::to_string(number), resolution = std::to_string(dpi);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::prctl(PR_SET_PDEATHSIG, SIGTERM);  // a test killed from outside takes its server along
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 1);
      ::dup2(null, 2);
      // -noreset: the server would start afresh when its first client leaves, and turn the
      // next one away meanwhile.
      ::execlp("Xvfb", "Xvfb", display.c_str(), "-screen", "0", screen.c_str(), "-dpi", resolution.c_str(),
               "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    if (pid_ < 0) return;
    const std::string ask = "xdpyinfo -display " + display + " 2>/dev/null | grep -q 'resolution: *" +
                            resolution + "x" + resolution + " dots'";
    for (int tries = 0; tries < 100; ++tries) {
      if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {  // the number was taken
        pid_ = -1;
        return;
      }
      if (std::system(ask.c_str()) == 0) {
        display_ = display;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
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
