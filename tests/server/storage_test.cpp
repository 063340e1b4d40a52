// The storage's operations, the same cases on every database: the table's order, keyset pages,
// ranks, the unique hash, deleting with the token, and migrations run again.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <thread>

#include "server/storage.h"
#include "tests/server/storage_backends.h"
#include "tests/support/temp_folder.h"

namespace {

using server::Entry;
using server::RankedEntry;
using servertest::StorageBackend;

// A game as the order sees it.
struct Game {
  int64_t gifts, level, length;
};

// The serial makes code, hash and delete token differ from entry to entry, so two entries with the
// same serial count as one submission. For serials 0 to 8999 the number added to 1000 has four
// digits, which keeps both hashes at 64 characters: serial 7 ends in 1007.
Entry EntryOf(const Game& game, int serial) {
  Entry entry;
  entry.name = "player " + std::to_string(serial);
  entry.gifts = game.gifts;
  entry.level = game.level;
  entry.gameLength = game.length;
  entry.version = 1;
  entry.submittedMs = 1'700'000'000'000 + serial;
  entry.code = "1code" + std::to_string(serial);
  entry.hash = std::string(60, 'a') + std::to_string(1000 + serial);
  entry.deleteTokenHash = std::string(60, 'd') + std::to_string(1000 + serial);
  return entry;
}

class StorageTest : public testing::TestWithParam<StorageBackend> {
 protected:
  // Each test gets its own folder and so its own database, whose tables must exist before the
  // first insert.
  void SetUp() override {
    storage_ = server::OpenStorage(GetParam().freshDatabase(folder_.path()));
    storage_->Migrate();
  }
  // Inserts the games in order; returns their ids.
  std::vector<int64_t> InsertAll(const std::vector<Game>& games) {
    std::vector<int64_t> ids;
    for (const Game& game : games) {
      // The serial is the number of games inserted so far in this call, from 0. A second call on
      // the same database would start at 0 again, repeat the hashes and be answered with
      // duplicates, so each test calls this once for a database.
      const server::InsertResult inserted = storage_->Insert(EntryOf(game, static_cast<int>(ids.size())));
      EXPECT_FALSE(inserted.duplicate);
      ids.push_back(inserted.entry.id);
    }
    return ids;
  }
  // Drops the ranks, so that a test can compare the order alone with a list of ids.
  static std::vector<int64_t> IdsOf(const std::vector<RankedEntry>& entries) {
    std::vector<int64_t> ids;
    for (const RankedEntry& ranked : entries) ids.push_back(ranked.entry.id);
    return ids;
  }

  // Declared before storage_, so it is destroyed after it: the storage is closed while its folder
  // object still exists.
  testsupport::TempFolder folder_{"gr_storage_"};
  std::unique_ptr<server::Storage> storage_;
};

// Games inserted in this order, and the places (in submission order, from 0) the table holds
// them in, best first.
struct OrderCase {
  const char* what;
  std::vector<Game> games;
  // Indexes into games, not ids: {1, 0} says that the second game inserted stands first.
  std::vector<int> order;
};

// In the last case places 1 and 5 lead with 12 gifts and tie, so the earlier comes first. Of the
// games with 10 gifts, place 2 has the higher level, place 3 is shorter at 400, and 0 and 4 tie at
// 500. Place 6, with no gifts, ends the table. In the clamping case, a gift count of 1 << 21 that
// wrapped to a small number would fall behind the games with 3 gifts.
const OrderCase kOrderCases[] = {
    {"more gifts first", {{5, 9, 10}, {7, 1, 900}}, {1, 0}},
    {"on equal gifts the higher level", {{5, 2, 10}, {5, 3, 900}}, {1, 0}},
    {"on equal level the shorter game", {{5, 3, 200}, {5, 3, 100}}, {1, 0}},
    {"on equal games the earlier submission", {{5, 3, 100}, {5, 3, 100}, {5, 3, 100}}, {0, 1, 2}},
    {"no gifts at all still ranks", {{0, 1, 5}, {1, 1, 5000}}, {1, 0}},
    {"values past the packed range are clamped, never wrapped",
     {{1 << 21, 1, 10}, {(1 << 20) - 1, 1, 10}, {3, 1 << 17, 10}, {3, 2, int64_t{1} << 30}, {3, 2, 1}},
     {0, 1, 2, 4, 3}},
    {"all four keys together",
     {{10, 2, 500}, {12, 1, 800}, {10, 3, 900}, {10, 2, 400}, {10, 2, 500}, {12, 1, 800}, {0, 1, 1}},
     {1, 5, 2, 3, 0, 4, 6}},
};

TEST_P(StorageTest, TopRanksAndAroundFollowTheOrder) {
  for (const OrderCase& c : kOrderCases) {
    SCOPED_TRACE(c.what);
    // A database for each case, because InsertAll starts its serials at 0 every time and a shared
    // table would take the next case's games for duplicates.
    testsupport::TempFolder folder("gr_storage_case_");
    std::unique_ptr<server::Storage> storage = server::OpenStorage(GetParam().freshDatabase(folder.path()));
    storage->Migrate();
    // InsertAll writes through storage_, so the case's database has to take the place of the one
    // SetUp opened.
    storage_ = std::move(storage);
    const std::vector<int64_t> ids = InsertAll(c.games);
    std::vector<int64_t> expected;
    // The database gives out the ids, so the expected places are turned into ids only after the
    // inserts.
    for (int place : c.order) expected.push_back(ids[place]);

    // A limit of 100 is more than any case holds, so this single page is the whole table.
    const std::vector<RankedEntry> top = storage_->Top(100, std::nullopt);
    EXPECT_EQ(IdsOf(top), expected);
    for (size_t i = 0; i < top.size(); ++i) {
      EXPECT_EQ(top[i].rank, static_cast<int64_t>(i) + 1);
      // The rank given with a page and the rank looked up by id are two answers to one question
      // and must agree.
      EXPECT_EQ(storage_->Rank(top[i].entry.id), static_cast<int64_t>(i) + 1);
    }
    // The middle entry's neighbours, one either side.
    const size_t middle = expected.size() / 2;
    const std::vector<RankedEntry> around = storage_->Around(expected[middle], 1);
    // The expected range is cut at both ends of the table. With 7 entries the middle is 3 and the
    // range covers places 2 to 4; with 2 entries the middle is 1, and the upper bound of 3 is cut
    // to 2, leaving both entries.
    std::vector<int64_t> neighbours(
        expected.begin() + static_cast<long>(middle) - (middle > 0 ? 1 : 0),
        expected.begin() + static_cast<long>(std::min(middle + 2, expected.size())));
    EXPECT_EQ(IdsOf(around), neighbours);
    for (const RankedEntry& ranked : around) EXPECT_EQ(storage_->Rank(ranked.entry.id), ranked.rank);
    EXPECT_EQ(storage_->Count(), static_cast<int64_t>(c.games.size()));
  }
}

TEST_P(StorageTest, KeysetPagesCoverTheTableOnceWithRanksThatRunOn) {
  std::vector<Game> games;
  // The cycles of 7, 3 and 5 repeat together only after 105 games, so no two of these 57 are
  // equal, yet many share gifts or level. Page ends therefore fall inside groups that only the
  // later keys put in order.
  for (int i = 0; i < 57; ++i) games.push_back({i % 7, 1 + i % 3, 100 + i % 5});
  InsertAll(games);
  const std::vector<int64_t> whole = IdsOf(storage_->Top(100, std::nullopt));
  ASSERT_EQ(whole.size(), games.size());
  // Sizes 1 and 57 divide the table exactly, so their last full page is followed by an empty one.
  // Sizes 5 and 10 end with short pages of 2 and 7 entries, and 100 takes everything in one short
  // page.
  for (int pageSize : {1, 5, 10, 57, 100}) {
    SCOPED_TRACE(pageSize);
    std::vector<int64_t> paged;
    std::optional<server::OrderKey> after;
    for (;;) {
      const std::vector<RankedEntry> page = storage_->Top(pageSize, after);
      for (const RankedEntry& ranked : page) {
        // Ranks count from the top of the table, not of the page: with pages of 10 the second page
        // starts at rank 11.
        EXPECT_EQ(ranked.rank, static_cast<int64_t>(paged.size()) + 1);
        paged.push_back(ranked.entry.id);
      }
      // This has to come before page.back(), which an empty page does not have. As every page size
      // is at least 1, an empty page always ends the loop here.
      if (static_cast<int>(page.size()) < pageSize) break;
      after = server::OrderKeyOf(page.back().entry);
    }
    EXPECT_EQ(paged, whole);
  }
}

TEST_P(StorageTest, APageAfterADeletedEntryStartsWhereItWas) {
  const std::vector<int64_t> ids = InsertAll({{9, 1, 10}, {8, 1, 10}, {7, 1, 10}, {6, 1, 10}});
  // The key is taken while the entry can still be read. It holds the entry's place in the order by
  // itself, so it stays usable as a cursor once the row is gone.
  const server::OrderKey cursor = server::OrderKeyOf(*storage_->Get(ids[1]));
  ASSERT_EQ(storage_->Delete(ids[1], storage_->Get(ids[1])->deleteTokenHash), server::DeleteResult::kDeleted);
  const std::vector<RankedEntry> page = storage_->Top(10, cursor);
  EXPECT_EQ(IdsOf(page), (std::vector<int64_t>{ids[2], ids[3]}));
  ASSERT_EQ(page.size(), 2u);
  // Only the entry with 9 gifts is still ahead, so the one with 7 moves up from rank 3 to 2. Ranks
  // come from the table as it is now, not as it was when the cursor was made.
  EXPECT_EQ(page[0].rank, 2);
}

TEST_P(StorageTest, AroundStopsAtTheEndsAndKnowsNoMissingEntry) {
  // Gifts fall from 9 to 5 in insertion order, so ids[i] holds rank i + 1.
  const std::vector<int64_t> ids = InsertAll({{9, 1, 10}, {8, 1, 10}, {7, 1, 10}, {6, 1, 10}, {5, 1, 10}});
  const std::vector<RankedEntry> first = storage_->Around(ids[0], 2);
  EXPECT_EQ(IdsOf(first), (std::vector<int64_t>{ids[0], ids[1], ids[2]}));
  const std::vector<RankedEntry> last = storage_->Around(ids[4], 2);
  EXPECT_EQ(IdsOf(last), (std::vector<int64_t>{ids[2], ids[3], ids[4]}));
  ASSERT_EQ(last.size(), 3u);
  EXPECT_EQ(last[0].rank, 3);
  // With no neighbours asked for, the entry itself is still returned.
  EXPECT_EQ(IdsOf(storage_->Around(ids[2], 0)), std::vector<int64_t>{ids[2]});
  EXPECT_TRUE(storage_->Around(ids[4] + 1000, 2).empty());
  EXPECT_FALSE(storage_->Rank(ids[4] + 1000).has_value());
  EXPECT_FALSE(storage_->Get(ids[4] + 1000).has_value());
}

TEST_P(StorageTest, AnEntryComesBackAsStored) {
  Entry entry = EntryOf({42, 4, 12345}, 7);
  // Both kinds of quotes, angle brackets and a two-byte UTF-8 letter: the name must come back byte
  // for byte, which would fail if it were pasted unescaped into an SQL statement.
  entry.name = "O'Brien \"<b>\" \xc3\xa9";
  entry.code = "1" + std::string(16000, 'x');
  const server::InsertResult inserted = storage_->Insert(entry);
  const std::optional<Entry> got = storage_->Get(inserted.entry.id);
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->id, inserted.entry.id);
  EXPECT_EQ(got->name, entry.name);
  EXPECT_EQ(got->gifts, 42);
  EXPECT_EQ(got->level, 4);
  EXPECT_EQ(got->gameLength, 12345);
  EXPECT_EQ(got->version, 1);
  EXPECT_EQ(got->submittedMs, entry.submittedMs);
  EXPECT_EQ(got->code, entry.code);
  EXPECT_EQ(got->hash, entry.hash);
  EXPECT_EQ(got->deleteTokenHash, entry.deleteTokenHash);
}

TEST_P(StorageTest, AHashAlreadyStoredGivesTheFirstEntryBack) {
  const Entry first = EntryOf({5, 1, 10}, 1);
  const server::InsertResult stored = storage_->Insert(first);
  // Everything but the hash differs, and the game is better, so an insert that overwrote or mixed
  // the two rows would show in the gifts or the name below.
  Entry again = EntryOf({99, 9, 1}, 2);
  again.hash = first.hash;
  const server::InsertResult duplicate = storage_->Insert(again);
  EXPECT_TRUE(duplicate.duplicate);
  EXPECT_EQ(duplicate.entry.id, stored.entry.id);
  EXPECT_EQ(duplicate.entry.gifts, 5);
  EXPECT_EQ(duplicate.entry.name, first.name);
  EXPECT_EQ(storage_->Count(), 1);
  ASSERT_TRUE(storage_->GetByHash(first.hash).has_value());
  EXPECT_EQ(storage_->GetByHash(first.hash)->id, stored.entry.id);
  EXPECT_FALSE(storage_->GetByHash(std::string(64, '0')).has_value());
}

TEST_P(StorageTest, OneHashInsertedFromManyThreadsAtOnceIsOneRow) {
  constexpr int kThreads = 8;
  std::atomic<int> fresh = 0, duplicates = 0, failures = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // t is captured by value because the loop goes on changing it; the counters are captured by
    // reference and outlive the threads, which are joined below.
    threads.emplace_back([&, t] {
      // An exception that left the thread's function would end the whole test program, so a
      // storage error is counted here and checked after the join.
      try {
        for (int round = 0; round < 20; ++round) {
          Entry entry = EntryOf({round, 1, 10}, t * 100 + round);
          // Rounds 0 to 19 give ten hashes, each used twice by each of the 8 threads. That makes
          // 160 inserts, of which 10 are new and 150 duplicates, whichever thread comes first.
          entry.hash = std::string(63, 'h') + std::to_string(round % 10);
          (storage_->Insert(entry).duplicate ? duplicates : fresh)++;
        }
      } catch (const server::StorageError&) { failures++; }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(fresh, 10);
  EXPECT_EQ(duplicates, kThreads * 20 - 10);
  EXPECT_EQ(storage_->Count(), 10);
}

TEST_P(StorageTest, OnlyTheRightTokenDeletes) {
  const std::vector<int64_t> ids = InsertAll({{5, 1, 10}, {4, 1, 10}});
  // Read before the deletes, since the entry cannot be asked for it afterwards.
  const std::string token = storage_->Get(ids[0])->deleteTokenHash;
  // A token that is valid for another entry does not count for this one.
  EXPECT_EQ(storage_->Delete(ids[0], storage_->Get(ids[1])->deleteTokenHash),
            server::DeleteResult::kWrongToken);
  EXPECT_EQ(storage_->Delete(ids[0], ""), server::DeleteResult::kWrongToken);
  EXPECT_EQ(storage_->Count(), 2);
  EXPECT_EQ(storage_->Delete(ids[0], token), server::DeleteResult::kDeleted);
  // The same token a second time finds no row, which is reported differently from a wrong token.
  EXPECT_EQ(storage_->Delete(ids[0], token), server::DeleteResult::kNotFound);
  EXPECT_EQ(storage_->Count(), 1);
  EXPECT_EQ(storage_->Rank(ids[1]), 1);
}

TEST_P(StorageTest, MigratingAgainAndReopeningKeepsTheTable) {
  const std::vector<int64_t> ids = InsertAll({{5, 1, 10}, {6, 1, 10}});
  storage_->Migrate();
  // Closes the first storage before the same database is opened again; the same folder gives the
  // same database.
  storage_.reset();
  std::unique_ptr<server::Storage> reopened = server::OpenStorage(GetParam().freshDatabase(folder_.path()));
  reopened->Migrate();
  EXPECT_EQ(reopened->Count(), 2);
  EXPECT_EQ(reopened->Rank(ids[1]), 1);
  // A new entry never reuses the id of a deleted one: ids are the submission order.
  ASSERT_EQ(reopened->Delete(ids[1], reopened->Get(ids[1])->deleteTokenHash), server::DeleteResult::kDeleted);
  // The deleted entry had the largest id, the one that would be given out again if new ids were
  // counted from the largest id left in the table.
  EXPECT_GT(reopened->Insert(EntryOf({1, 1, 1}, 9)).entry.id, ids[1]);
}

TEST_P(StorageTest, SeveralOpenedAtOnceMigrateOneSchema) {
  testsupport::TempFolder folder("gr_storage_many_");
  // Asked for once, before the threads start, so that all six open the same database.
  const std::string db = GetParam().freshDatabase(folder.path());
  std::vector<std::thread> threads;
  std::atomic<int> failures = 0;
  for (int t = 0; t < 6; ++t) {
    threads.emplace_back([&] {
      try {
        // Each thread has a storage of its own, closed at the end of this statement, so the
        // migrations compete through the database and not within one object.
        server::OpenStorage(db)->Migrate();
      } catch (const server::StorageError&) { failures++; }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failures, 0);
  std::unique_ptr<server::Storage> storage = server::OpenStorage(db);
  storage->Migrate();
  EXPECT_EQ(storage->Count(), 0);
}

// Runs every TEST_P above once for each database and ends the test's name with the database's,
// such as sqlite.
INSTANTIATE_TEST_SUITE_P(Databases, StorageTest, testing::ValuesIn(servertest::StorageBackends()),
                         servertest::BackendName);

TEST(OpenStorageTest, RefusesWhatNamesNoDatabase) {
  for (const char* url : {"", "sqlite:", "mysql://x", "/tmp/table.db"}) {
    SCOPED_TRACE(url);
    EXPECT_THROW(server::OpenStorage(url), server::StorageError);
  }
  testsupport::TempFolder folder;
  // SQLite creates a missing file but not a missing folder, so opening has to fail here already,
  // before any migration.
  EXPECT_THROW(server::OpenStorage("sqlite:" + folder / "missing/table.db"), server::StorageError);
}

}  // namespace

namespace {

// A table made by the first schema, before entries were counted by (gifts, level), is brought
// up to date at the next start, with ranks that count its old entries.
TEST(SqliteStorageTest, ATableOfTheFirstSchemaIsBroughtUpToDate) {
  testsupport::TempFolder folder("gr_storage_old_");
  const std::string path = folder / "old.db";
  {
    // The old table is written with SQLite directly, because migrating through the storage would
    // create the current schema.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    std::string sql =
        "CREATE TABLE schema_version (version INTEGER NOT NULL); INSERT INTO schema_version VALUES (1);"
        "CREATE TABLE entries (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, gifts INTEGER NOT "
        "NULL,"
        " level INTEGER NOT NULL, game_length INTEGER NOT NULL, version INTEGER NOT NULL,"
        " submitted_ms INTEGER NOT NULL, code TEXT NOT NULL, hash TEXT NOT NULL UNIQUE,"
        " delete_token_hash TEXT NOT NULL, sort_key INTEGER NOT NULL);"
        "CREATE INDEX entries_order ON entries (sort_key, id);";
    const int64_t games[][3] = {{5, 1, 100}, {9, 2, 100}, {5, 1, 50}, {0, 1, 10}};
    for (int i = 0; i < 4; ++i) {
      // The ids follow the insertion order from 1, and each row needs a hash of its own, h0 to h3,
      // as the column is UNIQUE. The sort key is stored with the row because the old index orders
      // by it.
      sql +=
          "INSERT INTO entries (name, gifts, level, game_length, version, submitted_ms, code, hash,"
          " delete_token_hash, sort_key) VALUES ('old', " +
          std::to_string(games[i][0]) + ", " + std::to_string(games[i][1]) + ", " +
          std::to_string(games[i][2]) + ", 1, 0, '1c', 'h" + std::to_string(i) + "', 'd', " +
          std::to_string(server::SortKey(games[i][0], games[i][1], games[i][2])) + ");";
    }
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    // Closed before the storage opens the same file, so that no second connection is left on it
    // during the migration.
    sqlite3_close(db);
  }
  std::unique_ptr<server::Storage> storage = server::OpenStorage("sqlite:" + path);
  storage->Migrate();
  // In order: 9 gifts (id 2), 5 in the shorter game (id 3), 5 (id 1), none (id 4).
  EXPECT_EQ(storage->Rank(2), 1);
  EXPECT_EQ(storage->Rank(3), 2);
  EXPECT_EQ(storage->Rank(1), 3);
  EXPECT_EQ(storage->Rank(4), 4);
  // A game of length 60 belongs between the two old ones with 5 gifts, of lengths 50 and 100. It
  // takes rank 3 and moves the entry without gifts from 4 to 5, which shows that old and new
  // entries are counted together.
  Entry late = EntryOf({5, 1, 60}, 40);
  const int64_t id = storage->Insert(late).entry.id;
  EXPECT_EQ(storage->Rank(id), 3);
  EXPECT_EQ(storage->Rank(4), 5);
}

}  // namespace
