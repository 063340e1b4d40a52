// Choosing the storage a --db argument names.
#include "server/storage.h"

namespace server {

// Matches the prefix case-sensitively; any other text throws StorageError, which main turns into a
// failed start.
std::unique_ptr<Storage> OpenStorage(const std::string& url) {
  if (url.rfind("sqlite:", 0) == 0) {
    const std::string path = url.substr(7);
    if (path.empty()) throw StorageError("--db sqlite: needs a file name (sqlite:PATH)");
    return OpenSqliteStorage(path);
  }
  // Passed on whole, prefix included, because libpq parses the URL itself; "sqlite:a.db" is cut to
  // "a.db".
  if (url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0) return OpenPostgresStorage(url);
  throw StorageError("--db takes sqlite:PATH or postgresql://...");
}

}  // namespace server
