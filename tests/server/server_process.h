// A giftrelay-server started for a test: on 127.0.0.1 at a port the system chooses, with its
// table in the test's own database, stopped (SIGTERM) when the object goes; and a client for it.
#pragma once
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"

namespace servertest {

struct Reply {
  int status = 0;  // 0: no answer at all
  std::string body;
  nlohmann::json json;  // the body read as JSON (null when it is not)
  std::string retryAfter;
};

class ServerProcess {
 public:
  // Starts the server with `database` (a --db argument) and further `arguments`.
  ServerProcess(const std::string& database, std::vector<std::string> arguments = {}) {
    // A wall time for each verification that a machine busy with other tests (or a build under
    // the sanitizers) keeps to; a test of overrunning gives its own, which comes later and wins.
    std::vector<std::string> args = {"--listen",      "127.0.0.1:0", "--db",
                                     database,        "--pictures",  std::string(GR_BINARY_DIR) + "/pictures",
                                     "--verify-time", "30"};
    args.insert(args.end(), arguments.begin(), arguments.end());
    testsupport::ProgramCall call(GR_SERVER, args);
    call.output = folder_ / "out.txt";
    call.errors = folder_ / "err.txt";
    pid_ = testsupport::StartProgram(call);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (port_ == 0 && std::chrono::steady_clock::now() < deadline) {
      std::ifstream out(folder_ / "out.txt");
      std::string line;
      if (std::getline(out, line) && line.find("listening on http://127.0.0.1:") != std::string::npos) {
        port_ = std::stoi(line.substr(line.find("127.0.0.1:") + 10));
        break;
      }
      if (::waitpid(pid_, &status_, WNOHANG) == pid_) {
        pid_ = -1;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (port_ == 0) throw std::runtime_error("the server did not start: " + Errors());
  }
  ~ServerProcess() { Stop(); }
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  // Stops it with SIGTERM; its exit status (minus the signal that ended it).
  int Stop() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      while (::waitpid(pid_, &status_, 0) < 0 && errno == EINTR) {}
      pid_ = -1;
    }
    return WIFEXITED(status_) ? WEXITSTATUS(status_) : -WTERMSIG(status_);
  }
  int port() const { return port_; }
  pid_t pid() const { return pid_; }
  std::string Errors() const { return testsupport::detail::ReadAll(folder_ / "err.txt"); }

  std::unique_ptr<httplib::Client> Client() const {
    auto client = std::make_unique<httplib::Client>("127.0.0.1", port_);
    client->set_connection_timeout(10);
    client->set_read_timeout(30);
    client->set_write_timeout(30);
    return client;
  }
  Reply Get(const std::string& path) const { return Read(Client()->Get(path)); }
  Reply Post(const std::string& path, const std::string& body) const {
    return Read(Client()->Post(path, body, "application/json"));
  }
  Reply Submit(const std::string& code, const std::string& name) const {
    return Post("/api/v1/entries", nlohmann::json{{"code", code}, {"name", name}}.dump());
  }
  Reply Delete(const std::string& path, const httplib::Headers& headers = {}) const {
    return Read(Client()->Delete(path, headers));
  }

  static Reply Read(const httplib::Result& result) {
    Reply reply;
    if (!result) return reply;
    reply.status = result->status;
    reply.body = result->body;
    reply.json = nlohmann::json::parse(result->body, nullptr, false);
    if (reply.json.is_discarded()) reply.json = nullptr;
    reply.retryAfter = result->get_header_value("Retry-After");
    return reply;
  }

 private:
  testsupport::TempFolder folder_{"gr_server_"};
  pid_t pid_ = -1;
  int status_ = 0;
  int port_ = 0;
};

}  // namespace servertest
