// The record table's schema: one text for SQLite and PostgreSQL, each migration taking it from
// one version to the next.
#pragma once
#include <string>

namespace server {

enum class SqlDialect { kSqlite, kPostgres };

// The schema this server writes and reads.
constexpr int kSchemaVersion = 2;

// The statements (several, separated by semicolons) that take the schema from version `from`
// to `from + 1`, 0 <= from < kSchemaVersion, as `dialect` writes them.
std::string Migration(int from, SqlDialect dialect);

}  // namespace server
