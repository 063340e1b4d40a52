// The record table's migrations, written once in what both databases read alike; only the
// column that hands out ids is each one's own.
#include "server/schema.h"

#include <stdexcept>
#include <utility>

namespace server {
namespace {

// `@ID@` stands for the id column: an integer handed out in insert order and never used again;
// `@BUCKET@` for the key of entry_counts and `@COUNTING@` for the triggers that keep it.
// BIGINT is a 64-bit integer in PostgreSQL and an integer in SQLite, as wide as any there.
const char* const kMigrations[] = {
    "CREATE TABLE entries ("
    " id @ID@,"
    " name TEXT NOT NULL,"
    " gifts BIGINT NOT NULL,"
    " level BIGINT NOT NULL,"
    " game_length BIGINT NOT NULL,"
    " version BIGINT NOT NULL,"
    " submitted_ms BIGINT NOT NULL,"
    " code TEXT NOT NULL,"
    " hash TEXT NOT NULL UNIQUE,"
    " delete_token_hash TEXT NOT NULL,"
    " sort_key BIGINT NOT NULL);"
    "CREATE INDEX entries_order ON entries (sort_key, id);",
    // How many entries each (gifts, level) holds, kept by the database itself: a rank deep in a
    // large table adds up these few rows and counts only within its own (gifts, level), where
    // counting the whole index before it would step through every entry above.
    "CREATE TABLE entry_counts (bucket @BUCKET@, entries BIGINT NOT NULL);"
    "INSERT INTO entry_counts SELECT sort_key >> 26, count(*) FROM entries GROUP BY sort_key >> 26;"
    "@COUNTING@",
};

// The triggers that keep entry_counts, in each database's words.
const char* const kSqliteCounting =
    "CREATE TRIGGER entries_counted AFTER INSERT ON entries BEGIN"
    " INSERT INTO entry_counts VALUES (NEW.sort_key >> 26, 1)"
    " ON CONFLICT (bucket) DO UPDATE SET entries = entries + 1; END;"
    "CREATE TRIGGER entries_uncounted AFTER DELETE ON entries BEGIN"
    " UPDATE entry_counts SET entries = entries - 1 WHERE bucket = OLD.sort_key >> 26; END;";
const char* const kPostgresCounting =
    "CREATE FUNCTION entries_count() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN"
    " IF TG_OP = 'INSERT' THEN"
    "  INSERT INTO entry_counts VALUES (NEW.sort_key >> 26, 1)"
    "  ON CONFLICT (bucket) DO UPDATE SET entries = entry_counts.entries + 1;"
    " ELSE"
    "  UPDATE entry_counts SET entries = entries - 1 WHERE bucket = OLD.sort_key >> 26;"
    " END IF;"
    " RETURN NULL; END $$;"
    "CREATE TRIGGER entries_counted AFTER INSERT OR DELETE ON entries FOR EACH ROW EXECUTE FUNCTION "
    "entries_count();";
static_assert(sizeof kMigrations / sizeof kMigrations[0] == kSchemaVersion);

}  // namespace

std::string Migration(int from, SqlDialect dialect) {
  if (from < 0 || from >= kSchemaVersion)
    throw std::out_of_range("no migration from schema version " + std::to_string(from));
  // SQLite's AUTOINCREMENT, unlike its plain rowid, never hands out the id of a deleted row again.
  const std::string id = dialect == SqlDialect::kSqlite ? "INTEGER PRIMARY KEY AUTOINCREMENT"
                                                        : "BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY";
  // A bucket is sort_key >> 26, past 32 bits: SQLite's INTEGER is 64 bits (and its rowid), PostgreSQL's is
  // not.
  const std::string bucket = dialect == SqlDialect::kSqlite ? "INTEGER PRIMARY KEY" : "BIGINT PRIMARY KEY";
  const std::string counting = dialect == SqlDialect::kSqlite ? kSqliteCounting : kPostgresCounting;
  std::string text = kMigrations[from];
  for (const auto& [name, value] :
       {std::pair<std::string, std::string>{"@ID@", id}, {"@BUCKET@", bucket}, {"@COUNTING@", counting}})
    for (size_t at; (at = text.find(name)) != std::string::npos;) text.replace(at, name.size(), value);
  return text;
}

}  // namespace server
