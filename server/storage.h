// The record table's storage: the few operations the server needs, the same over SQLite and
// PostgreSQL, so that every process computes ranks from the database alone.
//
// The table's order: most gifts, then the higher level, then the shorter game, then the earlier
// submission (the smaller id: ids are handed out in submission order). Ranks are places in that
// order, 1 for the best; the order is total, so no two entries share a rank.
//
// The schema, the same in both databases: a table "entries" (id, name, gifts, level, game_length,
// version, submitted_ms, code, hash UNIQUE, delete_token_hash, sort_key) with an index on
// (sort_key, id), and a table "schema_version" (version) that the migrations keep.
//
// Every operation may be called from several threads at once. A failing database throws
// StorageError (one line); the server answers it with 503.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace server {

struct StorageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// One row of the table: a verified game with the recording that reaches it.
struct Entry {
  int64_t id = 0;               // handed out by the storage on insert
  std::string name;             // as the player gave it
  int64_t gifts = 0;            // of the stored game (the best of the run)
  int64_t level = 0;            // that game's level at its end
  int64_t gameLength = 0;       // that game's length in retraces
  int64_t version = 0;          // the recording's version
  int64_t submittedMs = 0;      // when it was submitted, milliseconds since 1970 (UTC)
  std::string code;             // the share code, without "#replay="
  std::string hash;             // 64 hex digits: SHA-256 of the decoded keys in canonical form; unique
  std::string deleteTokenHash;  // 64 hex digits: SHA-256 of the delete token handed to the player
};

// A place in the table's order; a page that starts `after` one holds only entries below it.
struct OrderKey {
  int64_t gifts = 0;
  int64_t level = 0;
  int64_t gameLength = 0;
  int64_t id = 0;
};
inline OrderKey OrderKeyOf(const Entry& entry) {
  return {entry.gifts, entry.level, entry.gameLength, entry.id};
}

// The order as one ascending number, stored beside each entry as `sort_key` so that the index
// (sort_key, id) serves the whole order, keyset pages and ranks with plain row comparisons in
// both databases. Gifts below 2^20, levels below 2^16 and lengths below 2^26 retraces (over
// ten days of game time) fit; larger values are clamped, which the server's limits never reach.
inline int64_t SortKey(int64_t gifts, int64_t level, int64_t gameLength) {
  auto clamp = [](int64_t value, int64_t most) { return value < 0 ? 0 : value > most ? most : value; };
  constexpr int64_t kGifts = (int64_t{1} << 20) - 1, kLevel = (int64_t{1} << 16) - 1,
                    kLength = (int64_t{1} << 26) - 1;
  return ((kGifts - clamp(gifts, kGifts)) << 42) | ((kLevel - clamp(level, kLevel)) << 26) |
         clamp(gameLength, kLength);
}

struct RankedEntry {
  Entry entry;
  int64_t rank = 0;
};

struct InsertResult {
  Entry entry;             // the row as stored: the new one, or the one already holding the hash
  bool duplicate = false;  // true when the hash was in the table already (nothing was written)
};

enum class DeleteResult { kDeleted, kNotFound, kWrongToken };

class Storage {
 public:
  virtual ~Storage() = default;
  // Creates or brings up to date the schema (tables, the unique hash, the order's index). Safe
  // to run from several processes starting at once; running it again changes nothing.
  virtual void Migrate() = 0;
  // Stores `entry` (its id is ignored and handed out) unless an entry with its hash is there
  // already; two inserts of one hash at once, from any processes, store one row.
  virtual InsertResult Insert(const Entry& entry) = 0;
  virtual std::optional<Entry> Get(int64_t id) = 0;
  // The entry holding `hash`, if any: a duplicate is found before any work is spent on it.
  virtual std::optional<Entry> GetByHash(const std::string& hash) = 0;
  // Up to `limit` entries in the table's order, from the top or from below `after`, with ranks.
  virtual std::vector<RankedEntry> Top(int limit, const std::optional<OrderKey>& after) = 0;
  // The entry's place in the table's order, or nothing when there is no such entry.
  virtual std::optional<int64_t> Rank(int64_t id) = 0;
  // Up to `n` entries above the entry, the entry, and up to `n` below it, in order with ranks;
  // empty when there is no such entry.
  virtual std::vector<RankedEntry> Around(int64_t id, int n) = 0;
  // Deletes the entry when `deleteTokenHash` is the one stored with it.
  virtual DeleteResult Delete(int64_t id, const std::string& deleteTokenHash) = 0;
  virtual int64_t Count() = 0;
};

// The storage a --db argument names: "sqlite:PATH" or "postgresql://..." (also "postgres://");
// throws StorageError when it cannot be opened or the argument names neither.
std::unique_ptr<Storage> OpenStorage(const std::string& url);
// A SQLite file (created when missing), in WAL mode.
std::unique_ptr<Storage> OpenSqliteStorage(const std::string& path);
// A PostgreSQL database by its connection string (libpq's URI or key=value form).
std::unique_ptr<Storage> OpenPostgresStorage(const std::string& connection);

}  // namespace server
