# fbtool: the picture tool. Its commands form a library so that other tools' commands can join
# the registry and the tests can build on them.
file(GLOB fbtool_srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/fbtool/*.cpp)
list(FILTER fbtool_srcs EXCLUDE REGEX ".*/main\\.cpp$")
add_library(fbtool_commands STATIC ${fbtool_srcs})
target_include_directories(fbtool_commands PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(fbtool_commands PUBLIC framebuffer)

add_executable(fbtool ${CMAKE_SOURCE_DIR}/tools/fbtool/main.cpp)
target_link_libraries(fbtool PRIVATE fbtool_commands framebuffer)

