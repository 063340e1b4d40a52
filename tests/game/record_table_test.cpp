// giftrelay --submit and --records against a real giftrelay-server: a game goes from a file to
// a verified entry at its rank, is listed with a link, and plays from that link; every way a
// submission fails is one line and status 1 (2 for what is no recording).
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/game/pcx_files.h"
#include "tests/game/run_helpers.h"
#include "tests/support/run_program.h"
#include "tests/support/table_server.h"

namespace {

// Runs the game program as a child process against table servers that the tests start themselves,
// and judges it by exit status and by what it prints. Submissions and listings go through
// Giftrelay, whose output Lines splits and StartsWith compares, since delete tokens and other
// endings differ from run to run. Within a test the steps share a server and its entries, so their
// order decides the ranks and entry numbers expected. The last test needs no server, because its
// options are refused first.
const std::string kRecordings = std::string(GR_SOURCE_DIR) + "/tests/fixtures/recordings/";

// The child's working folder is `dir`, so bare names such as notes.txt, and the record game looked
// for when none is named, are found there unless -C points elsewhere.
testsupport::ProgramResult Giftrelay(const testpics::TempDir& dir, const std::vector<std::string>& args) {
  testsupport::ProgramCall call(e2e::ProgramPath(), args);
  call.folder = dir.path();
  return testsupport::RunProgram(call);
}

// Empty text gives no lines, and a last line without a newline still counts, so a size of 1 rules
// out both silence and a second line.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Searching backwards from position 0 can match only at position 0, so the rest of the text is not
// scanned.
bool StartsWith(const std::string& text, const std::string& start) { return text.rfind(start, 0) == 0; }

TEST(RecordTable, AGameGoesFromAFileToItsRankAndPlaysFromTheListedLink) {
  testsupport::TableServer server;
  ASSERT_FALSE(server.Url().empty()) << server.Messages();
  testpics::TempDir dir;
  ASSERT_TRUE(testpics::PutPictureSet(dir.path()));
  // Each step, and what the table says: the same game twice is one entry.
  const struct {
    // The order matters. The second step sends the first one's game under another name and gets
    // entry 1 back; the third still becomes entry 2, so the repeat used up no number.
    std::vector<std::string> args;
    std::string line;  // the start of the one line on standard output
  } steps[] = {
      {{"--submit", server.Url(), "--name", "Aino", kRecordings + "level_ten.keys"},
       "on the table at rank 1: 48 gifts, level 10 (entry 1, delete token '"},
      {{"--submit", server.Url(), "--name", "Other", kRecordings + "level_ten.keys"},
       "already on the table at rank 1: 48 gifts, level 10 (entry 1)"},
      {{"--submit", server.Url(), kRecordings + "short_game.keys"},
       "on the table at rank 2: 0 gifts, level 1 (entry 2, delete token '"},
  };
  for (const auto& step : steps) {
    const testsupport::ProgramResult run = Giftrelay(dir, step.args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    ASSERT_EQ(Lines(run.out).size(), 1u) << run.out;
    EXPECT_TRUE(StartsWith(run.out, step.line)) << run.out;
  }
  const testsupport::ProgramResult listed = Giftrelay(dir, {"--records", server.Url()});
  EXPECT_EQ(listed.status, 0) << listed.err;
  const std::vector<std::string> lines = Lines(listed.out);
  ASSERT_EQ(lines.size(), 2u) << listed.out;
  // The name is still 'Aino': sending the game again as 'Other' did not rename the entry. The game
  // sent without --name is listed as 'player'.
  EXPECT_TRUE(StartsWith(lines[0], "   1  'Aino'  48 gifts, level 10, ")) << lines[0];
  EXPECT_TRUE(StartsWith(lines[1], "   2  'player'  0 gifts, level 1, ")) << lines[1];
  // The link is the last field of the line, so it is whatever follows the last blank; this holds
  // as long as links contain none.
  const std::string link = lines[0].substr(lines[0].rfind(' ') + 1);
  EXPECT_TRUE(StartsWith(link, server.Url() + "/#replay=")) << link;
  // A listed link sent back is the entry it came from.
  const std::string shortLink = lines[1].substr(lines[1].rfind(' ') + 1);
  const testsupport::ProgramResult again = Giftrelay(dir, {"--submit", server.Url(), shortLink});
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(again.out, "already on the table at rank 2: 0 gifts, level 1 (entry 2)\n");
  // --limit takes the first of them only.
  EXPECT_EQ(Lines(Giftrelay(dir, {"--records", server.Url(), "--limit", "1"}).out).size(), 1u);
  // The link watches the game the table holds: the record of 48 is delivered again.
  const e2e::RunResult watched =
      e2e::RunProgram(dir, {"--headless", "--replay", link, "--trace", dir / "trace.jsonl"});
  EXPECT_EQ(watched.status, 0) << watched.err;
  // The largest count in the whole trace is taken, so it does not matter at which line the 48 is
  // reached.
  long long most = 0;
  for (const std::string& line : watched.trace) most = std::max(most, e2e::Number(line, "delivered"));
  EXPECT_EQ(most, 48);
}

// A TLS server of the test's own (openssl s_server) whose certificate no authority signed: the
// client's https is checked, and refuses it. Stopped by its own process id.
class SelfSignedTls {
 public:
  // Makes a key and a certificate, starts the server and waits for it to name its port. When a
  // step fails the constructor just returns with url_ empty, so the user must check Url() first.
  SelfSignedTls() {
    const std::string key = folder_ / "key.pem", cert = folder_ / "cert.pem";
    // With -nodes the key has no passphrase, so the server can load it without asking for one.
    testsupport::ProgramCall make(
        "/usr/bin/openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert,
                             "-days", "1", "-subj", "/CN=127.0.0.1"});
    if (testsupport::RunProgram(make).status != 0) return;
    // Port 0 lets the system choose a free port, so parallel runs do not collide; the number is
    // then known only from the server's ACCEPT line.
    testsupport::ProgramCall serve(
        "/usr/bin/openssl", {"s_server", "-accept", "127.0.0.1:0", "-key", key, "-cert", cert, "-www"});
    serve.output = folder_ / "out.txt";
    serve.errors = folder_ / "err.txt";
    pid_ = testsupport::StartProgram(serve);
    // At most 500 waits of 10 ms, about five seconds. The output file may not exist yet; it then
    // reads as empty and the loop goes on.
    for (int i = 0; i < 500 && url_.empty() && pid_ > 0; ++i) {
      const std::string out = testpics::ReadText(folder_ / "out.txt");
      // The newline must be there too, or a line caught half written would give a port with digits
      // missing.
      if (const size_t at = out.find("ACCEPT ");
          at != std::string::npos && out.find('\n', at) != std::string::npos)
        url_ = "https://" + out.substr(at + 7, out.find('\n', at) - at - 7);
      else
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  ~SelfSignedTls() {
    // pid_ is still -1 when no server was started, and kill with -1 would signal every process the
    // user may signal.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    // Waiting reaps the child, and the folder holding its key and output goes only afterwards, as
    // members are destroyed after this body.
    testsupport::WaitForProgram(pid_);
  }
  const std::string& Url() const { return url_; }

 private:
  testsupport::TempFolder folder_{"gr_tls_"};
  pid_t pid_ = -1;
  std::string url_;
};

TEST(RecordTable, EveryFailureIsOneLineAndItsStatus) {
  // The limited server is a separate one, so its single submission a minute does not get in the
  // way of the cases sent to the other.
  testsupport::TableServer server, limited({"--rate", "1"});
  ASSERT_FALSE(server.Url().empty()) << server.Messages();
  ASSERT_FALSE(limited.Url().empty()) << limited.Messages();
  SelfSignedTls tls;
  ASSERT_FALSE(tls.Url().empty()) << "openssl s_server did not start";
  testsupport::TableServer stopped;
  // The address is read while the server runs; once it is stopped, nothing listens at that port.
  const std::string down = stopped.Url();
  stopped.Stop();
  testpics::TempDir dir;
  const std::string notes = "not a recording\n";
  testpics::WriteBytes(dir / "notes.txt", {notes.begin(), notes.end()});
  // A folder with a record game: --submit sends it when no game is named.
  testpics::TempDir withRecord;
  const std::string game = testpics::ReadText(kRecordings + "two_games.keys");
  testpics::WriteBytes(withRecord / "enkka.rec", {game.begin(), game.end()});
  // The cases run in order and depend on it. The refused name leaves no entry, so the same game
  // sent later from enkka.rec is new and takes rank 1; the limited server must take one game
  // before it can be busy.
  const struct {
    const char* what;
    std::vector<std::string> args;
    int status;
    std::string line;
  } cases[] = {
      {"a name the table refuses",
       {"--submit", server.Url(), "--name", "<b>x</b>", kRecordings + "two_games.keys"},
       1,
       "giftrelay: the table refused the game: 'the name may hold"},
      // The one submission a minute this server takes, then one too many.
      {"the first of a minute",
       {"--submit", limited.Url(), kRecordings + "short_game.keys"},
       0,
       "on the table at rank 1: "},
      {"one too many",
       {"--submit", limited.Url(), kRecordings + "two_games.keys"},
       1,
       "giftrelay: the table is busy, try again in "},
      {"a table that is down",
       {"--submit", down, kRecordings + "short_game.keys"},
       1,
       "giftrelay: cannot reach the table at '" + down + "': no server answers there"},
      {"a list from a table that is down",
       {"--records", down},
       1,
       "giftrelay: cannot reach the table at '" + down + "': no server answers there"},
      {"no record game yet", {"--submit", server.Url()}, 1, "giftrelay: no record game yet (enkka.rec)"},
      {"the record's game",
       {"--submit", server.Url(), "-C", withRecord.path()},
       0,
       "on the table at rank 1: "},
      {"a file that is missing",
       {"--submit", server.Url(), "missing.keys"},
       1,
       "giftrelay: missing.keys: cannot read"},
      {"a file that is no recording", {"--submit", server.Url(), "notes.txt"}, 2, "giftrelay: notes.txt:"},
      {"a link that is cut", {"--submit", server.Url(), "#replay=1eNpruN"}, 2, "giftrelay: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const testsupport::ProgramResult run = Giftrelay(dir, c.args);
    EXPECT_EQ(run.status, c.status) << run.out << run.err;
    // One line: on standard output when the table took the game, else on standard error.
    const std::string& said = c.status == 0 ? run.out : run.err;
    // The other stream must be empty, so a failure prints nothing on standard output and a success
    // no warning.
    EXPECT_EQ(c.status == 0 ? run.err : run.out, "");
    ASSERT_EQ(Lines(said).size(), 1u) << said;
    EXPECT_TRUE(StartsWith(said, c.line)) << said;
  }
}

TEST(RecordTable, TheTableOptionsAreCheckedBeforeAnythingIsSent) {
  testpics::TempDir dir;
  // The well-formed addresses need no server behind them: a run that got as far as connecting
  // would end with status 1 and not the 2 expected. The limit of 101 is the first value above the
  // range.
  const struct {
    std::vector<std::string> args;
    std::string line;
  } cases[] = {
      {{"--submit", "ftp://example.org"},
       "giftrelay: --submit: expected an http:// or https:// URL, got 'ftp://example.org'"},
      {{"--records", "http://"},
       "giftrelay: --records: expected an http:// or https:// URL with a host, got 'http://'"},
      {{"--records-url", "example.org"}, "giftrelay: --records-url: expected an http:// or https:// URL"},
      {{"--records", "http://127.0.0.1:9", "--limit", "101"},
       "giftrelay: --limit: expected a number from 1 to 100"},
      {{"--name", "Aino"}, "giftrelay: --name: only with --submit"},
      {{"--limit", "5"}, "giftrelay: --limit: only with --records"},
      {{"--submit", "http://127.0.0.1:9", "a.keys", "b.keys"}, "giftrelay: unexpected argument 'b.keys'"},
      {{"a.keys"}, "giftrelay: unexpected argument 'a.keys'"},
      {{"--submit", "http://127.0.0.1:9", "--records", "http://127.0.0.1:9"},
       "giftrelay: --submit and --records: give one of them"},
  };
  for (const auto& c : cases) {
    const testsupport::ProgramResult run = Giftrelay(dir, c.args);
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_TRUE(StartsWith(run.err, c.line)) << run.err;
  }
}

}  // namespace
