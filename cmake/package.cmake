# Installing the game and fbtool, and `make package`: two Debian packages built by CPack, the
# game (giftrelay) and the library for programmers (libgiftrelay-fb-dev).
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

install(TARGETS fbtool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT dev)
install(FILES ${GR_PICTURE_DIR}/font8x8.fnt DESTINATION ${CMAKE_INSTALL_DATADIR}/giftrelay-fb COMPONENT dev)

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
gr_install_gzipped(${PROJECT_BINARY_DIR}/man/fbtool.1 ${CMAKE_INSTALL_MANDIR}/man1 dev)
gr_install_gzipped(${PROJECT_SOURCE_DIR}/packaging/changelog ${CMAKE_INSTALL_DATADIR}/doc/giftrelay game)
gr_install_gzipped(${PROJECT_SOURCE_DIR}/packaging/changelog ${CMAKE_INSTALL_DATADIR}/doc/libgiftrelay-fb-dev dev)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/giftrelay COMPONENT game)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/libgiftrelay-fb-dev COMPONENT dev)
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
set(CPACK_COMPONENTS_ALL game dev)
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
# along, and pkg-config to find them; fbtool's own run-time libraries are found by dpkg-shlibdeps.
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "libsdl2-dev, libx11-dev, pkg-config")
set(CPACK_COMPONENT_DEV_DESCRIPTION
    "320x200 256-colour frame-buffer library (development files)\nA frame buffer over emulated DOS memory: drawing primitives, image blocks,\nPCX pictures, palette fades, FLI animations, 8x8 text, extended memory,\nkeyboard and mouse, with an SDL2 window and a deterministic headless\nmachine. Headers, static library, CMake package, pkg-config file and\nthe fbtool picture tool.")
include(CPack)
