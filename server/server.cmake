# The record-table server: its storage (SQLite; PostgreSQL through libpq), and the program.
find_package(SQLite3 REQUIRED)
add_library(server_storage STATIC ${PROJECT_SOURCE_DIR}/server/sqlite_storage.cpp
                                  ${PROJECT_SOURCE_DIR}/server/postgres_storage.cpp
                                  ${PROJECT_SOURCE_DIR}/server/open_storage.cpp
                                  ${PROJECT_SOURCE_DIR}/server/schema.cpp)
target_include_directories(server_storage PUBLIC ${PROJECT_SOURCE_DIR})
pkg_check_modules(LIBPQ REQUIRED IMPORTED_TARGET libpq)
target_link_libraries(server_storage PUBLIC SQLite::SQLite3 PkgConfig::LIBPQ platform_machine)

# The HTTP library as Debian builds it (with its TLS and compression options, which its header
# must see the same), JSON, and libcrypto for SHA-256.
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
find_package(OpenSSL REQUIRED COMPONENTS Crypto)
find_package(nlohmann_json REQUIRED)
add_library(server_core STATIC ${PROJECT_SOURCE_DIR}/server/api.cpp
                               ${PROJECT_SOURCE_DIR}/server/connection_threads.cpp
                               ${PROJECT_SOURCE_DIR}/server/names.cpp
                               ${PROJECT_SOURCE_DIR}/server/rate_limit.cpp
                               ${PROJECT_SOURCE_DIR}/server/server_options.cpp
                               ${PROJECT_SOURCE_DIR}/server/submission.cpp
                               ${PROJECT_SOURCE_DIR}/server/verification.cpp
                               ${PROJECT_SOURCE_DIR}/server/verifier_pool.cpp)
target_link_libraries(server_core PUBLIC server_storage game PkgConfig::HTTPLIB OpenSSL::Crypto
                                         nlohmann_json::nlohmann_json)
add_executable(giftrelay-server ${PROJECT_SOURCE_DIR}/server/main.cpp)
target_link_libraries(giftrelay-server PRIVATE server_core)
# Where the built server finds the game's pictures and the built web site when no option says.
target_compile_definitions(giftrelay-server PRIVATE GR_BUILD_PICTURES="${PROJECT_BINARY_DIR}/pictures"
                                                    GR_BUILD_SITE="${PROJECT_SOURCE_DIR}/build-web/site")
add_dependencies(giftrelay-server pictures)
