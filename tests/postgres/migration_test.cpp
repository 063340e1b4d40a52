// The schema's migrations on PostgreSQL: a table of the first schema is brought up to date with
// its old entries counted, and a schema newer than the server's is refused, not changed.
#include <gtest/gtest.h>

#include <string>

#include "server/schema.h"
#include "server/storage.h"
#include "tests/support/own_postgres.h"

namespace {

server::Entry Game(int64_t gifts, int64_t level, int64_t length, int serial) {
  server::Entry entry;
  entry.name = "late";
  entry.gifts = gifts;
  entry.level = level;
  entry.gameLength = length;
  entry.version = 1;
  entry.code = "1c";
  entry.hash = "late" + std::to_string(serial);
  entry.deleteTokenHash = "d";
  return entry;
}

TEST(PostgresMigration, ATableOfTheFirstSchemaIsBroughtUpToDate) {
  testsupport::OwnPostgres postgres;
  ASSERT_TRUE(postgres.Ready()) << postgres.Error();
  const std::string url = postgres.CreateDatabase("old").value_or("");
  ASSERT_TRUE(postgres.Execute(url,
                               "CREATE TABLE schema_version (version BIGINT NOT NULL);"
                               "INSERT INTO schema_version VALUES (1);" +
                                   server::Migration(0, server::SqlDialect::kPostgres)))
      << postgres.Error();
  const int64_t games[][3] = {{5, 1, 100}, {9, 2, 100}, {5, 1, 50}, {0, 1, 10}};
  for (int i = 0; i < 4; ++i)
    ASSERT_TRUE(postgres.Execute(
        url,
        "INSERT INTO entries (name, gifts, level, game_length, version, submitted_ms, code, hash,"
        " delete_token_hash, sort_key) VALUES ('old', " +
            std::to_string(games[i][0]) + ", " + std::to_string(games[i][1]) + ", " +
            std::to_string(games[i][2]) + ", 1, 0, '1c', 'h" + std::to_string(i) + "', 'd', " +
            std::to_string(server::SortKey(games[i][0], games[i][1], games[i][2])) + ")"))
        << postgres.Error();

  std::unique_ptr<server::Storage> storage = server::OpenStorage(url);
  storage->Migrate();
  // In order: 9 gifts (id 2), 5 in the shorter game (id 3), 5 (id 1), none (id 4).
  EXPECT_EQ(storage->Rank(2), 1);
  EXPECT_EQ(storage->Rank(3), 2);
  EXPECT_EQ(storage->Rank(1), 3);
  EXPECT_EQ(storage->Rank(4), 4);
  // Entries inserted and deleted after it are counted by the triggers.
  const int64_t late = storage->Insert(Game(5, 1, 60, 1)).entry.id;
  EXPECT_EQ(storage->Rank(late), 3);
  EXPECT_EQ(storage->Rank(4), 5);
  ASSERT_EQ(storage->Delete(2, "d"), server::DeleteResult::kDeleted);
  EXPECT_EQ(storage->Rank(late), 2);
  EXPECT_EQ(storage->Rank(4), 4);
  const std::vector<server::RankedEntry> around = storage->Around(late, 1);
  ASSERT_EQ(around.size(), 3u);
  EXPECT_EQ(around[0].rank, 1);
  EXPECT_EQ(around[2].rank, 3);
}

TEST(PostgresMigration, ASchemaNewerThanTheServersIsLeftAsItIs) {
  testsupport::OwnPostgres postgres;
  ASSERT_TRUE(postgres.Ready()) << postgres.Error();
  const std::string url = postgres.CreateDatabase("newer").value_or("");
  ASSERT_TRUE(postgres.Execute(url,
                               "CREATE TABLE schema_version (version BIGINT NOT NULL);"
                               "INSERT INTO schema_version VALUES (" +
                                   std::to_string(server::kSchemaVersion + 1) + ")"))
      << postgres.Error();
  std::unique_ptr<server::Storage> storage = server::OpenStorage(url);
  try {
    storage->Migrate();
    ADD_FAILURE() << "a newer schema was taken";
  } catch (const server::StorageError& error) {
    EXPECT_NE(std::string(error.what()).find("newer than this server's"), std::string::npos) << error.what();
  }
  // Nothing of this server's schema was made beside it.
  EXPECT_FALSE(postgres.Execute(url, "SELECT 1 FROM entries"));
}

}  // namespace
