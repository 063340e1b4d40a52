// The databases every storage and server case runs against: one line a database, each giving
// the --db argument of a fresh, empty database for one test.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/own_postgres.h"

namespace servertest {

struct StorageBackend {
  std::string name;
  // The --db argument of the database that belongs to a temporary folder the test owns: empty
  // when first asked for, the same database when asked again for the same folder.
  std::function<std::string(const std::string& folder)> freshDatabase;
};

inline const std::vector<StorageBackend>& StorageBackends() {
  static const std::vector<StorageBackend> backends = {
      {"sqlite", [](const std::string& folder) { return "sqlite:" + folder + "/table.db"; }},
      {"postgresql", [](const std::string& folder) { return testsupport::PostgresDatabaseFor(folder); }},
  };
  return backends;
}

// A failing case names its database, not the bytes of its parameter.
inline void PrintTo(const StorageBackend& backend, std::ostream* out) { *out << backend.name; }

inline std::string BackendName(const testing::TestParamInfo<StorageBackend>& info) { return info.param.name; }

}  // namespace servertest
