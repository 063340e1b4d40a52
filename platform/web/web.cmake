# The browser build: the library over the page's machine in place of the window, and the
# function that makes a page of any program on it (web_page.cmake). Built on its own, also the
# game and the library's demo in one static folder, site/, to serve.

# stb is header-only; its Debian folder holds nothing else.
find_path(STB_INCLUDE_DIR stb_image_write.h PATHS /usr/include/stb NO_CMAKE_FIND_ROOT_PATH REQUIRED)

# The key tables are shared with the window machine; Emscripten's own SDL headers define the
# key positions they are written in, so they are reached under the name the window build uses.
set(web_sdl_include ${PROJECT_BINARY_DIR}/sdl-headers)
file(MAKE_DIRECTORY ${web_sdl_include})
file(CREATE_LINK ${EMSCRIPTEN_SYSROOT}/include/SDL ${web_sdl_include}/SDL2 SYMBOLIC)

# Exceptions the JavaScript way: the wasm exception instructions do not survive the ASYNCIFY
# pass of this toolchain, and the program ends by throwing through its waits. Link-time
# optimisation keeps the folder well under 1.5 MB.
add_compile_options(-fexceptions -flto -Oz)
add_link_options(-fexceptions -flto -Oz)

include(${PROJECT_SOURCE_DIR}/cmake/layers.cmake)
add_library(framebuffer INTERFACE)
add_library(GiftRelayFb::framebuffer ALIAS framebuffer)
target_link_libraries(framebuffer INTERFACE fb_core fb_draw fb_pcx fb_extra fb_input)
target_compile_features(framebuffer INTERFACE cxx_std_17)
# Another project includes <giftrelay-fb/fb.h> in a page as it does natively.
include(${PROJECT_SOURCE_DIR}/cmake/public_headers.cmake)
target_include_directories(framebuffer INTERFACE ${GR_PUBLIC_INCLUDE_DIR} ${PROJECT_SOURCE_DIR}
                                                 ${PROJECT_BINARY_DIR}/include)
# What every program on the library needs in a page: its waits hand the browser its turn
# (ASYNCIFY), a throw ends a run through them, room for the emulated memory, and the page's
# side of the machine.
target_compile_options(framebuffer INTERFACE -fexceptions)
target_link_options(framebuffer INTERFACE
  -fexceptions -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536 -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=33554432 -sTOTAL_STACK=1048576
  "SHELL:--js-library ${PROJECT_SOURCE_DIR}/platform/web/web_library.js")

include(${PROJECT_SOURCE_DIR}/platform/web/web_page.cmake)
if(NOT GR_PROGRAMS)
  return()
endif()

# The site needs GR_PICTURE_DIR: the pictures and font drawn by a native build's artgen, and
# GR_ICON_DIR: its icons, for the manifest and the favicon.
if(NOT GR_PICTURE_DIR OR NOT EXISTS ${GR_PICTURE_DIR}/peli.pcx)
  message(FATAL_ERROR "GR_PICTURE_DIR must name a folder with the drawn pictures (a native build's pictures/)")
endif()
if(NOT GR_ICON_DIR OR NOT EXISTS ${GR_ICON_DIR}/256x256/apps/giftrelay.png)
  message(FATAL_ERROR "GR_ICON_DIR must name a folder with the drawn icons (a native build's icons/)")
endif()
set(GR_SITE_DIR ${PROJECT_BINARY_DIR}/site)

# The game with the page's encoders: the page's GIF encoder, and no packer of links.
file(GLOB game_srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/game/*.cpp
     ${PROJECT_SOURCE_DIR}/platform/web/encoders/*.cpp)
# The page talks to a record table itself: the game's HTTP client gives way to one that sends nothing.
list(FILTER game_srcs EXCLUDE REGEX ".*/game/record_table\\.cpp$")
list(APPEND game_srcs ${PROJECT_SOURCE_DIR}/game/web/record_table_page.cpp)
add_executable(giftrelay ${game_srcs})
target_include_directories(giftrelay PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(giftrelay PRIVATE framebuffer)

set(fbtool_srcs ${PROJECT_SOURCE_DIR}/tools/fbtool/main.cpp ${PROJECT_SOURCE_DIR}/tools/fbtool/command_line.cpp
    ${PROJECT_SOURCE_DIR}/tools/fbtool/session.cpp
    ${PROJECT_SOURCE_DIR}/tools/fbtool/showcase_commands.cpp ${PROJECT_SOURCE_DIR}/tools/fbtool/key_names.cpp
    ${PROJECT_SOURCE_DIR}/tools/fbtool/web/showcase_only.cpp)
add_executable(fbtool ${fbtool_srcs})
target_include_directories(fbtool PRIVATE ${PROJECT_SOURCE_DIR} ${STB_INCLUDE_DIR})
target_link_libraries(fbtool PRIVATE framebuffer)

# Both pages in one folder, sharing one data package: the twelve pictures and the font.
set(web_data_files)
foreach(name ${GR_PICTURE_NAMES})
  list(APPEND web_data_files ${GR_PICTURE_DIR}/${name}.pcx)
endforeach()
list(APPEND web_data_files ${GR_PICTURE_DIR}/font8x8.fnt)
giftrelay_add_web_page(giftrelay FOLDER ${GR_SITE_DIR} PAGE ${PROJECT_SOURCE_DIR}/platform/web/site/index.html
                       DATA ${web_data_files})
giftrelay_add_web_page(fbtool FOLDER ${GR_SITE_DIR} PAGE ${PROJECT_SOURCE_DIR}/platform/web/site/demo.html
                       DATA ${web_data_files})
# The game's own files beside the pages' shared ones: its replays and sharing, its manifest and
# the service worker that keeps the site offline.
foreach(file replay.js share.js records.js records.css sw.js manifest.webmanifest)
  configure_file(${PROJECT_SOURCE_DIR}/platform/web/site/${file} ${GR_SITE_DIR}/${file} COPYONLY)
endforeach()
# The page's GIF encoder (gifenc, from npm: platform/web/package.json, installed by
# scripts/setup.sh --web), put into the site as it is, with its source map and licence; nothing is fetched when
# the page runs.
set(gifenc_dir ${PROJECT_SOURCE_DIR}/platform/web/node_modules/gifenc)
if(NOT EXISTS ${gifenc_dir}/dist/gifenc.esm.js)
  message(FATAL_ERROR "The page's GIF encoder is missing (${gifenc_dir}): run scripts/setup.sh --web")
endif()
configure_file(${gifenc_dir}/dist/gifenc.esm.js ${GR_SITE_DIR}/gifenc.esm.js COPYONLY)
# Its last line names its source map; with the map beside it a browser's tools find it.
configure_file(${gifenc_dir}/dist/gifenc.esm.js.map ${GR_SITE_DIR}/gifenc.esm.js.map COPYONLY)
configure_file(${gifenc_dir}/LICENSE.md ${GR_SITE_DIR}/gifenc.LICENSE.md COPYONLY)
# The record table the page shows, if any (the page's own origin wins when giftrelay-server serves
# it, ?records=URL in the address wins over both). Empty by default: no table, nothing sent.
set(GR_RECORDS_URL "" CACHE STRING "The record table's URL written into the site's records.json")
if(GR_RECORDS_URL MATCHES "[\" <>\\]" OR NOT (GR_RECORDS_URL STREQUAL "" OR GR_RECORDS_URL MATCHES "^https?://[^/]"))
  message(FATAL_ERROR "GR_RECORDS_URL: expected an http:// or https:// URL, got '${GR_RECORDS_URL}'")
endif()
file(CONFIGURE OUTPUT ${GR_SITE_DIR}/records.json CONTENT "{\"url\": \"${GR_RECORDS_URL}\"}\n")
foreach(size 32 48 128 256)
  configure_file(${GR_ICON_DIR}/${size}x${size}/apps/giftrelay.png ${GR_SITE_DIR}/icons/${size}.png COPYONLY)
endforeach()
