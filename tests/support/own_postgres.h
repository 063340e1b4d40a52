// A PostgreSQL server of a test's own: a new cluster in a temporary folder, reached only through
// a Unix socket in that folder, run as the user "nobody" when the test runs as root (PostgreSQL
// refuses to run as root), and gone with the object, or with the test process if it dies. Make it
// on the test's main thread: the server is tied to the thread that started it.
#pragma once
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

// The folder of the server's programs (initdb, postgres): GR_POSTGRES_BIN when set, otherwise
// the newest of Debian's /usr/lib/postgresql/VERSION/bin; empty when there is none.
inline std::string PostgresProgramFolder() {
  if (const char* chosen = std::getenv("GR_POSTGRES_BIN"); chosen != nullptr && *chosen != '\0')
    return chosen;
  std::error_code ec;
  std::string best;
  int bestVersion = -1;
  for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/postgresql", ec)) {
    const std::string version = entry.path().filename().string();
    const std::filesystem::path bin = entry.path() / "bin";
    if (version.empty() || !std::all_of(version.begin(), version.end(), ::isdigit)) continue;
    if (!std::filesystem::exists(bin / "initdb") || !std::filesystem::exists(bin / "postgres")) continue;
    if (std::stoi(version) > bestVersion) {
      bestVersion = std::stoi(version);
      best = bin.string();
    }
  }
  return best;
}

class OwnPostgres {
 public:
  // The superuser initdb makes, whoever runs the server; the socket's folder is private to the
  // server's user (and root), so no password is asked.
  static constexpr const char* kUser = "giftrelay";
  static constexpr const char* kFolderPrefix = "gr_pg_";

  // Makes the cluster and starts its server; Ready() says whether it answers, and Error() why not.
  OwnPostgres() {
    // The server ends with the thread that starts it: a thread of the test's that ends would
    // take it along unseen.
    if (::gettid() != ::getpid()) {
      error_ = "the tests' PostgreSQL is started on the test's main thread only";
      return;
    }
    RemoveFoldersOfDeadTests();
    if (!MakeFolder()) return;
    std::ofstream(folder_ / "test.pid") << ::getpid() << "\n";
    const std::string bin = PostgresProgramFolder();
    if (bin.empty()) {
      error_ = "no PostgreSQL server programs (install Debian's postgresql: scripts/setup.sh --tests)";
      return;
    }
    if (!HandToServerUser()) return;
    const std::string data = folder_ / "data";
    const int status = WaitFor(RunAsServerUser({bin + "/initdb", "-D", data, "-U", kUser, "--auth=trust",
                                                "--no-sync", "--encoding=UTF8", "--locale=C"},
                                               folder_ / "initdb.log", false));
    if (status != 0) {
      error_ = "initdb failed (status " + std::to_string(status) + "): " + Tail(folder_ / "initdb.log");
      return;
    }
    bin_ = bin;
    StartServer();
  }
  ~OwnPostgres() {
    // A forked child of the test that ends through exit() leaves the server to its parent.
    if (::getpid() != owner_) return;
    Stop();
    std::error_code ec;
    if (!folder_.path().empty()) std::filesystem::remove_all(folder_.path(), ec);
  }
  OwnPostgres(const OwnPostgres&) = delete;
  OwnPostgres& operator=(const OwnPostgres&) = delete;

  bool Ready() const { return error_.empty(); }
  const std::string& Error() const { return error_; }
  // The folder that holds the cluster, its logs and its socket.
  const std::string& Folder() const { return folder_.path(); }
  pid_t ServerProcess() const { return postmaster_; }

  // The connection URI of database `database` (libpq's form, which the server's --db takes).
  std::string Url(const std::string& database = "postgres") const {
    return "postgresql:///" + database + "?host=" + folder_.path() + "&user=" + kUser;
  }

  // A new empty database by that name; its URI, or nothing (with Error() set) when it cannot be made.
  std::optional<std::string> CreateDatabase(const std::string& database) {
    if (!Ready()) return std::nullopt;
    if (!Execute(Url(), "CREATE DATABASE \"" + database + "\"")) return std::nullopt;
    return Url(database);
  }

  // Runs one statement on the database `url` names; false (with Error() set) when it fails.
  bool Execute(const std::string& url, const std::string& statement) {
    PGconn* connection = ::PQconnectdb(url.c_str());
    bool done = false;
    if (::PQstatus(connection) == CONNECTION_OK) {
      PGresult* result = ::PQexec(connection, statement.c_str());
      const ExecStatusType status = ::PQresultStatus(result);
      done = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
      if (!done) error_ = ::PQresultErrorMessage(result);
      ::PQclear(result);
    } else {
      error_ = ::PQerrorMessage(connection);
    }
    ::PQfinish(connection);
    return done;
  }

  // Stops the server and starts it again on the same cluster, as an administrator's restart
  // does: every connection is lost, the data stays. False (with Error() set) when it does not
  // come back.
  bool Restart() {
    Stop();
    error_.clear();
    StartServer();
    return Ready();
  }

  // Stops the server in order (its clients are disconnected) and waits for it to end.
  void Stop() {
    if (postmaster_ <= 0 || ::getpid() != owner_) return;
    ::kill(postmaster_, SIGINT);  // a fast shutdown: clients are told, nothing waits for them
    for (int tries = 0; tries < 200; ++tries) {
      if (::waitpid(postmaster_, nullptr, WNOHANG) == postmaster_) {
        postmaster_ = -1;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ::kill(postmaster_, SIGKILL);
    ::waitpid(postmaster_, nullptr, 0);
    postmaster_ = -1;
  }

 private:
  void StartServer() {
    // Nothing over TCP; durability traded for speed, the cluster being thrown away.
    postmaster_ = RunAsServerUser({bin_ + "/postgres", "-D", folder_ / "data", "-k", folder_.path(), "-c",
                                   "listen_addresses=", "-c", "fsync=off", "-c", "synchronous_commit=off",
                                   "-c", "full_page_writes=off", "-c", "max_connections=300"},
                                  folder_ / "postgres.log", true);
    if (postmaster_ < 0) {
      error_ = "cannot start postgres";
      return;
    }
    WaitUntilReady();
  }

  // Whether every folder above `path` lets others through, as the server's user must pass.
  static bool OthersCanEnter(std::filesystem::path path) {
    for (path = path.parent_path(); !path.empty(); path = path.parent_path()) {
      struct stat info {};
      if (::stat(path.c_str(), &info) != 0 || (info.st_mode & S_IXOTH) == 0) return false;
      if (path == path.root_path()) break;
    }
    return true;
  }

  // The cluster's folder, in the temporary directory; under root, in /tmp when the temporary
  // directory is closed to the server's user.
  bool MakeFolder() {
    std::error_code ec;
    std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec || (::geteuid() == 0 && !OthersCanEnter(base / "x"))) base = "/tmp";
    std::string pattern = (base / (std::string(kFolderPrefix) + "XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      error_ = "cannot make a folder like " + pattern;
      return false;
    }
    folder_ = FolderPath{pattern};
    return true;
  }

  // Under root, the folder goes to the user "nobody", who runs the programs.
  bool HandToServerUser() {
    if (::geteuid() != 0) return true;
    const passwd* nobody = ::getpwnam("nobody");
    uid_ = nobody != nullptr ? nobody->pw_uid : 65534;
    gid_ = nobody != nullptr ? nobody->pw_gid : 65534;
    if (::chown(folder_.path().c_str(), uid_, gid_) != 0) {
      error_ = "cannot hand " + folder_.path() + " to the user nobody";
      return false;
    }
    return true;
  }

  // Starts `args` as the server's user with both output streams to `log`; with `tied`, the
  // program is ended (an immediate shutdown, for the server) when this process ends, however it ends.
  pid_t RunAsServerUser(std::vector<std::string> args, const std::string& log, bool tied) {
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const bool drop = ::geteuid() == 0;
    const pid_t parent = ::getpid();
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    const int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (out < 0 || in < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(out, 2) < 0) ::_exit(121);
    // Nothing else of the test's: a pipe or a listening socket held by the server would outlive it.
    ::close_range(3, ~0u, 0);
    if (drop && (::fchown(1, uid_, gid_) != 0 || ::setgroups(0, nullptr) != 0 || ::setgid(gid_) != 0 ||
                 ::setuid(uid_) != 0 || ::geteuid() == 0))
      ::_exit(122);
    // Set after the change of user, which clears it; the parent may have gone before it was set.
    if (tied && (::prctl(PR_SET_PDEATHSIG, SIGQUIT) != 0 || ::getppid() != parent)) ::_exit(123);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }

  static int WaitFor(pid_t pid) {
    if (pid < 0) return -1;
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  void WaitUntilReady() {
    const std::string url = Url();
    for (int tries = 0; tries < 600; ++tries) {
      if (::PQping(url.c_str()) == PQPING_OK) return;
      if (::waitpid(postmaster_, nullptr, WNOHANG) == postmaster_) {
        postmaster_ = -1;
        error_ = "postgres ended at its start: " + Tail(folder_ / "postgres.log");
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    error_ = "postgres did not answer within 30 s: " + Tail(folder_ / "postgres.log");
    Stop();
  }

  // A test process that died took its server along but left its folder: the folders whose
  // test.pid names no living process are removed. A folder without one may be in the making.
  static void RemoveFoldersOfDeadTests() {
    std::error_code ec;
    std::vector<std::filesystem::path> bases = {"/tmp"};
    if (const std::filesystem::path temp = std::filesystem::temp_directory_path(ec); !ec && temp != "/tmp")
      bases.push_back(temp);
    for (const std::filesystem::path& base : bases)
      for (const auto& entry : std::filesystem::directory_iterator(base, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(kFolderPrefix, 0) != 0 || !entry.is_directory(ec)) continue;
        std::ifstream in(entry.path() / "test.pid");
        long pid = 0;
        if (!(in >> pid) || pid <= 0) continue;
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        std::filesystem::remove_all(entry.path(), ec);
      }
  }

  // The last lines of a log, for a message.
  static std::string Tail(const std::string& path) {
    std::ifstream in(path);
    std::string text(std::istreambuf_iterator<char>(in), {});
    if (text.size() > 600) text = text.substr(text.size() - 600);
    return text;
  }

  // A path with the `/` of TempFolder, for the files in the cluster's folder.
  struct FolderPath {
    std::string where;
    const std::string& path() const { return where; }
    std::string operator/(const std::string& name) const { return where + "/" + name; }
  };

  FolderPath folder_;
  uid_t uid_ = 0;
  gid_t gid_ = 0;
  std::string bin_;  // the folder of the server's programs
  pid_t owner_ = ::getpid();
  pid_t postmaster_ = -1;
  std::string error_;
};

// The connection URI of a database that belongs to `folder`, a temporary folder a test owns: a
// new empty one the first time a folder is named, the same one after. They are all in one server
// of this test process, started when first needed; a failure to start it fails the test.
inline std::string PostgresDatabaseFor(const std::string& folder) {
  static OwnPostgres server;
  static std::map<std::string, std::string> databases;
  static std::mutex mutex;
  std::lock_guard lock(mutex);
  if (auto known = databases.find(folder); known != databases.end()) return known->second;
  if (!server.Ready()) {
    ADD_FAILURE() << "the tests' PostgreSQL server: " << server.Error();
    return "postgresql:///unavailable?host=/nonexistent";
  }
  const std::optional<std::string> url = server.CreateDatabase("table" + std::to_string(databases.size()));
  if (!url) {
    ADD_FAILURE() << "the tests' PostgreSQL server: " << server.Error();
    return "postgresql:///unavailable?host=/nonexistent";
  }
  return databases[folder] = *url;
}

}  // namespace testsupport
