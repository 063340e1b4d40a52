# The manual pages of the game, fbtool and the server: each a hand-written template whose OPTIONS and EXIT
# STATUS sections are written at build time from the programs' own option tables.
add_executable(man-page ${PROJECT_SOURCE_DIR}/tools/manpage/man_page.cpp)
target_link_libraries(man-page PRIVATE game fbtool_commands server_core)
foreach(page giftrelay.6 fbtool.1 giftrelay-server.8)
  string(REGEX REPLACE "\\..*" "" program ${page})
  set(out ${PROJECT_BINARY_DIR}/man/${page})
  add_custom_command(OUTPUT ${out}
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
                     COMMAND man-page ${program} ${PROJECT_SOURCE_DIR}/packaging/${page}.in ${out}
                     DEPENDS man-page ${PROJECT_SOURCE_DIR}/packaging/${page}.in VERBATIM)
  list(APPEND man_pages ${out})
endforeach()
add_custom_target(man-pages ALL DEPENDS ${man_pages})
