// The record table's migrations, written once in what both databases read alike; only the
// column that hands out ids is each one's own.
#include "server/schema.h"

#include <stdexcept>

namespace server {
namespace {

// `@ID@` stands for the id column: an integer handed out in insert order and never used again.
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
};
static_assert(sizeof kMigrations / sizeof kMigrations[0] == kSchemaVersion);

}  // namespace

std::string Migration(int from, SqlDialect dialect) {
  if (from < 0 || from >= kSchemaVersion)
    throw std::out_of_range("no migration from schema version " + std::to_string(from));
  // SQLite's AUTOINCREMENT, unlike its plain rowid, never hands out the id of a deleted row again.
  const std::string id = dialect == SqlDialect::kSqlite ? "INTEGER PRIMARY KEY AUTOINCREMENT"
                                                        : "BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY";
  std::string text = kMigrations[from];
  for (size_t at; (at = text.find("@ID@")) != std::string::npos;) text.replace(at, 4, id);
  return text;
}

}  // namespace server
