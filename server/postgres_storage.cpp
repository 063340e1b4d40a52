// The record table in PostgreSQL through libpq: a few connections shared by the server's
// threads, every statement prepared once on each, migrations under an advisory lock.
#include <libpq-fe.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "server/schema.h"
#include "server/storage.h"

namespace server {
namespace {

// Connections a process opens at most: a burst of requests waits its turn for one rather than
// taking a server slot each (PostgreSQL allows 100 connections by default, for every process).
constexpr size_t kMostConnections = 16;
// How long a request waits for a connection before it is answered as busy.
constexpr auto kConnectionWait = std::chrono::seconds(5);
// The advisory lock the migrations hold: any number, the same in every process of the table.
constexpr const char* kMigrationLock = "7406117201";

const char* const kColumns =
    "id, name, gifts, level, game_length, version, submitted_ms, code, hash, delete_token_hash";

// The entries before (KEY, ID) in the table's order, as an expression: those of better (gifts,
// level) from their counts, and those of the same (gifts, level) from the index. The count is
// bounded by sort_key on both sides, since the row comparison alone is guessed to hold a third
// of the table, and PostgreSQL would count it by a scan of the whole table.
std::string CountBefore(const std::string& key, const std::string& id) {
  return "((SELECT coalesce(sum(entries), 0) FROM entry_counts WHERE bucket < " + key +
         " >> 26) + (SELECT count(*) FROM entries WHERE sort_key >= (" + key +
         " >> 26) << 26 AND sort_key <= " + key + " AND (sort_key, id) < (" + key + ", " + id + ")))";
}

// The first line of a libpq message: the server's answers are one line long.
std::string FirstLine(const char* message) {
  std::string text = message != nullptr ? message : "";
  if (const size_t end = text.find('\n'); end != std::string::npos) text.resize(end);
  return text.empty() ? "unknown error" : text;
}

int64_t Integer(const char* text) { return std::strtoll(text, nullptr, 10); }

// A statement's answer, freed with it.
class Result {
 public:
  explicit Result(PGresult* result) : result_(result) {}
  ~Result() { PQclear(result_); }
  Result(Result&& other) noexcept : result_(other.result_) { other.result_ = nullptr; }
  Result(const Result&) = delete;
  Result& operator=(const Result&) = delete;

  ExecStatusType Status() const { return PQresultStatus(result_); }
  int Rows() const { return PQntuples(result_); }
  int64_t Int(int row, int column) const { return Integer(PQgetvalue(result_, row, column)); }
  std::string Text(int row, int column) const {
    return std::string(PQgetvalue(result_, row, column),
                       static_cast<size_t>(PQgetlength(result_, row, column)));
  }
  // The row's entry, from its columns in the order of kColumns starting at `first`.
  Entry EntryAt(int row, int first = 0) const {
    Entry entry;
    entry.id = Int(row, first);
    entry.name = Text(row, first + 1);
    entry.gifts = Int(row, first + 2);
    entry.level = Int(row, first + 3);
    entry.gameLength = Int(row, first + 4);
    entry.version = Int(row, first + 5);
    entry.submittedMs = Int(row, first + 6);
    entry.code = Text(row, first + 7);
    entry.hash = Text(row, first + 8);
    entry.deleteTokenHash = Text(row, first + 9);
    return entry;
  }

 private:
  PGresult* result_;
};

// One parameter of a statement, as text (PostgreSQL takes the type from the statement).
struct Param {
  Param(int64_t value) : text(std::to_string(value)) {}  // NOLINT: written as the values they are
  Param(std::string value) : text(std::move(value)) {}   // NOLINT
  std::string text;
};

class Connection {
 public:
  explicit Connection(const std::string& url) : connection_(PQconnectdb(url.c_str())) {
    if (PQstatus(connection_) != CONNECTION_OK) {
      const std::string why = FirstLine(PQerrorMessage(connection_));
      PQfinish(connection_);
      throw StorageError("database: cannot connect (" + why + ")");
    }
    // Names are stored as given, in the encoding the server sends them in.
    PQsetClientEncoding(connection_, "UTF8");
    // The server's notices ("already exists, skipping") are no news to anyone reading its output.
    PQsetNoticeProcessor(
        connection_, [](void*, const char*) {}, nullptr);
  }
  ~Connection() { PQfinish(connection_); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // False once the connection to the server is lost; the pool then opens another.
  bool Sound() const { return PQstatus(connection_) == CONNECTION_OK; }

  // Runs `sql`, prepared on this connection the first time, with `params`.
  Result Run(const std::string& sql, const std::vector<Param>& params = {}) {
    auto found = prepared_.find(sql);
    if (found == prepared_.end()) {
      const std::string name = "s" + std::to_string(prepared_.size());
      Check(Result(
          PQprepare(connection_, name.c_str(), sql.c_str(), static_cast<int>(params.size()), nullptr)));
      found = prepared_.emplace(sql, name).first;
    }
    std::vector<const char*> values;
    for (const Param& param : params) values.push_back(param.text.c_str());
    return Check(Result(PQexecPrepared(connection_, found->second.c_str(), static_cast<int>(values.size()),
                                       values.data(), nullptr, nullptr, 0)));
  }

  // Statements with no parameters and no rows: transactions and the schema's text.
  void Execute(const std::string& sql) { Check(Result(PQexec(connection_, sql.c_str()))); }

  // Runs `work` in a transaction (`begin` says which kind), rolled back when it throws.
  template <typename Work>
  auto Transaction(const char* begin, Work&& work) {
    Execute(begin);
    try {
      auto result = work();
      Execute("COMMIT");
      return result;
    } catch (...) {
      if (Sound()) PQclear(PQexec(connection_, "ROLLBACK"));
      throw;
    }
  }

 private:
  Result Check(Result result) {
    const ExecStatusType status = result.Status();
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
      throw StorageError("database: " + FirstLine(PQerrorMessage(connection_)));
    return result;
  }

  PGconn* connection_;
  std::map<std::string, std::string> prepared_;  // statement text -> its name on this connection
};

class PostgresStorage : public Storage {
  // An idle connection, or a new one while there are fewer than the most; otherwise the wait
  // for one to come back.
  Connection* Acquire() {
    std::unique_lock lock(mutex_);
    if (!returned_.wait_for(lock, kConnectionWait,
                            [&] { return !idle_.empty() || open_ < kMostConnections; }))
      throw StorageError("database: every connection is busy");
    if (!idle_.empty()) {
      Connection* connection = idle_.back();
      idle_.pop_back();
      return connection;
    }
    ++open_;
    lock.unlock();
    try {
      return new Connection(url_);
    } catch (...) {
      Lost();
      throw;
    }
  }
  void Release(Connection* connection) {
    if (!connection->Sound()) {
      // The server went away (a restart, a failover): the idle connections went with it.
      std::vector<Connection*> lost;
      {
        std::lock_guard lock(mutex_);
        lost.swap(idle_);
        open_ -= lost.size() + 1;
        returned_.notify_all();
      }
      delete connection;
      for (Connection* idle : lost) delete idle;
      return;
    }
    std::lock_guard lock(mutex_);
    idle_.push_back(connection);
    returned_.notify_one();
  }
  void Lost() {
    std::lock_guard lock(mutex_);
    --open_;
    returned_.notify_one();
  }
  // Runs `work` on a connection. When a statement fails because the connection was lost, the
  // work is done once more on a new one, so that a restart of the database costs no request.
  // An insert that committed just before its answer was lost then finds its own row, a duplicate.
  template <typename Work>
  auto Use(Work&& work) {
    for (int attempt = 0;; ++attempt) {
      Connection* connection = Acquire();
      try {
        auto result = work(*connection);
        Release(connection);
        return result;
      } catch (const StorageError&) {
        const bool lost = !connection->Sound();
        Release(connection);
        if (!lost || attempt > 0) throw;
      } catch (...) {
        Release(connection);
        throw;
      }
    }
  }

 public:
  explicit PostgresStorage(std::string url) : url_(std::move(url)) { Release(Acquire()); }
  ~PostgresStorage() override {
    for (Connection* connection : idle_) delete connection;
  }

  void Migrate() override {
    Use([&](Connection& db) {
      // The lock is the transaction's: released by its end whatever happens, and the schema's
      // statements are in the same transaction, so a process that fails leaves no half schema.
      return db.Transaction("BEGIN", [&] {
        db.Run(std::string("SELECT pg_advisory_xact_lock(") + kMigrationLock + ")");
        db.Execute("CREATE TABLE IF NOT EXISTS schema_version (version BIGINT NOT NULL)");
        const Result found = db.Run("SELECT coalesce(max(version), 0) FROM schema_version");
        int64_t version = found.Int(0, 0);
        if (version > kSchemaVersion)
          throw StorageError("database: its schema (version " + std::to_string(version) +
                             ") is newer than this server's (" + std::to_string(kSchemaVersion) + ")");
        if (version == kSchemaVersion) return 0;
        for (; version < kSchemaVersion; ++version)
          db.Execute(Migration(static_cast<int>(version), SqlDialect::kPostgres));
        db.Run("DELETE FROM schema_version");
        db.Run("INSERT INTO schema_version (version) VALUES ($1)", {version});
        return 0;
      });
    });
  }

  InsertResult Insert(const Entry& entry) override {
    return Use([&](Connection& db) {
      // The unique hash decides between inserts at once from any processes: the later waits
      // for the earlier to commit and then inserts nothing. Should the row it met be deleted
      // before it is read, the insert is tried again.
      for (int attempt = 0; attempt < 3; ++attempt) {
        const Result inserted = db.Run(
            "INSERT INTO entries (name, gifts, level, game_length, version, submitted_ms, code, hash,"
            " delete_token_hash, sort_key) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10)"
            " ON CONFLICT (hash) DO NOTHING RETURNING id",
            {entry.name, entry.gifts, entry.level, entry.gameLength, entry.version, entry.submittedMs,
             entry.code, entry.hash, entry.deleteTokenHash,
             SortKey(entry.gifts, entry.level, entry.gameLength)});
        if (inserted.Rows() == 1) {
          InsertResult result{entry, false};
          result.entry.id = inserted.Int(0, 0);
          return result;
        }
        if (std::optional<Entry> existing = ByHash(db, entry.hash)) return InsertResult{*existing, true};
      }
      throw StorageError("database: the entry's hash was taken and let go again while inserting it");
    });
  }

  std::optional<Entry> Get(int64_t id) override {
    return Use([&](Connection& db) -> std::optional<Entry> {
      const Result found = db.Run(std::string("SELECT ") + kColumns + " FROM entries WHERE id = $1", {id});
      if (found.Rows() == 0) return std::nullopt;
      return found.EntryAt(0);
    });
  }

  std::optional<Entry> GetByHash(const std::string& hash) override {
    return Use([&](Connection& db) { return ByHash(db, hash); });
  }

  std::vector<RankedEntry> Top(int limit, const std::optional<OrderKey>& after) override {
    return Use([&](Connection& db) {
      std::vector<RankedEntry> page;
      if (limit <= 0) return page;
      if (!after) {
        const Result rows =
            db.Run(std::string("SELECT ") + kColumns + " FROM entries ORDER BY sort_key, id LIMIT $1",
                   {int64_t{limit}});
        for (int row = 0; row < rows.Rows(); ++row) page.push_back({rows.EntryAt(row), row + 1});
        return page;
      }
      // One statement, so one snapshot: the entries up to the cursor (itself too, when it is
      // still there: ids are whole numbers) come before the page, whose rows follow.
      const int64_t sortKey = SortKey(after->gifts, after->level, after->gameLength);
      const Result rows =
          db.Run(std::string("SELECT ") + CountBefore("$1::bigint", "$2::bigint + 1") + ", " + kColumns +
                     " FROM entries WHERE (sort_key, id) > ($1, $2) ORDER BY sort_key, id LIMIT $3",
                 {sortKey, after->id, int64_t{limit}});
      for (int row = 0; row < rows.Rows(); ++row)
        page.push_back({rows.EntryAt(row, 1), rows.Int(row, 0) + row + 1});
      return page;
    });
  }

  std::optional<int64_t> Rank(int64_t id) override {
    return Use([&](Connection& db) -> std::optional<int64_t> {
      // One statement, so one snapshot and one round trip: the entry's key, then its place.
      const Result found = db.Run("WITH me AS (SELECT sort_key AS k FROM entries WHERE id = $1) SELECT " +
                                      CountBefore("me.k", "$1") + " FROM me",
                                  {id});
      if (found.Rows() == 0) return std::nullopt;
      return found.Int(0, 0) + 1;
    });
  }

  std::vector<RankedEntry> Around(int64_t id, int n) override {
    return Use([&](Connection& db) {
      if (n < 0) n = 0;
      // One snapshot for the entry's place and its neighbours.
      return db.Transaction("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY", [&] {
        std::vector<RankedEntry> around;
        const std::optional<int64_t> sortKey = SortKeyOf(db, id);
        if (!sortKey) return around;
        // The `n` entries before it and it with the `n` after it, in the table's order.
        const Result rows = db.Run(
            std::string("WITH above AS (SELECT * FROM entries WHERE (sort_key, id) < ($1, $2)"
                        "  ORDER BY sort_key DESC, id DESC LIMIT $3),"
                        " below AS (SELECT * FROM entries WHERE (sort_key, id) >= ($1, $2)"
                        "  ORDER BY sort_key, id LIMIT $3 + 1)"
                        " SELECT ") +
                CountBefore("$1::bigint", "$2::bigint") + ", (SELECT count(*) FROM above), " + kColumns +
                " FROM (SELECT * FROM above UNION ALL SELECT * FROM below) AS near"
                " ORDER BY sort_key, id",
            {*sortKey, id, int64_t{n}});
        for (int row = 0; row < rows.Rows(); ++row)
          around.push_back({rows.EntryAt(row, 2), rows.Int(row, 0) - rows.Int(row, 1) + 1 + row});
        return around;
      });
    });
  }

  DeleteResult Delete(int64_t id, const std::string& deleteTokenHash) override {
    return Use([&](Connection& db) {
      const Result deleted = db.Run(
          "WITH gone AS (DELETE FROM entries WHERE id = $1 AND delete_token_hash = $2 RETURNING id)"
          " SELECT (SELECT count(*) FROM gone), (SELECT count(*) FROM entries WHERE id = $1)",
          {id, deleteTokenHash});
      // The statement's snapshot still holds the row it deleted.
      if (deleted.Int(0, 0) > 0) return DeleteResult::kDeleted;
      return deleted.Int(0, 1) > 0 ? DeleteResult::kWrongToken : DeleteResult::kNotFound;
    });
  }

  int64_t Count() override {
    return Use([&](Connection& db) { return db.Run("SELECT count(*) FROM entries").Int(0, 0); });
  }

 private:
  static std::optional<int64_t> SortKeyOf(Connection& db, int64_t id) {
    const Result found = db.Run("SELECT sort_key FROM entries WHERE id = $1", {id});
    if (found.Rows() == 0) return std::nullopt;
    return found.Int(0, 0);
  }
  static std::optional<Entry> ByHash(Connection& db, const std::string& hash) {
    const Result found = db.Run(std::string("SELECT ") + kColumns + " FROM entries WHERE hash = $1", {hash});
    if (found.Rows() == 0) return std::nullopt;
    return found.EntryAt(0);
  }

  std::string url_;
  std::mutex mutex_;
  std::condition_variable returned_;
  std::vector<Connection*> idle_;
  size_t open_ = 0;  // connections made and not yet closed, idle or at work
};

}  // namespace

std::unique_ptr<Storage> OpenPostgresStorage(const std::string& connection) {
  return std::make_unique<PostgresStorage>(connection);
}

}  // namespace server
