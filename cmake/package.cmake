# Installing the game, fbtool and the record-table server, and `make package`: four Debian
# packages built by CPack: the game (giftrelay), the picture tools (giftrelay-tools), the library
# for programmers (libgiftrelay-fb-dev, with the tools beside it) and the server (giftrelay-server).
include(GNUInstallDirs)

# The game finds its pictures from where it is installed: <prefix>/games/giftrelay and
# <prefix>/share/games/giftrelay/.
install(TARGETS giftrelay RUNTIME DESTINATION games COMPONENT game)
install(DIRECTORY ${GR_PICTURE_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/games/giftrelay
        COMPONENT game FILES_MATCHING PATTERN "*.pcx")
install(FILES ${PROJECT_SOURCE_DIR}/packaging/org.giftrelay.GiftRelay.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT game)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/org.giftrelay.GiftRelay.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT game)
install(DIRECTORY ${GR_ICON_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor
        COMPONENT game FILES_MATCHING PATTERN "*.png")

# fbtool views and converts pictures without a compiler: a package of its own, with the
# library's font that its text and demo commands use and programs on the library find.
install(TARGETS fbtool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tools)
install(FILES ${GR_PICTURE_DIR}/font8x8.fnt DESTINATION ${CMAKE_INSTALL_DATADIR}/giftrelay-fb COMPONENT tools)

# The server, a daemon: in sbin beside its manual page in section 8. It finds the game's
# pictures where the game's package puts them, and the site in <prefix>/share/giftrelay-server.
install(TARGETS giftrelay-server RUNTIME DESTINATION ${CMAKE_INSTALL_SBINDIR} COMPONENT server)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/giftrelay-server.service DESTINATION /lib/systemd/system
        COMPONENT server)
# The game's web site, built with Emscripten apart from this build (scripts/web.sh); the package
# serves it when it is given.
set(GR_SERVER_SITE "" CACHE PATH "The built web site (build-web/site) the server's package serves")
if(GR_SERVER_SITE)
  install(DIRECTORY ${GR_SERVER_SITE}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/giftrelay-server/site
          COMPONENT server)
endif()

# Man pages and the documents every Debian package carries, compressed as Debian wants them.
function(gr_install_gzipped source destination component)
  get_filename_component(name ${source} NAME)
  set(out ${PROJECT_BINARY_DIR}/packaging/${component}/${name}.gz)
  add_custom_command(OUTPUT ${out}
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/packaging/${component}
                     COMMAND sh -c "gzip -9n < \"$0\" > \"$1\"" ${source} ${out}
                     DEPENDS ${source} VERBATIM)
  add_custom_target(gz-${component}-${name} ALL DEPENDS ${out})
  install(FILES ${out} DESTINATION ${destination} COMPONENT ${component})
endfunction()
gr_install_gzipped(${PROJECT_BINARY_DIR}/man/giftrelay.6 ${CMAKE_INSTALL_MANDIR}/man6 game)
gr_install_gzipped(${PROJECT_BINARY_DIR}/man/fbtool.1 ${CMAKE_INSTALL_MANDIR}/man1 tools)
gr_install_gzipped(${PROJECT_BINARY_DIR}/man/giftrelay-server.8 ${CMAKE_INSTALL_MANDIR}/man8 server)
foreach(component_package game:giftrelay tools:giftrelay-tools dev:libgiftrelay-fb-dev server:giftrelay-server)
  string(REPLACE ":" ";" pair ${component_package})
  list(GET pair 0 component)
  list(GET pair 1 package)
  set(doc ${CMAKE_INSTALL_DATADIR}/doc/${package})
  # One changelog file for each package, each compressed in a folder of its component's.
  gr_install_gzipped(${PROJECT_SOURCE_DIR}/packaging/changelog ${doc} ${component})
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright DESTINATION ${doc} COMPONENT ${component})
endforeach()
# How to make a web page of a program on the library: from the source tree, since Debian has
# no Emscripten build of it.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/README.web
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/libgiftrelay-fb-dev COMPONENT dev)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME giftrelay)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Gift Relay developers <team@giftrelay.org>")
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
# Each package's description: its first line is the synopsis.
set(CPACK_COMPONENTS_ALL game tools dev server)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://giftrelay.org/)

set(CPACK_DEBIAN_GAME_PACKAGE_NAME giftrelay)
set(CPACK_DEBIAN_GAME_PACKAGE_SECTION games)
set(CPACK_COMPONENT_GAME_DESCRIPTION
    "Christmas arcade game: an elf bounces gifts on to the sleigh\nAn elf in four lanes at the bottom of the screen bounces the gifts that\nslide off the workshop roof on towards the sleigh on the right. The menu\nhas falling snow, a self-playing demo and a map of the land where the\nrecord number of gifts was delivered.")

set(CPACK_DEBIAN_DEV_PACKAGE_NAME libgiftrelay-fb-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
# A static library: programs built on it link SDL2 themselves, so its development files come
# along, and pkg-config to find them; and the tools with the library's font.
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "libsdl2-dev, libx11-dev, pkg-config, giftrelay-tools (= ${PROJECT_VERSION})")
set(CPACK_COMPONENT_DEV_DESCRIPTION
    "320x200 256-colour frame-buffer library (development files)\nA frame buffer over emulated DOS memory: drawing primitives, image blocks,\nPCX pictures, palette fades, FLI animations, 8x8 text, extended memory,\nkeyboard and mouse, with an SDL2 window and a deterministic headless\nmachine. Headers, static library, CMake package and pkg-config file.")

set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME giftrelay-tools)
set(CPACK_DEBIAN_TOOLS_PACKAGE_SECTION graphics)
set(CPACK_COMPONENT_TOOLS_DESCRIPTION
    "tools for the Gift Relay frame-buffer library's pictures and fonts\nfbtool shows the header of a PCX picture or an FLI animation and whether\nthe library's loader takes it, converts pictures and animation frames to\nPNG, enlarges them, plays animations, writes text with an 8x8 font and\nruns a showcase of the library, in a window or headless.")

set(CPACK_DEBIAN_SERVER_PACKAGE_NAME giftrelay-server)
set(CPACK_DEBIAN_SERVER_PACKAGE_SECTION games)
# The game's pictures, which every verification plays with.
set(CPACK_DEBIAN_SERVER_PACKAGE_DEPENDS "giftrelay (= ${PROJECT_VERSION})")
set(CPACK_COMPONENT_SERVER_DESCRIPTION
    "Gift Relay's shared record table, every entry verified by playing it\nA player submits a game as its replay code; the server plays the\nrecording through itself on the game's headless machine and stores only\nwhat that run delivered. It serves the table as JSON and the game's web\nsite, keeps the table in SQLite, or in PostgreSQL for several servers\nbehind a proxy. The systemd unit listens on localhost.")
include(CPack)
