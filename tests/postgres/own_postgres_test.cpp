// The tests' own PostgreSQL: it answers on its socket alone, never as root, and it is gone with
// its fixture, or with a test process that dies.
#include "tests/support/own_postgres.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace {

using testsupport::OwnPostgres;

// The one value a query on `url` answers, or "error: ..." when it fails.
std::string Ask(const std::string& url, const std::string& query) {
  PGconn* connection = PQconnectdb(url.c_str());
  std::string answer;
  if (PQstatus(connection) != CONNECTION_OK) {
    answer = std::string("error: ") + PQerrorMessage(connection);
  } else {
    PGresult* result = PQexec(connection, query.c_str());
    answer = PQresultStatus(result) == PGRES_TUPLES_OK && PQntuples(result) == 1
                 ? PQgetvalue(result, 0, 0)
                 : std::string("error: ") + PQresultErrorMessage(result);
    PQclear(result);
  }
  PQfinish(connection);
  return answer;
}

// Gone, or a zombie that whoever took it in has yet to reap.
bool ProcessGone(pid_t pid) {
  if (::kill(pid, 0) != 0 && errno == ESRCH) return true;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  const size_t end = line.rfind(')');
  return end != std::string::npos && line.size() > end + 2 && line[end + 2] == 'Z';
}

// Whether `pid` ends within ten seconds.
bool EndsSoon(pid_t pid) {
  for (int tries = 0; tries < 200 && !ProcessGone(pid); ++tries)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  return ProcessGone(pid);
}

TEST(OwnPostgres, AnswersOnlyOnItsOwnSocketAndNeverAsRoot) {
  OwnPostgres postgres;
  ASSERT_TRUE(postgres.Ready()) << postgres.Error();
  EXPECT_EQ(Ask(postgres.Url(), "SELECT 6 * 7"), "42");
  EXPECT_EQ(Ask(postgres.Url(), "SHOW listen_addresses"), "");
  EXPECT_EQ(Ask(postgres.Url(), "SHOW unix_socket_directories"), postgres.Folder());
  EXPECT_EQ(Ask(postgres.Url(), "SHOW data_directory"), postgres.Folder() + "/data");

  struct stat server {};
  ASSERT_EQ(::stat(("/proc/" + std::to_string(postgres.ServerProcess())).c_str(), &server), 0);
  EXPECT_NE(server.st_uid, 0u) << "the server runs as root";
  EXPECT_EQ(server.st_uid, ::geteuid() == 0 ? ::getpwnam("nobody")->pw_uid : ::geteuid());
}

TEST(OwnPostgres, TwoAtOnceAreApart) {
  OwnPostgres first, second;
  ASSERT_TRUE(first.Ready()) << first.Error();
  ASSERT_TRUE(second.Ready()) << second.Error();
  ASSERT_TRUE(first.Execute(first.Url(), "CREATE TABLE only_here (x int)")) << first.Error();
  EXPECT_EQ(Ask(first.Url(), "SELECT count(*) FROM pg_tables WHERE tablename = 'only_here'"), "1");
  EXPECT_EQ(Ask(second.Url(), "SELECT count(*) FROM pg_tables WHERE tablename = 'only_here'"), "0");
}

TEST(OwnPostgres, DatabasesAreNewAndErrorsSaySo) {
  OwnPostgres postgres;
  ASSERT_TRUE(postgres.Ready()) << postgres.Error();
  const std::optional<std::string> url = postgres.CreateDatabase("records");
  ASSERT_TRUE(url.has_value()) << postgres.Error();
  EXPECT_EQ(Ask(*url, "SELECT current_database()"), "records");
  EXPECT_EQ(Ask(*url, "SELECT count(*) FROM pg_tables WHERE schemaname = 'public'"), "0");

  EXPECT_FALSE(postgres.CreateDatabase("records").has_value()) << "the same name twice";
  EXPECT_NE(postgres.Error().find("already exists"), std::string::npos) << postgres.Error();
  EXPECT_FALSE(postgres.Execute(*url, "SELEC 1"));
  EXPECT_NE(postgres.Error().find("syntax error"), std::string::npos) << postgres.Error();
}

TEST(OwnPostgres, StoppedWithItsFixture) {
  pid_t server = -1;
  std::string folder, url;
  {
    OwnPostgres postgres;
    ASSERT_TRUE(postgres.Ready()) << postgres.Error();
    server = postgres.ServerProcess();
    folder = postgres.Folder();
    url = postgres.Url();
  }
  EXPECT_TRUE(ProcessGone(server));
  EXPECT_FALSE(std::filesystem::exists(folder));
  EXPECT_NE(PQping(url.c_str()), PQPING_OK);
}

// Started on a thread that then ends, the server would end with it: it is refused there, in
// one line, rather than lost under the test.
TEST(OwnPostgres, StartsOnTheMainThreadOnly) {
  std::string error;
  std::thread([&] {
    OwnPostgres postgres;
    EXPECT_FALSE(postgres.Ready());
    error = postgres.Error();
  }).join();
  EXPECT_NE(error.find("main thread"), std::string::npos) << error;
}

// A test process killed outright runs no destructor: its server ends all the same, and the next
// fixture removes the folder it left.
TEST(OwnPostgres, EndsWithATestProcessThatIsKilled) {
  int pipe[2];
  ASSERT_EQ(::pipe2(pipe, O_CLOEXEC), 0);
  std::fflush(nullptr);
  const pid_t test = ::fork();
  ASSERT_GE(test, 0);
  if (test == 0) {
    ::close(pipe[0]);
    OwnPostgres postgres;
    const std::string told = postgres.Ready()
                                 ? std::to_string(postgres.ServerProcess()) + " " + postgres.Folder()
                                 : "0 " + postgres.Error();
    if (::write(pipe[1], told.data(), told.size()) < 0) ::_exit(1);
    ::close(pipe[1]);
    ::pause();
    ::_exit(0);
  }
  ::close(pipe[1]);
  std::string told;
  char buffer[512];
  for (ssize_t got; (got = ::read(pipe[0], buffer, sizeof buffer)) > 0;) told.append(buffer, got);
  ::close(pipe[0]);
  const pid_t server = std::stoi(told);
  const std::string folder = told.substr(told.find(' ') + 1);
  const bool wasRunning = server > 0 && !ProcessGone(server);
  ::kill(test, SIGKILL);
  ::waitpid(test, nullptr, 0);
  ASSERT_GT(server, 0) << folder;
  ASSERT_TRUE(wasRunning);
  EXPECT_TRUE(EndsSoon(server)) << "the server outlived its test";
  EXPECT_TRUE(std::filesystem::exists(folder));

  OwnPostgres next;
  EXPECT_FALSE(std::filesystem::exists(folder)) << "the dead test's folder is left";
}

}  // namespace
