// A real giftrelay-server for a test: the built program on a port the system picks, its table a
// SQLite file in a folder of the test's own, stopped (by its own process id) when the test ends.
#pragma once
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"

namespace testsupport {

class TableServer {
 public:
  explicit TableServer(std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"--listen", "127.0.0.1:0", "--db", "sqlite:" + (folder_ / "table.db")};
    args.insert(args.end(), extra.begin(), extra.end());
    ProgramCall call(GR_SERVER, args);
    call.output = folder_ / "out.txt";
    call.errors = folder_ / "err.txt";
    pid_ = StartProgram(call);
    // It says where it listens once it does; a server that ends first has said why instead.
    const std::string tag = "listening on ";
    for (int i = 0; i < 1000 && url_.empty(); ++i) {
      const std::string out = Read("out.txt") + Read("err.txt");
      if (const size_t at = out.find(tag); at != std::string::npos) {
        const size_t end = out.find_first_of("/ \n", out.find("://", at) + 3);
        url_ = out.substr(at + tag.size(), end - at - tag.size());
      } else if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = -1;
        break;
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    }
  }
  ~TableServer() { Stop(); }
  TableServer(const TableServer&) = delete;
  TableServer& operator=(const TableServer&) = delete;

  // "http://127.0.0.1:PORT", or empty when it did not start (its messages in Messages()).
  const std::string& Url() const { return url_; }
  std::string Messages() const { return Read("out.txt") + Read("err.txt"); }
  void Stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    WaitForProgram(pid_);
    pid_ = -1;
  }

 private:
  std::string Read(const char* name) const {
    std::ifstream in(folder_ / name);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  TempFolder folder_{"gr_table_"};
  pid_t pid_ = -1;
  std::string url_;
};

}  // namespace testsupport
