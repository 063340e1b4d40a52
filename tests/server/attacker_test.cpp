// The server as an attacker meets it, on each database: forged and edited results, damaged,
// oversized and runaway codes, hostile names, a flood of submissions and idle connections.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "tests/server/codes.h"
#include "tests/server/server_process.h"
#include "tests/server/storage_backends.h"

namespace {

using servertest::Reply;
using servertest::ServerProcess;

// Runs its tests once for each storage backend, and every test starts a server process of its own
// on a database of its own, so entry counts begin at zero. The usual path is the same: a fixture
// recording is encoded, often after an edit, sent over HTTP, and the status, the JSON reply and
// the entry count from /healthz are checked. Tests that send many submissions pass --rate 0, since
// they all come from one address and would otherwise be limited. Others set a small queue, a tiny
// verification time or a low rate to bring on one particular refusal. The last test also looks
// into /proc to find the server's worker processes and kill one.
class AttackerTest : public testing::TestWithParam<servertest::StorageBackend> {
 protected:
  std::string Database() { return GetParam().freshDatabase(folder_.path()); }
  // A fixture member, so it is removed only after the test body has ended and the local
  // ServerProcess in it is gone.
  testsupport::TempFolder folder_{"gr_attack_"};
};

// The size matters: zlib packs a run of zeros about 1000 to 1, so some 10 KB become near 13,600
// base64url characters, still under the 16 KiB at which a code is refused with 413. With twice the
// zeros the code would be refused for its length and the limit on unpacking would never be met.
std::string Bomb() {
  // Ten megabytes of zeros pack into a code of a few kilobytes.
  return servertest::PackedCode(std::vector<uint8_t>(10 << 20, 0));
}

std::string Damaged(std::string code) {
  // The middle character becomes 'A', or 'B' if it was 'A' already, so the code surely changes yet
  // keeps its length and its alphabet. The code must not be empty.
  code[code.size() / 2] = code[code.size() / 2] == 'A' ? 'B' : 'A';
  return code;
}

TEST_P(AttackerTest, CodesThatAreNoPlayableRecordingAreRefusedBeforeTheyRun) {
  ServerProcess server(Database(), {"--rate", "0"});
  const std::string good = servertest::GoldenCode("level_ten.keys");
  struct Case {
    const char* what;
    std::string code;
    int status;
    // Looked for inside the error text, so the rest of the wording may change without breaking the
    // case.
    const char* says;  // a piece of the one line of error
  };
  // Two statuses are told apart: 413 for a code that is too long, such as "1" and 16384 more
  // characters, and 422 for one whose content is refused. Retraces run at about 70 a second
  // (6055431 is just past a day), so 260000 is some 62 minutes: past the hour, but well within the
  // day. The 800 keys all sit on retrace 100, because HandMadeCode stores differences and these
  // are 0 after the first. Index 127 is the largest that fits beside the difference, which is
  // multiplied by 128: 50 * 128 + 127 = 6527.
  const Case cases[] = {
      {"an unknown version", "2" + good.substr(1), 422, "version"},
      {"a version that is no character", "\x01" + good.substr(1), 422, "version"},
      {"cut short", good.substr(0, good.size() - 7), 422, "cut or damaged"},
      {"cut to its version", "1", 422, "cut or damaged"},
      {"damaged inside", Damaged(good), 422, "damaged"},
      {"not base64url", good.substr(0, 10) + "*+/" + good.substr(13), 422, "malformed"},
      {"an empty code", "", 422, "empty"},
      {"an inflate bomb", Bomb(), 422, "unpacks to more than"},
      {"a code of 10 MB", std::string(10 << 20, 'A'), 413, "too large"},
      {"a code just over 16 KiB", "1" + std::string(16 << 10, 'A'), 413, "longer than"},
      {"a key far in the future", servertest::HandMadeCode({{50, 2}, {1000000000000ull, 1}}), 422, "a day"},
      {"a key just past a day", servertest::HandMadeCode({{50, 2}, {6055431, 1}}), 422, "a day"},
      {"a key past the hour", servertest::HandMadeCode({{50, 2}, {260000, 1}}), 422, "longest game time"},
      {"more keys than a person types",
       servertest::HandMadeCode(std::vector<std::pair<uint64_t, int>>(800, {100, 3})), 422, "keys"},
      {"a key the table has not", servertest::HandMadeCode({{50, 127}}), 422, "key"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Reply reply = server.Submit(c.code, "mallory");
    EXPECT_EQ(reply.status, c.status) << reply.body.substr(0, 200);
    // An assertion, because value() on the next line throws if the JSON is no object.
    ASSERT_TRUE(reply.json.is_object()) << reply.body.substr(0, 200);
    const std::string error = reply.json.value("error", "");
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
  }
  // A refused code must leave no row behind, whatever stage refused it.
  EXPECT_EQ(server.Get("/healthz").json["entries"], 0);
  // Still whole, it is taken.
  EXPECT_EQ(server.Submit(good, "alice").status, 201);
}

TEST_P(AttackerTest, AnEditedRecordingGetsWhatItsRunDelivers) {
  ServerProcess server(Database(), {"--rate", "0"});
  const std::string recording = servertest::Recording("level_ten.keys");
  const Reply honest = server.Submit(servertest::CodeOf(recording), "honest");
  // Must succeed before going on: the edited recordings are compared with this entry's id below.
  ASSERT_EQ(honest.status, 201) << honest.body;
  // A header claiming a record, and keys moved: each a recording of its own, run again; none
  // gets more than its run delivers, and the game ended early delivers less.
  const std::string claimed =
      servertest::Edited(recording, "# start-time 12:00:00.00", "# start-time 12:00:00.00\n# record 30000");
  // One key comes one retrace later, which is enough to make another recording. Edited throws if
  // the line is not found, so a changed fixture fails here and does not pass unnoticed.
  const std::string moved = servertest::Edited(recording, "1091 Right", "1092 Right");
  // The key at retrace 5027 becomes Esc, which ends the game before its last deliveries.
  const std::string cut = servertest::Edited(recording, "5027 Right", "5027 Esc");
  for (const std::string& edited : {claimed, moved}) {
    const Reply reply = server.Submit(servertest::CodeOf(edited), "edited");
    ASSERT_EQ(reply.status, 201) << reply.body;
    // The claimed record is part of what a code packs, so even a recording with the same keys
    // counts as new and gets its own id.
    EXPECT_EQ(reply.json["duplicate"], false);
    EXPECT_NE(reply.json["id"], honest.json["id"]);
    EXPECT_LE(reply.json["gifts"].get<int>(), 48);
  }
  const Reply early = server.Submit(servertest::CodeOf(cut), "early");
  ASSERT_EQ(early.status, 201) << early.body;
  EXPECT_LT(early.json["gifts"].get<int>(), 48);
  // The first entry must stay on top whether the edited runs tie with it or fall short.
  EXPECT_EQ(server.Get("/api/v1/top").json["entries"][0]["name"], "honest");
}

TEST_P(AttackerTest, BodiesThatAreNoSubmissionAreRefused) {
  ServerProcess server(Database(), {"--rate", "0"});
  // A good code, so that in the cases below the fault lies in the body around it.
  const std::string code = servertest::GoldenCode("short_game.keys");
  struct Case {
    const char* what;
    std::string body;
    int status;
  };
  // Written out as text, since some of these could not be built as a JSON object. The deeply
  // nested one is well-formed, with 5000 brackets opened and closed, and has a proper code and
  // name.
  const Case cases[] = {
      {"no JSON", "code=1abc&name=x", 400},
      {"an array", "[]", 400},
      {"no code", R"({"name": "x"})", 400},
      {"no name", R"({"code": ")" + code + "\"}", 400},
      {"a code that is a number", R"({"code": 5, "name": "x"})", 400},
      {"a name that is a list", R"({"code": ")" + code + R"(", "name": ["x"]})", 400},
      {"nested deep",
       R"({"code": ")" + code + R"(", "name": "x", "n": )" + std::string(5000, '[') + std::string(5000, ']') +
           "}",
       400},
      {"a body over the payload limit", std::string(100 << 10, ' '), 413},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Reply reply = server.Post("/api/v1/entries", c.body);
    EXPECT_EQ(reply.status, c.status) << reply.body;
    // is_object() has to come first: looking up a key in JSON of another type throws.
    EXPECT_TRUE(reply.json.is_object() && reply.json["error"].is_string()) << reply.body;
  }
  EXPECT_EQ(server.Get("/healthz").json["entries"], 0);
}

TEST_P(AttackerTest, NamesAreTakenAsGivenOrRefusedInOneLine) {
  ServerProcess server(Database(), {"--rate", "0"});
  // Each accepted name needs a recording not sent before, or it would not make a new entry. The
  // eight differ in the seconds of their start time, 00 to 07; four are used up by the accepted
  // names and the last is kept for the escaped name at the end.
  const std::vector<std::string> codes = [] {
    std::vector<std::string> made;
    const std::string recording = servertest::Recording("short_game.keys");
    for (int i = 0; i < 8; ++i)
      made.push_back(servertest::CodeOf(servertest::Edited(
          recording, "# start-time 12:00:00.00", "# start-time 12:00:0" + std::to_string(i) + ".00")));
    return made;
  }();
  struct Case {
    std::string name;
    bool taken;
  };
  // The limit is 16 characters. The second name of 17 ends in a plain 'x', so its length alone can
  // refuse it, whatever is thought of the '!' in the first. The name with a NUL gives its length,
  // 5, because a plain literal would be cut at the NUL.
  const Case cases[] = {
      {"O'Brien", true},
      {"J\xc3\xb6rg-2 the_3rd.", true},
      {"\xd0\x90\xd0\xbd\xd0\xbd\xd0\xb0", true},  // Cyrillic
      {"sixteen chars ok", true},
      {"seventeen chars !", false},
      {"seventeen chars x", false},
      {"", false},
      {"   ", false},
      {"<script>alert(1)</script>", false},
      {"<b>", false},
      {"a\"b", false},
      {"bell\x07", false},
      {"new\nline", false},
      {"tab\there", false},
      {std::string("nul\0x", 5), false},
      {"esc\x1b[2J", false},
      {"rtl\xe2\x80\xae", false},        // a right-to-left override
      {"zero\xe2\x80\x8bwidth", false},  // a zero-width space
      {"nbsp\xc2\xa0", false},
      {"\xff\xfe", false},  // no UTF-8
      {"\xc0\xaf", false},  // an overlong '/'
      {"emoji\xf0\x9f\x8e\x81", false},
  };
  size_t next = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without the replace handler dump() would throw on names that are no UTF-8. With it the bad
    // bytes travel as U+FFFD, so the request is valid JSON and the server has to judge the name.
    const Reply reply =
        server.Post("/api/v1/entries", nlohmann::json{{"code", codes.at(next)}, {"name", c.name}}.dump(
                                           -1, ' ', false, nlohmann::json::error_handler_t::replace));
    if (!c.taken) {
      EXPECT_EQ(reply.status, 400) << reply.body;
      // The code sent is good and not yet used, so the error has to be about the name.
      EXPECT_NE(reply.json.value("error", "").find("name"), std::string::npos) << reply.body;
      continue;
    }
    ASSERT_EQ(reply.status, 201) << reply.body;
    // Only an accepted name uses up a code; a refused one leaves it for the next case.
    ++next;
    // Read back from the table, so a name altered on its way in or out would show.
    EXPECT_EQ(server.Get("/api/v1/entries/" + reply.json["id"].dump()).json["name"], c.name);
  }
  // Bytes that are no UTF-8 cannot reach the table through JSON's own escapes either.
  const Reply escaped =
      server.Post("/api/v1/entries", R"({"code": ")" + codes.back() + R"(", "name": "a\ud800b"})");
  EXPECT_EQ(escaped.status, 400) << escaped.body;
}

TEST_P(AttackerTest, SubmissionsFromOneAddressAreLimited) {
  ServerProcess server(Database(), {"--rate", "3"});
  const std::string code = servertest::GoldenCode("short_game.keys");
  // The same code three times: repeats count against the limit too, and only 429 is ruled out
  // here.
  for (int i = 0; i < 3; ++i) EXPECT_NE(server.Submit(code, "x").status, 429);
  const Reply limited = server.Submit(code, "x");
  EXPECT_EQ(limited.status, 429) << limited.body;
  // A missing header becomes "0", which fails the check, where std::stoi on an empty string would
  // throw.
  EXPECT_GE(std::stoi(limited.retryAfter.empty() ? "0" : limited.retryAfter), 1);
  // Reads are not limited.
  EXPECT_EQ(server.Get("/api/v1/top").status, 200);
}

TEST_P(AttackerTest, BehindAProxyTheForwardedAddressIsLimited) {
  ServerProcess server(Database(), {"--rate", "1", "--trust-proxy"});
  const std::string code = servertest::GoldenCode("short_game.keys");
  const std::string body = nlohmann::json{{"code", code}, {"name", "x"}}.dump();
  // All requests reach the server from loopback, so the header alone tells the addresses apart.
  // With several addresses in it, the last one counts.
  auto post = [&](const std::string& forwarded) {
    return ServerProcess::Read(
        server.Client()->Post("/api/v1/entries", {{"X-Forwarded-For", forwarded}}, body, "application/json"));
  };
  EXPECT_NE(post("10.0.0.1").status, 429);
  EXPECT_EQ(post("10.0.0.1").status, 429);
  // What a client writes before the proxy's address is no address of its own.
  EXPECT_EQ(post("10.9.9.9, 10.0.0.1").status, 429);
  // Nor is a header line of its own before the one the proxy adds (as haproxy's forwardfor does).
  EXPECT_EQ(ServerProcess::Read(
                server.Client()->Post("/api/v1/entries",
                                      {{"X-Forwarded-For", "10.7.7.7"}, {"X-Forwarded-For", "10.0.0.1"}},
                                      body, "application/json"))
                .status,
            429);
  // The same code again, but from another address with an allowance of its own. It may be a
  // duplicate, so only 429 is ruled out.
  EXPECT_NE(post("10.0.0.2").status, 429);
}

// Codes of short games that differ in their start time: as many distinct recordings.
std::vector<std::string> DistinctCodes(int count) {
  const std::string recording = servertest::Recording("short_game.keys");
  std::vector<std::string> codes;
  for (int i = 0; i < count; ++i) {
    char start[64];
    // Hours, minutes and seconds spell out i, so no two codes are alike: 3725 gives 02:02:05.25.
    // The hour starts at 1 and stays below 24 for up to 82800 codes.
    std::snprintf(start, sizeof start, "# start-time %02d:%02d:%02d.%02d", 1 + i / 3600, i / 60 % 60, i % 60,
                  i % 100);
    codes.push_back(servertest::CodeOf(servertest::Edited(recording, "# start-time 12:00:00.00", start)));
  }
  return codes;
}

// Finds the line of /proc/<pid>/status that starts with `field`, colon included, and reads the
// number after it; std::stol skips the blanks and stops before "kB". Gives -1 if there is no such
// line or the process is gone.
long ResidentKilobytes(pid_t pid, const char* field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::string(field).size()));
  return -1;
}

// Submits `codes` from 100 clients at once; the replies in their order.
std::vector<Reply> Flood(const ServerProcess& server, const std::vector<std::string>& codes) {
  // Sized before the threads start, so that each writes to elements of its own and no lock is
  // needed.
  std::vector<Reply> replies(codes.size());
  std::atomic<size_t> next = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 100; ++t) {
    threads.emplace_back([&] {
      // The atomic counter gives every index to one thread only; a thread ends when it draws one
      // past the last.
      for (size_t i; (i = next++) < codes.size();) replies[i] = server.Submit(codes[i], "flood");
    });
  }
  // The threads hold references to locals of this function, so they must end before it returns.
  for (std::thread& thread : threads) thread.join();
  return replies;
}

TEST_P(AttackerTest, AFloodFillsTheQueueAndLosesNothingItAccepted) {
  // Two workers and eight places against 100 clients at once, so that some submissions must be
  // turned away.
  ServerProcess server(Database(), {"--rate", "0", "--workers", "2", "--queue", "8"});
  const std::vector<std::string> codes = DistinctCodes(1000);
  // Two halves with no code in common, so the second flood brings new recordings too.
  const std::vector<std::string> first(codes.begin(), codes.begin() + 500),
      second(codes.begin() + 500, codes.end());
  std::set<std::string> ids;
  int made = 0, busy = 0;
  // Read only by the memory check at the end, which AddressSanitizer builds leave out.
  [[maybe_unused]] long after[2] = {0, 0};
  for (int round = 0; round < 2; ++round) {
    for (const Reply& reply : Flood(server, round == 0 ? first : second)) {
      if (reply.status == 201) {
        ++made;
        ids.insert(reply.json["id"].dump());
      } else {
        // Being busy is the one refusal allowed here, and it has to say when to try again.
        EXPECT_EQ(reply.status, 503) << reply.body;
        EXPECT_FALSE(reply.retryAfter.empty());
        ++busy;
      }
    }
    // Taken when all clients of the round have their replies. The second figure may exceed the
    // first by 16 MiB.
    after[round] = ResidentKilobytes(server.pid(), "VmRSS:");
  }
  EXPECT_GT(busy, 0) << "the queue never filled";
  EXPECT_GT(made, 0);
  // An id given out twice would make the set smaller than the count.
  EXPECT_EQ(ids.size(), static_cast<size_t>(made));
  // Every entry accepted is in the table, and nothing else.
  EXPECT_EQ(server.Get("/healthz").json["entries"], made);
  for (const std::string& id : ids) EXPECT_EQ(server.Get("/api/v1/entries/" + id).status, 200) << id;
#if !defined(__SANITIZE_ADDRESS__)  // which keeps freed memory aside on purpose
  // A second flood leaves memory where the first did: what was refused cost nothing lasting.
  EXPECT_LT(after[1], after[0] + 16 * 1024)
      << after[0] << " kB after one flood, " << after[1] << " after two";
#endif
}

TEST_P(AttackerTest, IdleConnectionsLeaveTheServerAnswering) {
  ServerProcess server(Database());
  std::vector<int> idle;
  for (int i = 0; i < 300; ++i) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(server.port()));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    idle.push_back(fd);
    // Some send half a request and stop.
    if (i % 3 == 0) { ASSERT_GT(::write(fd, "GET /api/v1/top HTTP/1.1\r\nHost: x\r\n", 35), 0); }
  }
  // Answered at once, not once the idle ones have timed out (5 s).
  const auto asked = std::chrono::steady_clock::now();
  const Reply health = server.Get("/healthz");
  EXPECT_EQ(health.status, 200);
  EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(3));
  EXPECT_EQ(server.Submit(servertest::GoldenCode("short_game.keys"), "still").status, 201);
  // Closed only now, so that all 300 are held open while the requests above are answered.
  for (int fd : idle) ::close(fd);
}

TEST_P(AttackerTest, ARunThatOverrunsFailsItsEntryAlone) {
  // A wall time no run can keep to: each verification overruns, its worker is replaced.
  ServerProcess server(Database(), {"--verify-time", "0.001", "--workers", "1"});
  const Reply overrun = server.Submit(servertest::GoldenCode("level_ten.keys"), "slow");
  EXPECT_EQ(overrun.status, 422) << overrun.body;
  EXPECT_NE(overrun.json.value("error", "").find("too long"), std::string::npos) << overrun.body;
  // The server itself has to outlive the worker that overran.
  EXPECT_EQ(server.Get("/healthz").status, 200);
  EXPECT_EQ(server.Get("/healthz").json["entries"], 0);
}

// The server's verifying workers: its children started as workers.
std::vector<pid_t> Workers(pid_t server) {
  std::vector<pid_t> workers;
  for (const auto& process : std::filesystem::directory_iterator("/proc")) {
    std::ifstream stat(process.path() / "stat");
    std::string pid, name, state, parent;
    // The first four words of stat are the pid, the name, the state and the parent's pid. Entries
    // of /proc that are no process have no such file, so the read fails and they are skipped, as
    // is a process that has just ended.
    if (!(stat >> pid >> name >> state >> parent) || parent != std::to_string(server)) continue;
    std::ifstream command(process.path() / "cmdline");
    // Arguments in cmdline are separated by NUL bytes, so the file is read whole; find() looks
    // past them.
    const std::string line((std::istreambuf_iterator<char>(command)), {});
    if (line.find("--verification-worker") != std::string::npos) workers.push_back(std::stoi(pid));
  }
  return workers;
}

TEST_P(AttackerTest, AWorkerKilledWhileWaitingIsReplacedWithoutLosingAnEntry) {
  ServerProcess server(Database(), {"--workers", "1", "--rate", "0"});
  const std::vector<std::string> codes = DistinctCodes(3);
  // Once this is answered, the single worker is known to have run and to be waiting.
  ASSERT_EQ(server.Submit(codes[0], "first").status, 201);
  const std::vector<pid_t> before = Workers(server.pid());
  ASSERT_EQ(before.size(), 1u);
  // SIGKILL cannot be caught, so the worker has no chance to tell the server.
  ASSERT_EQ(::kill(before[0], SIGKILL), 0);
  // Dead (a zombie until the server reaps it) before the next request comes.
  for (int i = 0; i < 200; ++i) {
    std::ifstream stat("/proc/" + std::to_string(before[0]) + "/stat");
    std::string pid, name, state;
    // No stat any more means it was reaped already. The wait is 200 times 10 ms at most, about 2
    // s.
    if (!(stat >> pid >> name >> state) || state == "Z") break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  for (size_t i = 1; i < codes.size(); ++i) {
    const Reply reply = server.Submit(codes[i], "next");
    EXPECT_EQ(reply.status, 201) << reply.body;
  }
  const std::vector<pid_t> after = Workers(server.pid());
  ASSERT_EQ(after.size(), 1u);
  // A new pid shows that the worker was replaced, and the count below that no entry was lost or
  // doubled.
  EXPECT_NE(after[0], before[0]);
  EXPECT_EQ(server.Get("/healthz").json["entries"], 3);
}

// Without this the TEST_P bodies above would not run at all.
INSTANTIATE_TEST_SUITE_P(Databases, AttackerTest, testing::ValuesIn(servertest::StorageBackends()),
                         servertest::BackendName);

}  // namespace
