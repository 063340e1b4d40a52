// The record table in a SQLite file: WAL mode, a connection per thread at work, statements
// prepared once per connection.
#include <sqlite3.h>

#include <chrono>
#include <map>
#include <mutex>
#include <thread>

#include "platform/command_line/quoted_field.h"
#include "server/schema.h"
#include "server/storage.h"

namespace server {
namespace {

// Stores, ranks, pages and deletes entries through a pool of SQLite connections. Each public
// operation of SqliteStorage borrows a connection through Use and hands it back whether it returns
// or throws; the mutex guards just the list of idle ones. Operations that change the database run
// inside Connection::Writing, and reads made of several statements open a plain transaction, so
// that they see one state of the table. Rows are ordered by (sort_key, id), and a rank is the
// count of entries before that pair plus one. Migrate must have set up the tables before entries
// are read or written.
const char* const kColumns =
    "id, name, gifts, level, game_length, version, submitted_ms, code, hash, delete_token_hash";

// Owns one database handle and the statements prepared on it. SQLITE_OPEN_NOMUTEX leaves out
// SQLite's own locking of the handle, so two threads must not use one Connection at the same time.
// A copy would close the same handle twice, hence no copying.
class Connection {
 public:
  explicit Connection(const std::string& path) {
    const int opened = sqlite3_open_v2(
        path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (opened != SQLITE_OK) {
      // A failed open usually still yields a handle, which holds the message and needs closing;
      // the text is copied first, since closing frees it.
      const std::string why = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(opened);
      sqlite3_close(db_);
      db_ = nullptr;
      throw StorageError(platform::QuotedField(path) + ": cannot open the database (" + why + ")");
    }
    // Writers from other connections and processes wait their turn instead of failing at once.
    sqlite3_busy_timeout(db_, 5000);
    try {
      // Turning a new file to WAL takes it whole for a moment, and a second process doing the
      // same at that moment is told "locked" without its busy wait: it tries again, for a while.
      for (int attempt = 0;; ++attempt) {
        if (sqlite3_exec(db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr) == SQLITE_OK) break;
        // The low byte is the primary result code, so extended forms of busy and locked count too.
        // With 20 ms pauses, 250 retries add about 5 seconds before Fail reports the error.
        const int code = sqlite3_errcode(db_) & 0xff;
        if ((code != SQLITE_BUSY && code != SQLITE_LOCKED) || attempt >= 250) Fail();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      Execute("PRAGMA synchronous=NORMAL");
    } catch (const StorageError&) {
      // A file that is no database: the connection is closed here, as no destructor will.
      sqlite3_close(db_);
      throw;
    }
  }
  ~Connection() {
    // Statements go first: sqlite3_close refuses a handle that still has unfinalized ones.
    for (auto& [sql, statement] : statements_) sqlite3_finalize(statement);
    sqlite3_close(db_);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  void Execute(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
      const std::string why = message ? message : sqlite3_errmsg(db_);
      sqlite3_free(message);
      throw StorageError("database: " + why);
    }
  }
  int64_t Changes() { return sqlite3_changes64(db_); }

  // A statement prepared once and reset for each use.
  class Query {
   public:
    // Finds the statement by its exact SQL text and prepares it on first use only. Two live Query
    // objects with the same text on one connection would share bindings and position, so the first
    // must be gone before the second starts.
    Query(Connection& connection, const std::string& sql) : connection_(connection) {
      auto found = connection.statements_.find(sql);
      if (found == connection.statements_.end()) {
        sqlite3_stmt* prepared = nullptr;
        if (sqlite3_prepare_v3(connection.db_, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &prepared,
                               nullptr) != SQLITE_OK)
          connection.Fail();
        found = connection.statements_.emplace(sql, prepared).first;
      }
      statement_ = found->second;
    }
    // The reset also ends a read left unfinished, such as a lookup that took one row and stopped;
    // otherwise it could keep an old snapshot open while the connection waits in the pool.
    ~Query() {
      sqlite3_reset(statement_);
      sqlite3_clear_bindings(statement_);
    }
    // Parameters fill from 1 upward in call order, so a chain of Bind calls must follow the
    // placeholders in the SQL.
    Query& Bind(int64_t value) {
      Check(sqlite3_bind_int64(statement_, ++bound_, value));
      return *this;
    }
    Query& Bind(const std::string& value) {
      Check(sqlite3_bind_text(statement_, ++bound_, value.data(), static_cast<int>(value.size()),
                              SQLITE_TRANSIENT));
      return *this;
    }
    // True while there is a row.
    bool Step() {
      const int stepped = sqlite3_step(statement_);
      if (stepped == SQLITE_ROW) return true;
      if (stepped != SQLITE_DONE) connection_.Fail();
      return false;
    }
    int64_t Integer(int column) { return sqlite3_column_int64(statement_, column); }
    std::string Text(int column) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
      return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(statement_, column))) : "";
    }
    // Reads by position: the offsets 0 to 9 must match the order of kColumns, so a change to one
    // needs the same change to the other.
    Entry EntryAt(int first) {
      Entry entry;
      entry.id = Integer(first);
      entry.name = Text(first + 1);
      entry.gifts = Integer(first + 2);
      entry.level = Integer(first + 3);
      entry.gameLength = Integer(first + 4);
      entry.version = Integer(first + 5);
      entry.submittedMs = Integer(first + 6);
      entry.code = Text(first + 7);
      entry.hash = Text(first + 8);
      entry.deleteTokenHash = Text(first + 9);
      return entry;
    }

   private:
    void Check(int result) {
      if (result != SQLITE_OK) connection_.Fail();
    }
    Connection& connection_;
    sqlite3_stmt* statement_ = nullptr;
    int bound_ = 0;
  };

  // Runs `work` in a transaction that takes the write lock at once (so that a read inside it
  // cannot be overtaken by another writer); rolled back when it throws.
  template <typename Work>
  auto Writing(Work&& work) {
    Execute("BEGIN IMMEDIATE");
    try {
      // `work` must return a value, as void cannot be stored here. A failing COMMIT lands in the
      // catch too and is rolled back.
      auto result = work();
      Execute("COMMIT");
      return result;
    } catch (...) {
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      throw;
    }
  }

 private:
  [[noreturn]] void Fail() { throw StorageError(std::string("database: ") + sqlite3_errmsg(db_)); }
  sqlite3* db_ = nullptr;
  std::map<std::string, sqlite3_stmt*> statements_;
};

class SqliteStorage : public Storage {
  // Connections wait in `idle_` for the next thread; a thread that finds none opens another.
  Connection* Acquire() {
    {
      std::lock_guard lock(mutex_);
      if (!idle_.empty()) {
        Connection* connection = idle_.back();
        idle_.pop_back();
        return connection;
      }
    }
    // Opened after the lock is released, since opening can wait for seconds and would hold up
    // other threads. The pool grows to the largest number of calls running at once and shrinks
    // only on destruction.
    return new Connection(path_);
  }
  void Release(Connection* connection) {
    std::lock_guard lock(mutex_);
    idle_.push_back(connection);
  }
  // Lends `work` a connection for one call. Inside it, helpers are handed that same connection; a
  // nested call to a public method would take another one, outside the current transaction.
  template <typename Work>
  auto Use(Work&& work) {
    Connection* connection = Acquire();
    try {
      auto result = work(*connection);
      Release(connection);
      return result;
    } catch (...) {
      Release(connection);
      throw;
    }
  }

 public:
  // Opens one connection straight away, so that a path that cannot be opened throws here and not
  // at the first request.
  explicit SqliteStorage(std::string path) : path_(std::move(path)) { Release(Acquire()); }
  // Frees the idle connections alone, so running calls must have returned first.
  ~SqliteStorage() override {
    for (Connection* connection : idle_) delete connection;
  }

  void Migrate() override {
    Use([&](Connection& db) {
      // Inside the write transaction: a statement that reads the schema and then writes would,
      // in WAL mode, fail at once (no waiting) when another process migrated in between.
      return db.Writing([&] {
        db.Execute("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
        // With no version row, coalesce gives 0 and the loop runs both migrations; a file at 1
        // runs Migration(1) alone. The loop leaves `version` at kSchemaVersion, which becomes the
        // table's one row. A throw on the way rolls back schema and version together.
        int64_t version = 0;
        {
          Connection::Query query(db, "SELECT coalesce(max(version), 0) FROM schema_version");
          if (query.Step()) version = query.Integer(0);
        }
        if (version > kSchemaVersion)
          throw StorageError("database: its schema (version " + std::to_string(version) +
                             ") is newer than this server's (" + std::to_string(kSchemaVersion) + ")");
        for (; version < kSchemaVersion; ++version)
          db.Execute(Migration(static_cast<int>(version), SqlDialect::kSqlite).c_str());
        db.Execute("DELETE FROM schema_version");
        Connection::Query(db, "INSERT INTO schema_version (version) VALUES (?)").Bind(version).Step();
        return 0;
      });
    });
  }

  InsertResult Insert(const Entry& entry) override {
    return Use([&](Connection& db) {
      return db.Writing([&] {
        InsertResult result;
        // Looked up under the write lock, so no other writer can add the same hash between this
        // test and the insert. A duplicate returns the stored entry with its own id, and nothing
        // is written.
        if (auto existing = ByHash(db, entry.hash)) {
          result.entry = *existing;
          result.duplicate = true;
          return result;
        }
        Connection::Query query(db,
                                "INSERT INTO entries (name, gifts, level, game_length, version, submitted_ms,"
                                " code, hash, delete_token_hash, sort_key) VALUES (?,?,?,?,?,?,?,?,?,?)"
                                " RETURNING id");
        query.Bind(entry.name).Bind(entry.gifts).Bind(entry.level).Bind(entry.gameLength);
        query.Bind(entry.version).Bind(entry.submittedMs).Bind(entry.code).Bind(entry.hash);
        query.Bind(entry.deleteTokenHash).Bind(SortKey(entry.gifts, entry.level, entry.gameLength));
        if (!query.Step()) throw StorageError("database: the insert returned no id");
        result.entry = entry;
        result.entry.id = query.Integer(0);
        // Steps to the end, so that a late error is thrown while the transaction can still be
        // rolled back.
        while (query.Step()) {}
        return result;
      });
    });
  }

  std::optional<Entry> Get(int64_t id) override {
    return Use([&](Connection& db) -> std::optional<Entry> {
      Connection::Query query(db, std::string("SELECT ") + kColumns + " FROM entries WHERE id = ?");
      query.Bind(id);
      if (!query.Step()) return std::nullopt;
      return query.EntryAt(0);
    });
  }

  std::optional<Entry> GetByHash(const std::string& hash) override {
    return Use([&](Connection& db) { return ByHash(db, hash); });
  }

  std::vector<RankedEntry> Top(int limit, const std::optional<OrderKey>& after) override {
    return Use([&](Connection& db) {
      std::vector<RankedEntry> page;
      if (limit <= 0) return page;
      // One read transaction, so that the rank of the first row and the rows agree.
      db.Execute("BEGIN");
      try {
        int64_t rank = 1;
        // The cursor entry ranks CountBefore + 1, so the page starts at + 2: with 3 entries before
        // it, it is 4th and the first row 5th. If it has been deleted, the decrement below makes
        // that row 4th.
        if (after)
          rank = CountBefore(db, SortKey(after->gifts, after->level, after->gameLength), after->id) + 2;
        Connection::Query query(db, std::string("SELECT ") + kColumns +
                                        " FROM entries WHERE (sort_key, id) > (?, ?)"
                                        " ORDER BY sort_key, id LIMIT ?");
        // Without a cursor, the pair (-1, 0) comes before every row with a non-negative sort key,
        // so one SQL text serves both cases.
        if (after)
          query.Bind(SortKey(after->gifts, after->level, after->gameLength)).Bind(after->id);
        else
          query.Bind(int64_t{-1}).Bind(int64_t{0});
        query.Bind(int64_t{limit});
        // A cursor that names no entry (deleted since) still pages from its place in the order.
        if (after && !Exists(db, after->id)) --rank;
        while (query.Step()) page.push_back({query.EntryAt(0), rank++});
      } catch (...) {
        sqlite3_exec_rollback(db);
        throw;
      }
      db.Execute("COMMIT");
      return page;
    });
  }

  std::optional<int64_t> Rank(int64_t id) override {
    return Use([&](Connection& db) -> std::optional<int64_t> {
      // One read transaction, so that the entry and the count agree.
      db.Execute("BEGIN");
      try {
        std::optional<int64_t> rank;
        {
          Connection::Query query(db, "SELECT sort_key FROM entries WHERE id = ?");
          query.Bind(id);
          // `rank` holds the sort key until CountBefore replaces it below, and stays empty when no
          // entry has the id.
          if (query.Step()) rank = query.Integer(0);
        }
        if (rank) rank = CountBefore(db, *rank, id) + 1;
        db.Execute("COMMIT");
        return rank;
      } catch (...) {
        sqlite3_exec_rollback(db);
        throw;
      }
    });
  }

  std::vector<RankedEntry> Around(int64_t id, int n) override {
    return Use([&](Connection& db) {
      std::vector<RankedEntry> around;
      // SQLite takes a negative LIMIT as no limit at all.
      if (n < 0) n = 0;
      db.Execute("BEGIN");
      try {
        int64_t sortKey = 0;
        {
          Connection::Query query(db, "SELECT sort_key FROM entries WHERE id = ?");
          query.Bind(id);
          if (!query.Step()) {
            db.Execute("COMMIT");
            return around;
          }
          sortKey = query.Integer(0);
        }
        const int64_t rank = CountBefore(db, sortKey, id) + 1;
        {
          Connection::Query query(db, std::string("SELECT ") + kColumns +
                                          " FROM entries WHERE (sort_key, id) < (?, ?)"
                                          " ORDER BY sort_key DESC, id DESC LIMIT ?");
          query.Bind(sortKey).Bind(id).Bind(int64_t{n});
          // Rows above arrive nearest first and each goes to the front: for rank 5 and n = 2 they
          // get 4, then 3, and the list reads 3, 4.
          int64_t above = rank;
          while (query.Step()) around.insert(around.begin(), {query.EntryAt(0), --above});
        }
        Connection::Query query(db, std::string("SELECT ") + kColumns +
                                        " FROM entries WHERE (sort_key, id) >= (?, ?)"
                                        " ORDER BY sort_key, id LIMIT ?");
        // One more than n, as this half starts with the entry itself: ranks 5, 6 and 7 in the same
        // example. Widened before adding, so that the largest int does not overflow.
        query.Bind(sortKey).Bind(id).Bind(int64_t{n} + 1);
        int64_t below = rank;
        while (query.Step()) around.push_back({query.EntryAt(0), below++});
      } catch (...) {
        sqlite3_exec_rollback(db);
        throw;
      }
      db.Execute("COMMIT");
      return around;
    });
  }

  DeleteResult Delete(int64_t id, const std::string& deleteTokenHash) override {
    return Use([&](Connection& db) {
      return db.Writing([&] {
        {
          Connection::Query query(db, "DELETE FROM entries WHERE id = ? AND delete_token_hash = ?");
          query.Bind(id).Bind(deleteTokenHash).Step();
        }
        // sqlite3_changes64 leaves out rows changed by triggers, so the update of entry_counts
        // does not show here. When nothing was deleted, Exists tells a wrong token from an unknown
        // id within the same transaction.
        if (db.Changes() > 0) return DeleteResult::kDeleted;
        return Exists(db, id) ? DeleteResult::kWrongToken : DeleteResult::kNotFound;
      });
    });
  }

  int64_t Count() override {
    return Use([&](Connection& db) {
      Connection::Query query(db, "SELECT count(*) FROM entries");
      return query.Step() ? query.Integer(0) : 0;
    });
  }

 private:
  // Swallows a failed rollback, so that the caller's `throw;` passes on the first error.
  static void sqlite3_exec_rollback(Connection& db) {
    try {
      db.Execute("ROLLBACK");
    } catch (const StorageError&) {}
  }
  static std::optional<Entry> ByHash(Connection& db, const std::string& hash) {
    Connection::Query query(db, std::string("SELECT ") + kColumns + " FROM entries WHERE hash = ?");
    query.Bind(hash);
    if (!query.Step()) return std::nullopt;
    return query.EntryAt(0);
  }
  static bool Exists(Connection& db, int64_t id) {
    Connection::Query query(db, "SELECT 1 FROM entries WHERE id = ?");
    query.Bind(id);
    return query.Step();
  }
  // Entries before (sortKey, id) in the table's order: those of better (gifts, level) from
  // their counts, and those of the same (gifts, level) from the index.
  static int64_t CountBefore(Connection& db, int64_t sortKey, int64_t id) {
    // The shift drops the low 26 bits. For sort key 201326597, which is 3 * 2^26 + 5, the first
    // part sums the buckets below 3 and the second counts rows from 201326592 up to, but not
    // including, (201326597, id). ?1 and ?2 are bound once each, however often they appear.
    Connection::Query query(
        db,
        "SELECT (SELECT coalesce(sum(entries), 0) FROM entry_counts WHERE bucket < ?1 >> 26)"
        " + (SELECT count(*) FROM entries WHERE sort_key >= (?1 >> 26) << 26"
        " AND (sort_key, id) < (?1, ?2))");
    query.Bind(sortKey).Bind(id);
    return query.Step() ? query.Integer(0) : 0;
  }

  std::string path_;
  std::mutex mutex_;
  std::vector<Connection*> idle_;
};

}  // namespace

std::unique_ptr<Storage> OpenSqliteStorage(const std::string& path) {
  return std::make_unique<SqliteStorage>(path);
}

}  // namespace server
