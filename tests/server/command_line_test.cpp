// Starting the server: what it refuses to start with (one line, status 1), where it keeps its
// table when told nothing, and the site it serves beside the API.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <fstream>

#include "tests/server/server_process.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"

namespace {

using servertest::ServerProcess;

// Runs the server program as a user would and checks its exit status, what it prints and what it
// serves. Status 1 means it could not start with what it was given, 2 that the command line itself
// was wrong, and 0 that it did what was asked, which includes ending on SIGTERM. Cases that should
// fail run the program to its end through RunProgram. Those that need a live server start it in
// the background or through ServerProcess, on temporary folders declared before it so that they
// outlive it.
TEST(ServerCommandLine, WhatItCannotStartWithIsOneLineAndStatusOne) {
  testsupport::TempFolder folder("gr_server_start_");
  const std::string pictures = std::string(GR_BINARY_DIR) + "/pictures";
  // The temporary stream closes at the end of the statement, so the text is on disk before a
  // server reads it.
  std::ofstream(folder / "not-a-database")
      << "this is no SQLite file, only text that is long enough to be read";
  // A port that is taken, held open here for the length of the case.
  const int taken = ::socket(AF_INET, SOCK_STREAM, 0);
  // The port is left at 0, so bind picks a free one; getsockname then tells which it was.
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(taken, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(taken, 1), 0);
  socklen_t length = sizeof address;
  ::getsockname(taken, reinterpret_cast<sockaddr*>(&address), &length);
  const std::string takenPort = std::to_string(ntohs(address.sin_port));
  struct Case {
    std::vector<std::string> args;
    const char* says;
  };
  // One thing is wrong in each case and the rest is good, so the error can only be about that. The
  // / binds tighter than the +, so the path is joined first and "sqlite:" put before it.
  const Case cases[] = {
      {{"--db", "sqlite:" + folder / "missing/folder/table.db", "--pictures", pictures}, "cannot open"},
      {{"--db", "sqlite:" + folder / "not-a-database", "--pictures", pictures}, "database"},
      {{"--db", "sqlite:" + folder / "t.db", "--pictures", folder.path()}, "pictures are not all there"},
      {{"--db", "sqlite:" + folder / "t.db", "--pictures", pictures, "--site", folder / "no-site"},
       "no such folder"},
      {{"--db", "sqlite:" + folder / "t.db", "--pictures", pictures, "--listen", "127.0.0.1:" + takenPort},
       "cannot listen"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[1] + " " + c.args.back());
    const testsupport::ProgramResult result =
        testsupport::RunProgram(testsupport::ProgramCall(GR_SERVER, c.args));
    EXPECT_EQ(result.status, 1);
    // rfind from position 0 matches only at the very start, so nothing may be printed before the
    // program's name.
    EXPECT_EQ(result.err.rfind("giftrelay-server: ", 0), 0u) << result.err;
    EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
    // Exactly one newline: the line is ended, and no second one follows.
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
  }
  ::close(taken);
  // Values that are no values are usage errors, before anything is opened.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{{"--listen", "8070"},
                                                                                    {"--listen", "x:99999"},
                                                                                    {"--db", "mysql://x"},
                                                                                    {"--workers", "0"},
                                                                                    {"--max-game-time", "2d"},
                                                                                    {"--rate", "-1"}}) {
    SCOPED_TRACE(args[0] + " " + args[1]);
    // Status 2, not 1, shows that the value was refused while the arguments were read. 99999 is
    // above the highest port, 65535, and a rate of -1 is refused although 0 is allowed.
    EXPECT_EQ(testsupport::RunProgram(testsupport::ProgramCall(GR_SERVER, args)).status, 2);
  }
}

// The server runs no machine: the options that choose one or drive the headless one, and -C,
// are none of its, so its help does not list them and it refuses them as unknown.
TEST(ServerCommandLine, TheHostOptionsAreNotItsOwn) {
  const testsupport::ProgramResult help =
      testsupport::RunProgram(testsupport::ProgramCall(GR_SERVER, {"--help"}));
  EXPECT_EQ(help.status, 0);
  // The blanks on both sides match an option at the head of its own help line, so a mention inside
  // another option's text does not count.
  for (const char* own : {"  --listen ", "  --db ", "  -h, --help ", "  --version "})
    EXPECT_NE(help.out.find(own), std::string::npos) << own << "\n" << help.out;
  const struct {
    std::vector<std::string> args;
    const char* option;
  } cases[] = {
      {{"--headless"}, "--headless"},
      {{"--scale", "2"}, "--scale"},
      {{"--fullscreen"}, "--fullscreen"},
      {{"--keys", "keys.txt"}, "--keys"},
      {{"--screenshot", "5:x.png"}, "--screenshot"},
      {{"--max-retraces", "9"}, "--max-retraces"},
      {{"-C", "/tmp"}, "-C"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.option);
    EXPECT_EQ(help.out.find("  " + std::string(c.option) + " "), std::string::npos) << help.out;
    // Pictures that are not there, so that a server that took the option would end at once.
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--pictures", "/nonexistent-pictures"});
    const testsupport::ProgramResult refused =
        testsupport::RunProgram(testsupport::ProgramCall(GR_SERVER, args));
    EXPECT_EQ(refused.status, 2);
    // The whole text is compared: it names the option without its value, as '--scale' for "--scale
    // 2", and says nothing of the missing pictures, so the option was refused first.
    EXPECT_EQ(refused.err, "giftrelay-server: unknown option '" + std::string(c.option) +
                               "'\nTry 'giftrelay-server --help'.\n");
  }
}

TEST(ServerCommandLine, UntoldItKeepsItsTableInTheDataFolder) {
  testsupport::TempFolder data("gr_server_data_");
  testsupport::TempFolder output("gr_server_out_");
  // No --db here, which is the point of the test. Port 0 lets the system choose a free one, so
  // servers running side by side do not clash.
  testsupport::ProgramCall call(
      GR_SERVER, {"--listen", "127.0.0.1:0", "--pictures", std::string(GR_BINARY_DIR) + "/pictures"});
  // Moves the default data folder into the temporary one, so the test does not touch the user's
  // own.
  call.environment = {{"XDG_DATA_HOME", data.path()}};
  call.output = output / "out.txt";
  call.errors = output / "err.txt";
  const pid_t pid = testsupport::StartProgram(call);
  // Waits for the first output, 500 times 20 ms or about 10 s at most. If none comes, the check
  // below fails and shows what the server wrote to its error file.
  for (int i = 0; i < 500 && testsupport::detail::ReadAll(output / "out.txt").empty(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_NE(testsupport::detail::ReadAll(output / "out.txt").find("listening on http://127.0.0.1:"),
            std::string::npos)
      << testsupport::detail::ReadAll(output / "err.txt");
  EXPECT_TRUE(std::filesystem::is_regular_file(data / "giftrelay-server/records.db"));
  ::kill(pid, SIGTERM);
  // Waited for while the folders still exist; status 0 shows that SIGTERM is handled as an orderly
  // end.
  EXPECT_EQ(testsupport::WaitForProgram(pid), 0);
}

TEST(ServerCommandLine, TheSiteIsServedBesideTheApi) {
  testsupport::TempFolder site("gr_server_site_");
  std::ofstream(site / "index.html") << "<!doctype html><title>Gift Relay</title>";
  std::ofstream(site / "game.js") << "// the game";
  testsupport::TempFolder db("gr_server_db_");
  ServerProcess server("sqlite:" + db / "t.db", {"--site", site.path()});
  auto client = server.Client();
  const auto page = client->Get("/");
  // The result is empty if no reply came, and the lines below dereference it.
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_EQ(page->body, "<!doctype html><title>Gift Relay</title>");
  // Only the start is compared, so a charset may follow.
  EXPECT_EQ(page->get_header_value("Content-Type").rfind("text/html", 0), 0u);
  const auto script = client->Get("/game.js");
  ASSERT_TRUE(script);
  EXPECT_EQ(script->status, 200);
  // A path that climbs out of the site folder is answered as not found.
  EXPECT_EQ(client->Get("/../../etc/passwd")->status, 404);
  // A site served at the root must not hide the API.
  EXPECT_EQ(server.Get("/api/v1/top").status, 200);
}

}  // namespace

namespace {

// Asked to end, the server ends with status 0 without waiting for the keep-alive timeout
// (5 s) of a client that keeps its connection open and says nothing.
TEST(ServerCommandLine, ItEndsOnSigtermThoughAClientKeepsAConnectionOpen) {
  testsupport::TempFolder db("gr_server_db_");
  ServerProcess server("sqlite:" + db / "t.db");
  // Shows that the server is up and answering before it is asked to end.
  EXPECT_EQ(server.Get("/healthz").status, 200);
  const int idle = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(server.port()));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::connect(idle, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  // connect() returns as soon as the system has queued the connection. The pause gives the server
  // time to accept it, so that it really holds an idle client when told to stop.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const auto asked = std::chrono::steady_clock::now();
  EXPECT_EQ(server.Stop(), 0);
  // The bound lies below the 5 s timeout, so a server that waited for the idle client would fail
  // here.
  EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::milliseconds(4000));
  ::close(idle);
}

}  // namespace
