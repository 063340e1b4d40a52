// The record table in PostgreSQL: not built into this server yet.
#include "server/storage.h"

namespace server {

std::unique_ptr<Storage> OpenPostgresStorage(const std::string&) {
  throw StorageError("this server is built without PostgreSQL support");
}

}  // namespace server
