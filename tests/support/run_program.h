// Running a built program from a test: fork and exec with the arguments as they are (no shell,
// so nothing needs quoting and nothing is read twice), in a folder of the test's choosing, with
// the environment changed as asked, standard input from a file and both output streams to files
// that are read back.
#pragma once
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/temp_folder.h"

extern char** environ;

namespace testsupport {

// A variable the program is given (`value`) or not given (no value), whatever this process has.
struct EnvironmentChange {
  std::string name;
  std::optional<std::string> value;
};

struct ProgramCall {
  explicit ProgramCall(std::string file, std::vector<std::string> arguments = {})
      : program(std::move(file)), args(std::move(arguments)) {}

  std::string program;            // the file run
  std::vector<std::string> args;  // after the program's name
  std::string name;               // the name it is given (argv[0]); empty: `program`
  std::filesystem::path folder;   // where it runs; empty: where the test runs
  std::vector<EnvironmentChange> environment;
  std::filesystem::path input = "/dev/null";
  // Where its standard output and error go, relative paths (as `input`) from where the test runs,
  // not from `folder`. Empty: RunProgram catches them in files of its own; StartProgram leaves
  // the stream as the test's.
  std::filesystem::path output, errors;
};

struct ProgramResult {
  int status = -1;       // the exit status, or minus the signal that ended the program
  std::string out, err;  // what it wrote to `output` and `errors`
};

namespace detail {

inline std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The environment the program gets: this process's, with `changes` applied in order.
inline std::vector<std::string> ChangedEnvironment(const std::vector<EnvironmentChange>& changes) {
  std::vector<std::string> all;
  for (char** e = environ; *e != nullptr; ++e) all.emplace_back(*e);
  for (const EnvironmentChange& change : changes) {
    const std::string prefix = change.name + "=";
    std::erase_if(all, [&](const std::string& entry) { return entry.rfind(prefix, 0) == 0; });
    if (change.value) all.push_back(prefix + *change.value);
  }
  return all;
}

inline std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

// In the child: `path` opened as stream `fd`; false when it cannot be.
inline bool Redirect(const char* path, int fd, int flags) {
  const int opened = ::open(path, flags | O_CLOEXEC, 0644);
  if (opened < 0) return false;
  const bool moved = ::dup2(opened, fd) == fd;
  ::close(opened);
  return moved;
}

}  // namespace detail

// Starts the program and returns its process id (-1 when there could be no process). Everything
// is made ready before the fork, so that the child calls only what is safe between fork and exec;
// when it cannot run the program it exits with 120 (folder), 121 (streams) or 127 (exec).
inline pid_t StartProgram(const ProgramCall& call) {
  std::vector<std::string> args = {call.name.empty() ? call.program : call.name};
  args.insert(args.end(), call.args.begin(), call.args.end());
  std::vector<std::string> environment = detail::ChangedEnvironment(call.environment);
  const std::vector<char*> argv = detail::Pointers(args), envp = detail::Pointers(environment);
  const std::string folder = call.folder.string(), input = call.input.string();
  const std::string output = call.output.string(), errors = call.errors.string();
  std::fflush(nullptr);  // nothing buffered here is written twice
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  if (!detail::Redirect(input.c_str(), STDIN_FILENO, O_RDONLY)) ::_exit(121);
  if (!output.empty() && !detail::Redirect(output.c_str(), STDOUT_FILENO, O_WRONLY | O_CREAT | O_TRUNC))
    ::_exit(121);
  if (!errors.empty() && !detail::Redirect(errors.c_str(), STDERR_FILENO, O_WRONLY | O_CREAT | O_TRUNC))
    ::_exit(121);
  if (!folder.empty() && ::chdir(folder.c_str()) != 0) ::_exit(120);
  ::execve(call.program.c_str(), argv.data(), envp.data());
  ::_exit(127);
}

// Waits for a program StartProgram started: its exit status, or minus the signal that ended it.
inline int WaitForProgram(pid_t pid) {
  int wstatus = 0;
  while (::waitpid(pid, &wstatus, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -WTERMSIG(wstatus);
}

// Runs the program to its end; its status and what it wrote. Output that `call` sends nowhere
// in particular is caught in a folder of this call's own.
inline ProgramResult RunProgram(ProgramCall call) {
  std::optional<TempFolder> caught;
  if (call.output.empty() || call.errors.empty()) caught.emplace("gr_run_");
  if (call.output.empty()) call.output = *caught / "out.txt";
  if (call.errors.empty()) call.errors = *caught / "err.txt";
  ProgramResult result;
  const pid_t pid = StartProgram(call);
  if (pid < 0) return result;
  result.status = WaitForProgram(pid);
  result.out = detail::ReadAll(call.output);
  result.err = detail::ReadAll(call.errors);
  return result;
}

}  // namespace testsupport
