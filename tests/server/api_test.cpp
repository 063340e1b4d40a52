// The API as a client sees it, on a real server over HTTP with each database: submitting,
// duplicates, the table's pages, an entry, its neighbours and taking it back.
#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "tests/server/codes.h"
#include "tests/server/server_process.h"
#include "tests/server/storage_backends.h"

namespace {

using servertest::Reply;
using servertest::ServerProcess;

// Each test below runs once for every backend that StorageBackends() lists, so an expectation here
// has to hold for all of them alike.
class ApiTest : public testing::TestWithParam<servertest::StorageBackend> {
 protected:
  // A test may call this twice: the folder is the same for the whole test, and
  // TheTableOutlivesTheServer relies on the second call leading to the table the first server
  // filled.
  std::string Database() { return GetParam().freshDatabase(folder_.path()); }
  // GoogleTest builds a new fixture for each test, so no two tests share a folder. As a member it
  // also outlives the servers, which are locals of the test bodies.
  testsupport::TempFolder folder_{"gr_api_"};
};

TEST_P(ApiTest, AVerifiedEntryHoldsWhatItsRecordingDelivered) {
  ServerProcess server(Database());
  const std::string code = servertest::GoldenCode("level_ten.keys");
  // The game to level ten delivers 48 gifts; a body that says otherwise is not listened to.
  const Reply made = server.Post(
      "/api/v1/entries",
      nlohmann::json{{"code", code}, {"name", "Ann"}, {"gifts", 999}, {"level", 99}, {"rank", 1}}.dump());
  // An assertion that ends the test, since the fields read below mean nothing in a refusal.
  ASSERT_EQ(made.status, 201) << made.body;
  EXPECT_EQ(made.json["gifts"], 48);
  EXPECT_EQ(made.json["level"], 10);
  EXPECT_EQ(made.json["rank"], 1);
  EXPECT_EQ(made.json["duplicate"], false);
  ASSERT_TRUE(made.json["delete_token"].is_string());
  EXPECT_GE(made.json["delete_token"].get<std::string>().size(), 32u);

  // The id is a JSON number, so dump() gives its bare digits, ready to be put in a path.
  const Reply entry = server.Get("/api/v1/entries/" + made.json["id"].dump());
  ASSERT_EQ(entry.status, 200) << entry.body;
  EXPECT_EQ(entry.json["name"], "Ann");
  EXPECT_EQ(entry.json["gifts"], 48);
  EXPECT_EQ(entry.json["level"], 10);
  EXPECT_EQ(entry.json["rank"], 1);
  EXPECT_EQ(entry.json["version"], 1);
  EXPECT_GT(entry.json["game_length"].get<int64_t>(), 0);
  EXPECT_TRUE(entry.json["submitted"].is_string());
  // The token is handed over in the reply to the submission; anyone can read this page, so it must
  // not appear here.
  EXPECT_FALSE(entry.json.contains("delete_token"));
  // The code given back replays the same recording.
  std::string given, stored, error;
  // The recordings are compared unpacked, because two codes may differ as text and still hold the
  // same recording.
  ASSERT_TRUE(DecodeShareCode(code, &given, &error));
  ASSERT_TRUE(DecodeShareCode(entry.json["code"].get<std::string>(), &stored, &error)) << error;
  EXPECT_EQ(stored, given);
}

// The best game of a run as the game itself shows it: `giftrelay --headless --replay` with a
// trace, the most gifts any game the player played delivered (the first of equals), and its level.
struct TracedGame {
  int games = 0;
  // Starting at -1 lets a game that delivered nothing still become the best, with its level taken
  // along.
  int delivered = -1, level = 0;
};
// Gives the tests a result that doesn't come from the server: the game program replays the
// recording, and each unbroken run of the player's own frames in its trace is taken as one game.
TracedGame BestGameByTrace(const std::string& recording) {
  testsupport::TempFolder folder("gr_trace_");
  { std::ofstream(folder / "run.keys") << recording; }
  // The braces above have closed the stream by now, so the whole recording is on disk before the
  // program opens it.
  testsupport::ProgramCall call(GR_GIFTRELAY,
                                {"--headless", "-C", std::string(GR_BINARY_DIR) + "/pictures", "--replay",
                                 folder / "run.keys", "--trace", folder / "trace.jsonl"});
  const testsupport::ProgramResult result = testsupport::RunProgram(call);
  // EXPECT rather than ASSERT, as a fatal assertion returns without a value and would not compile
  // in a function that returns one.
  EXPECT_EQ(result.status, 0) << result.err;
  std::ifstream trace(folder / "trace.jsonl");
  TracedGame best;
  bool inGame = false;
  int delivered = 0, level = 0;
  for (std::string line; std::getline(trace, line);) {
    const nlohmann::json frame = nlohmann::json::parse(line);
    // Frames of a demo are in the same state as a played game, so the demo field is needed to keep
    // them out.
    const bool playing = frame["state"] == "PlayFrame" && frame["demo"] == 0;
    if (playing) {
      // Overwritten on each frame, so that when the game ends these hold the values of its last
      // frame.
      delivered = frame["delivered"];
      level = frame["level"];
    } else if (inGame) {
      ++best.games;
      // Strictly greater, so the first of equal games stays. The count is carried over into the
      // new value: a first game of 48 gifts gives games 1 and delivered 48, and a poorer second
      // one raises games to 2 and changes nothing else.
      if (delivered > best.delivered) best = {best.games, delivered, level};
    }
    inGame = playing;
  }
  return best;
}

TEST_P(ApiTest, TheBestGameOfARunIsTheOneStored) {
  ServerProcess server(Database(), {"--rate", "0"});
  const std::string levelTen = servertest::Recording("level_ten.keys");
  struct Case {
    const char* what;
    std::string recording;
  };
  // The order matters: the checks after the loop pick the third and fourth case by index. The
  // fourth puts five key lines in place of one of the level ten recording, which makes the run go
  // on into a second game.
  const Case cases[] = {
      {"one game", servertest::Recording("short_game.keys")},
      {"two games, equal", servertest::Recording("two_games.keys")},
      {"the later game the better", servertest::Recording("two_records.keys")},
      {"the first game the better",
       servertest::Edited(levelTen, "16443 l", "16500 Space\n16600 u\n16900 Esc\n17100 Space\n17300 l")},
      {"to level ten", levelTen},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TracedGame traced = BestGameByTrace(c.recording);
    const Reply made = server.Submit(servertest::CodeOf(c.recording), "best");
    // Each case is a different recording, so each must be stored as new; a repeated one would
    // answer 200.
    ASSERT_EQ(made.status, 201) << made.body;
    EXPECT_EQ(made.json["gifts"], traced.delivered);
    EXPECT_EQ(made.json["level"], traced.level);
    EXPECT_GT(made.json["game_length"].get<int64_t>(), 0);
  }
  // The cases hold what their names say.
  EXPECT_EQ(BestGameByTrace(cases[2].recording).games, 2);
  EXPECT_EQ(BestGameByTrace(cases[3].recording).games, 2);
  // 48 is what the level ten game delivers by itself, so the game added after it did not become
  // the best.
  EXPECT_EQ(BestGameByTrace(cases[3].recording).delivered, 48);

  // A run of a demo ended by a key plays no game of the player's: nothing to store.
  const Reply demo = server.Submit(servertest::GoldenCode("demo_ended_by_key.keys"), "demo");
  EXPECT_EQ(demo.status, 422) << demo.body;
  EXPECT_NE(demo.json["error"].get<std::string>().find("no game"), std::string::npos);
}

TEST_P(ApiTest, TheSameRecordingHoweverPackedIsOneEntry) {
  ServerProcess server(Database());
  const std::string code = servertest::GoldenCode("short_game.keys");
  const Reply first = server.Submit(code, "first");
  ASSERT_EQ(first.status, 201) << first.body;
  // One recording in five wrappings: the bare code, the code behind its fragment prefix, a whole
  // link, and two repackings whose text may differ. Duplicates must therefore be found by the
  // recording and not by the text sent.
  const std::vector<std::string> sameRecording = {
      code,
      "#replay=" + code,
      "https://example.org/giftrelay/index.html#replay=" + code,
      servertest::Repacked(code, 1),
      servertest::Repacked(code, 0),
  };
  for (const std::string& again : sameRecording) {
    SCOPED_TRACE(again);
    const Reply duplicate = server.Submit(again, "second");
    EXPECT_EQ(duplicate.status, 200) << duplicate.body;
    EXPECT_EQ(duplicate.json["duplicate"], true);
    EXPECT_EQ(duplicate.json["id"], first.json["id"]);
    // The token belongs to the first submitter alone.
    EXPECT_FALSE(duplicate.json.contains("delete_token"));
  }
  // The health page lies outside the versioned API, so this path names nothing.
  EXPECT_EQ(server.Get("/api/v1/healthz").status, 404);
  EXPECT_EQ(server.Get("/healthz").json["entries"], 1);
  // The duplicates came under another name, which must not replace the one stored first.
  EXPECT_EQ(server.Get("/api/v1/entries/" + first.json["id"].dump()).json["name"], "first");
}

TEST_P(ApiTest, OneRecordingSentManyTimesAtOnceIsStoredOnce) {
  ServerProcess server(Database(), {"--rate", "0"});
  const std::string code = servertest::GoldenCode("level_ten.keys");
  // Sized before the threads start and not resized after, so each thread can write its own element
  // without a lock.
  std::vector<Reply> replies(12);
  std::vector<std::thread> threads;
  // The reference captured is to the element itself and not to the loop variable, so it stays good
  // after the loop moves on.
  for (Reply& reply : replies) threads.emplace_back([&] { reply = server.Submit(code, "racer"); });
  for (std::thread& thread : threads) thread.join();
  int made = 0;
  std::set<std::string> ids;
  for (const Reply& reply : replies) {
    EXPECT_TRUE(reply.status == 201 || reply.status == 200) << reply.body;
    // The comparison adds 1 for each reply that made an entry; of the twelve, one may.
    made += reply.status == 201;
    ids.insert(reply.json["id"].dump());
  }
  EXPECT_EQ(made, 1);
  EXPECT_EQ(ids.size(), 1u);
  EXPECT_EQ(server.Get("/healthz").json["entries"], 1);
}

TEST_P(ApiTest, TwoServersOnOneTableGivenOneRecordingAtOnceStoreItOnce) {
  // Asked for once and given to both servers, so that they share one table.
  const std::string database = Database();
  ServerProcess first(database), second(database);
  const std::string code = servertest::GoldenCode("level_ten.keys");
  for (int round = 0; round < 3; ++round) {
    // Each round needs a recording not yet stored, or both replies would be duplicates: round 0
    // sends the code as it is, rounds 1 and 2 move the start time to 12:00:01.00 and 12:00:02.00.
    const std::string edited = round == 0
                                   ? code
                                   : servertest::CodeOf(servertest::Edited(
                                         servertest::Recording("level_ten.keys"), "# start-time 12:00:00.00",
                                         "# start-time 12:00:0" + std::to_string(round) + ".00"));
    Reply replies[2];
    std::thread a([&] { replies[0] = first.Submit(edited, "a"); });
    std::thread b([&] { replies[1] = second.Submit(edited, "b"); });
    a.join();
    b.join();
    // Either server may win the race, so the sums check that one reply made the entry and the
    // other found it, without saying which.
    EXPECT_EQ((replies[0].status == 201) + (replies[1].status == 201), 1)
        << replies[0].body << replies[1].body;
    EXPECT_EQ((replies[0].status == 200) + (replies[1].status == 200), 1)
        << replies[0].body << replies[1].body;
    EXPECT_EQ(replies[0].json["id"], replies[1].json["id"]);
  }
  // Both count the same ranks from the one table.
  EXPECT_EQ(first.Get("/api/v1/top").body, second.Get("/api/v1/top").body);
  // Three rounds left one row each, whichever server stored it.
  EXPECT_EQ(second.Get("/healthz").json["entries"], 3);
}

// Recordings of one game that differ only in their start time: each its own entry.
std::vector<std::string> DistinctCodes(int count, const std::string& name = "short_game.keys") {
  const std::string recording = servertest::Recording(name);
  std::vector<std::string> codes;
  for (int i = 0; i < count; ++i) {
    char start[64];
    // Hundredths, minutes and hours together tell any two numbers apart: 6 gives 10:00:06.06 and
    // 125 gives 10:01:05.25. Below 12000 none falls on the recording's own 12:00:00.00.
    std::snprintf(start, sizeof start, "# start-time %02d:%02d:%02d.%02d", 10 + i / 6000, i / 100 % 60,
                  i % 60, i % 100);
    codes.push_back(servertest::CodeOf(servertest::Edited(recording, "# start-time 12:00:00.00", start)));
  }
  return codes;
}

TEST_P(ApiTest, PagesOfTheTopFollowTheOrderWithCursors) {
  ServerProcess server(Database(), {"--rate", "0"});
  std::vector<int64_t> made;
  for (const std::string& code : DistinctCodes(7)) {
    const Reply reply = server.Submit(code, "p");
    ASSERT_EQ(reply.status, 201) << reply.body;
    made.push_back(reply.json["id"].get<int64_t>());
  }
  // Sent last but expected first, which shows that the table is ordered by the games and not by
  // their arrival.
  ASSERT_EQ(server.Submit(servertest::GoldenCode("level_ten.keys"), "best").status, 201);
  const Reply whole = server.Get("/api/v1/top?limit=100");
  ASSERT_EQ(whole.status, 200);
  ASSERT_EQ(whole.json["entries"].size(), 8u);
  EXPECT_EQ(whole.json["entries"][0]["name"], "best");
  EXPECT_TRUE(whole.json["next"].is_null());
  std::vector<std::string> paged;
  std::string path = "/api/v1/top?limit=3";
  // Eight entries in threes take three pages, of 3, 3 and 2. The bound of ten keeps a cursor that
  // leads nowhere from looping for ever.
  for (int pages = 0; pages < 10; ++pages) {
    const Reply page = server.Get(path);
    ASSERT_EQ(page.status, 200) << page.body;
    for (const auto& row : page.json["entries"]) {
      // Ranks run on across pages: the first row of the second page finds three ids collected and
      // must have rank 4.
      EXPECT_EQ(row["rank"], static_cast<int>(paged.size()) + 1);
      paged.push_back(row["id"].dump());
    }
    if (page.json["next"].is_null()) break;
    path = "/api/v1/top?limit=3&after=" + page.json["next"].get<std::string>();
  }
  std::vector<std::string> expected;
  for (const auto& row : whole.json["entries"]) expected.push_back(row["id"].dump());
  // Equality of the whole lists shows that no entry was skipped or repeated where one page ends
  // and the next begins.
  EXPECT_EQ(paged, expected);
  // The default page, and the neighbours of the fourth with their ranks.
  EXPECT_EQ(server.Get("/api/v1/top").json["entries"].size(), 8u);
  // The fourth entry with two neighbours on each side covers ranks 2 to 6, hence the five rows
  // starting at expected[1].
  const Reply around = server.Get("/api/v1/around/" + expected[3] + "?n=2");
  ASSERT_EQ(around.status, 200) << around.body;
  ASSERT_EQ(around.json["entries"].size(), 5u);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(around.json["entries"][i]["id"].dump(), expected[1 + i]);
    EXPECT_EQ(around.json["entries"][i]["rank"], 2 + i);
  }
  // Nobody stands above the first entry, so without n its page holds itself and the five below.
  EXPECT_EQ(server.Get("/api/v1/around/" + expected[0]).json["entries"].size(), 6u);
}

TEST_P(ApiTest, RequestsThatNameNothingAreRefusedInOneLine) {
  ServerProcess server(Database());
  struct Case {
    std::string path;
    int status;
  };
  // Malformed parameters get 400: a limit outside 1 to 100, or a cursor that is not four
  // non-negative numbers. An id that names no entry gets 404, even if it is not a number or is too
  // large for 64 bits. The table is empty, so the 400 for n=51 shows that the parameter is judged
  // before the entry is looked for.
  const Case cases[] = {
      {"/api/v1/top?limit=0", 400},       {"/api/v1/top?limit=101", 400},
      {"/api/v1/top?limit=x", 400},       {"/api/v1/top?after=1.2.3", 400},
      {"/api/v1/top?after=a.b.c.d", 400}, {"/api/v1/top?after=-1.0.0.0", 400},
      {"/api/v1/entries/999", 404},       {"/api/v1/entries/abc", 404},
      {"/api/v1/entries/0", 404},         {"/api/v1/entries/99999999999999999999", 404},
      {"/api/v1/around/999", 404},        {"/api/v1/around/1?n=51", 400},
      {"/api/v1/nothing", 404},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const Reply reply = server.Get(c.path);
    EXPECT_EQ(reply.status, c.status);
    EXPECT_TRUE(reply.json.is_object() && reply.json["error"].is_string()) << reply.body;
    // One newline in the whole body, so a client or a log can take the error as a single line.
    EXPECT_EQ(std::count(reply.body.begin(), reply.body.end(), '\n'), 1) << reply.body;
  }
}

TEST_P(ApiTest, OnlyTheDeleteTokenTakesAnEntryBack) {
  ServerProcess server(Database());
  const Reply made = server.Submit(servertest::GoldenCode("short_game.keys"), "mine");
  ASSERT_EQ(made.status, 201) << made.body;
  const std::string path = "/api/v1/entries/" + made.json["id"].dump();
  const std::string token = made.json["delete_token"];
  // No token at all is a malformed request, 400, while a wrong one is refused with 403.
  EXPECT_EQ(server.Delete(path).status, 400);
  EXPECT_EQ(server.Delete(path, {{"Authorization", "Bearer " + std::string(32, '0')}}).status, 403);
  // A token short of its first character must fail too: a partial match is not enough.
  EXPECT_EQ(server.Delete(path + "?token=" + token.substr(1)).status, 403);
  EXPECT_EQ(server.Get(path).status, 200);
  // The token is taken from the header, a parameter or the X-Delete-Token header alike.
  EXPECT_EQ(server.Delete(path, {{"Authorization", "Bearer " + token}}).status, 200);
  EXPECT_EQ(server.Get(path).status, 404);
  // Once the entry is gone even its right token gets 404, not a second success.
  EXPECT_EQ(server.Delete(path, {{"X-Delete-Token", token}}).status, 404);
  EXPECT_EQ(server.Get("/healthz").json["entries"], 0);
  // Taken back, the same recording may be submitted again, as a new entry.
  const Reply again = server.Submit(servertest::GoldenCode("short_game.keys"), "again");
  EXPECT_EQ(again.status, 201) << again.body;
  // The new entry gets an id of its own, so old links to the deleted one don't lead to it.
  EXPECT_NE(again.json["id"], made.json["id"]);
  EXPECT_EQ(server
                .Delete("/api/v1/entries/" + again.json["id"].dump() +
                        "?token=" + again.json["delete_token"].get<std::string>())
                .status,
            200);
}

TEST_P(ApiTest, AnotherOriginIsLetInOnlyWhenAllowed) {
  ServerProcess closed(Database());
  auto plain = closed.Client()->Get("/api/v1/top", {{"Origin", "https://elsewhere.example"}});
  ASSERT_TRUE(plain);
  EXPECT_FALSE(plain->has_header("Access-Control-Allow-Origin"));
  EXPECT_EQ(plain->get_header_value("Cache-Control"), "no-store");
  closed.Stop();
  ServerProcess open(Database(), {"--allow-origin", "https://elsewhere.example"});
  // Browsers send this OPTIONS request ahead of a cross-origin DELETE, and go on only if the reply
  // names their origin and the method.
  auto preflight = open.Client()->Options("/api/v1/entries", {{"Origin", "https://elsewhere.example"},
                                                              {"Access-Control-Request-Method", "POST"}});
  ASSERT_TRUE(preflight);
  EXPECT_EQ(preflight->status, 204);
  EXPECT_EQ(preflight->get_header_value("Access-Control-Allow-Origin"), "https://elsewhere.example");
  EXPECT_NE(preflight->get_header_value("Access-Control-Allow-Methods").find("DELETE"), std::string::npos);
  auto get = open.Client()->Get("/api/v1/top", {{"Origin", "https://elsewhere.example"}});
  ASSERT_TRUE(get);
  // The preflight is not enough: the reply itself must carry the header, or the browser keeps it
  // from the page.
  EXPECT_EQ(get->get_header_value("Access-Control-Allow-Origin"), "https://elsewhere.example");
}

TEST_P(ApiTest, TheTableOutlivesTheServer) {
  std::string id;
  {
    ServerProcess first(Database());
    const Reply made = first.Submit(servertest::GoldenCode("level_ten.keys"), "kept");
    ASSERT_EQ(made.status, 201) << made.body;
    id = made.json["id"].dump();
    // The server has to end with status 0 before the second one opens the same table.
    EXPECT_EQ(first.Stop(), 0);
  }
  ServerProcess second(Database());
  const Reply entry = second.Get("/api/v1/entries/" + id);
  EXPECT_EQ(entry.status, 200);
  EXPECT_EQ(entry.json["name"], "kept");
  EXPECT_EQ(entry.json["gifts"], 48);
}

// BackendName supplies the suffix of each test's name, so a failure tells which database it
// happened on.
INSTANTIATE_TEST_SUITE_P(Databases, ApiTest, testing::ValuesIn(servertest::StorageBackends()),
                         servertest::BackendName);

}  // namespace
