# The record-table server: its storage (SQLite; PostgreSQL through libpq), and the program.
find_package(SQLite3 REQUIRED)
add_library(server_storage STATIC ${PROJECT_SOURCE_DIR}/server/sqlite_storage.cpp
                                  ${PROJECT_SOURCE_DIR}/server/postgres_storage.cpp
                                  ${PROJECT_SOURCE_DIR}/server/open_storage.cpp)
target_include_directories(server_storage PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(server_storage PUBLIC SQLite::SQLite3)
