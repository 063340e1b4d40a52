// The table on a PostgreSQL that restarts under it: the connections it held are lost, and the
// next requests are answered on new ones, none refused.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "server/storage.h"
#include "tests/support/own_postgres.h"

namespace {

server::Entry Game(int64_t gifts, int serial) {
  server::Entry entry;
  entry.name = "player";
  entry.gifts = gifts;
  entry.level = 1;
  entry.gameLength = 100 + serial;
  entry.version = 1;
  entry.code = "1c";
  entry.hash = "hash" + std::to_string(serial);
  entry.deleteTokenHash = "d";
  return entry;
}

TEST(PostgresRestart, EveryRequestAfterARestartIsAnswered) {
  testsupport::OwnPostgres postgres;
  ASSERT_TRUE(postgres.Ready()) << postgres.Error();
  std::unique_ptr<server::Storage> storage =
      server::OpenStorage(postgres.CreateDatabase("table").value_or(""));
  storage->Migrate();
  // Several threads at once, so that several connections wait in the pool.
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 5; ++i) storage->Insert(Game(t, t * 10 + i));
    });
  for (std::thread& thread : threads) thread.join();
  ASSERT_EQ(storage->Count(), 20);

  ASSERT_TRUE(postgres.Restart()) << postgres.Error();
  const struct {
    const char* what;
    std::function<void()> request;
  } requests[] = {
      {"count", [&] { EXPECT_EQ(storage->Count(), 20); }},
      {"top", [&] { EXPECT_EQ(storage->Top(5, std::nullopt).size(), 5u); }},
      {"rank", [&] { EXPECT_EQ(storage->Rank(storage->Top(1, std::nullopt).at(0).entry.id), 1); }},
      {"insert", [&] { EXPECT_FALSE(storage->Insert(Game(9, 99)).duplicate); }},
      {"by hash", [&] { EXPECT_TRUE(storage->GetByHash("hash99").has_value()); }},
  };
  for (const auto& r : requests) {
    SCOPED_TRACE(r.what);
    try {
      r.request();
    } catch (const server::StorageError& error) {
      ADD_FAILURE() << "refused after the restart: " << error.what();
    }
  }
}

}  // namespace
