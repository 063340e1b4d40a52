// Three giftrelay-server processes on one PostgreSQL database, sharing nothing else: they start
// at once on an empty database, agree on every rank, and store one row for a recording sent to
// several of them at the same moment.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "tests/server/codes.h"
#include "tests/server/server_process.h"
#include "tests/support/own_postgres.h"
#include "tests/support/temp_folder.h"

namespace {

using servertest::Reply;
using servertest::ServerProcess;

// Recordings of one game that differ in their start time alone: each an entry of its own.
std::vector<std::string> DistinctCodes(int count, const std::string& name) {
  const std::string recording = servertest::Recording(name);
  std::vector<std::string> codes;
  for (int i = 0; i < count; ++i) {
    char start[64];
    std::snprintf(start, sizeof start, "# start-time 09:%02d:%02d.00", i / 60, i % 60);
    codes.push_back(servertest::CodeOf(servertest::Edited(recording, "# start-time 12:00:00.00", start)));
  }
  return codes;
}

class ThreeServers : public testing::Test {
 protected:
  void SetUp() override {
    const std::string database = testsupport::PostgresDatabaseFor(folder_.path());
    // Started together, so that their migrations meet on the empty database.
    std::vector<std::thread> starting;
    servers_.resize(3);
    for (auto& server : servers_)
      starting.emplace_back([&] { server = std::make_unique<ServerProcess>(database, Options()); });
    for (std::thread& thread : starting) thread.join();
  }
  static std::vector<std::string> Options() { return {"--workers", "2", "--rate", "0"}; }

  testsupport::TempFolder folder_{"gr_three_"};
  std::vector<std::unique_ptr<ServerProcess>> servers_;
};

TEST_F(ThreeServers, EachGivesTheSameTableAndRanks) {
  // Entries of three different games, sent round the three servers.
  std::vector<std::string> codes = DistinctCodes(3, "short_game.keys");
  for (const std::string& code : DistinctCodes(2, "two_games.keys")) codes.push_back(code);
  codes.push_back(servertest::GoldenCode("level_ten.keys"));
  std::vector<std::string> ids;
  for (size_t i = 0; i < codes.size(); ++i) {
    const Reply made = servers_[i % 3]->Submit(codes[i], "player " + std::to_string(i));
    ASSERT_EQ(made.status, 201) << made.body;
    ids.push_back(made.json["id"].dump());
  }

  const Reply first = servers_[0]->Get("/api/v1/top?limit=100");
  ASSERT_EQ(first.status, 200) << first.body;
  ASSERT_EQ(first.json["entries"].size(), codes.size()) << first.body;
  for (const auto& server : servers_) {
    EXPECT_EQ(server->Get("/api/v1/top?limit=100").json, first.json);
    for (const std::string& id : ids) {
      const Reply entry = server->Get("/api/v1/entries/" + id);
      ASSERT_EQ(entry.status, 200) << entry.body;
      EXPECT_EQ(entry.json, servers_[0]->Get("/api/v1/entries/" + id).json) << "entry " << id;
      EXPECT_EQ(server->Get("/api/v1/around/" + id + "?n=2").json,
                servers_[1]->Get("/api/v1/around/" + id + "?n=2").json);
    }
    EXPECT_EQ(server->Get("/healthz").json["entries"], static_cast<int>(codes.size()));
  }
  // The game to level ten delivers the most: first wherever it is asked.
  EXPECT_EQ(first.json["entries"][0]["id"].dump(), ids.back());
  EXPECT_EQ(servers_[2]->Get("/api/v1/entries/" + ids.back()).json["rank"], 1);

  // Taken back through one, gone from all.
  const Reply made = servers_[1]->Submit(DistinctCodes(4, "short_game.keys")[3], "leaving");
  ASSERT_EQ(made.status, 201) << made.body;
  const std::string id = made.json["id"].dump();
  const Reply deleted = servers_[2]->Delete(
      "/api/v1/entries/" + id, {{"X-Delete-Token", made.json["delete_token"].get<std::string>()}});
  ASSERT_EQ(deleted.status / 100, 2) << deleted.body;
  for (const auto& server : servers_) EXPECT_EQ(server->Get("/api/v1/entries/" + id).status, 404);
}

TEST_F(ThreeServers, ARecordingSentToAllAtOnceIsOneRow) {
  // Rounds, each with a recording of its own, sent to the three at the same moment.
  const std::vector<std::string> codes = DistinctCodes(4, "short_game.keys");
  for (const std::string& code : codes) {
    std::vector<Reply> replies(6);
    std::vector<std::thread> sending;
    for (size_t i = 0; i < replies.size(); ++i)
      sending.emplace_back(
          [&, i] { replies[i] = servers_[i % 3]->Submit(code, "twin " + std::to_string(i)); });
    for (std::thread& thread : sending) thread.join();
    int made = 0;
    std::set<std::string> ids;
    for (const Reply& reply : replies) {
      ASSERT_TRUE(reply.status == 201 || reply.status == 200) << reply.status << " " << reply.body;
      made += reply.status == 201;
      EXPECT_EQ(reply.json["duplicate"], reply.status == 200) << reply.body;
      ids.insert(reply.json["id"].dump());
    }
    EXPECT_EQ(made, 1);
    EXPECT_EQ(ids.size(), 1u);
  }
  for (const auto& server : servers_)
    EXPECT_EQ(server->Get("/healthz").json["entries"], static_cast<int>(codes.size()));
}

}  // namespace
