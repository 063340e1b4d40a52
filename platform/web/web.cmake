# The browser build: the game and the library's demo compiled to WebAssembly, the PC over the
# page's backend in place of the window, and one static folder, site/, to serve.
# Needs GR_PICTURE_DIR: the pictures and font drawn by a native build's artgen, and
# GR_ICON_DIR: its icons.
if(NOT GR_PICTURE_DIR OR NOT EXISTS ${GR_PICTURE_DIR}/peli.pcx)
  message(FATAL_ERROR "GR_PICTURE_DIR must name a folder with the drawn pictures (a native build's pictures/)")
endif()
if(NOT GR_ICON_DIR OR NOT EXISTS ${GR_ICON_DIR}/256x256/apps/giftrelay.png)
  message(FATAL_ERROR "GR_ICON_DIR must name a folder with the drawn icons (a native build's icons/)")
endif()
set(GR_SITE_DIR ${PROJECT_BINARY_DIR}/site)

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
target_link_libraries(framebuffer INTERFACE fb_core fb_draw fb_pcx fb_extra input)

file(GLOB game_srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/game/*.cpp)
# The programs' own mains run under the page's entry point, which passes their status on.
set_source_files_properties(${PROJECT_SOURCE_DIR}/game/main.cpp ${PROJECT_SOURCE_DIR}/tools/fbtool/main.cpp
  PROPERTIES COMPILE_DEFINITIONS main=GrProgramMain)
set(web_entry ${PROJECT_SOURCE_DIR}/platform/web/web_entry.cpp)
add_executable(giftrelay ${game_srcs} ${web_entry})
target_include_directories(giftrelay PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(giftrelay PRIVATE framebuffer)

set(fbtool_srcs ${PROJECT_SOURCE_DIR}/tools/fbtool/main.cpp ${PROJECT_SOURCE_DIR}/tools/fbtool/session.cpp
    ${PROJECT_SOURCE_DIR}/tools/fbtool/showcase_commands.cpp ${PROJECT_SOURCE_DIR}/tools/fbtool/key_names.cpp
    ${PROJECT_SOURCE_DIR}/tools/fbtool/web/showcase_only.cpp)
add_executable(fbtool ${fbtool_srcs} ${web_entry})
target_include_directories(fbtool PRIVATE ${PROJECT_SOURCE_DIR} ${STB_INCLUDE_DIR})
target_link_libraries(fbtool PRIVATE framebuffer)

# The data both pages share, preloaded at /data: the twelve pictures and the font, packed
# apart from the programs so that one download serves both.
set(web_data ${PROJECT_BINARY_DIR}/data)
set(web_data_files)
foreach(name ab lahja1 lahja2 lahja3 lahja4 tonttu plahja lakki alku valikko peli kartta)
  list(APPEND web_data_files ${GR_PICTURE_DIR}/${name}.pcx)
endforeach()
list(APPEND web_data_files ${GR_PICTURE_DIR}/font8x8.fnt)
set(GR_FILE_PACKAGER ${EMSCRIPTEN_ROOT_PATH}/tools/file_packager.py)
add_custom_command(
  OUTPUT ${GR_SITE_DIR}/data.data ${GR_SITE_DIR}/data.js
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${web_data}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${web_data} ${GR_SITE_DIR}
  COMMAND ${CMAKE_COMMAND} -E copy ${web_data_files} ${web_data}
  COMMAND python3 ${GR_FILE_PACKAGER} ${GR_SITE_DIR}/data.data --preload ${web_data}@/data
          --js-output=${GR_SITE_DIR}/data.js
  DEPENDS ${web_data_files}
  WORKING_DIRECTORY ${GR_SITE_DIR}
  COMMENT "Packing the pictures and font for the page"
  VERBATIM)
add_custom_target(web_data ALL DEPENDS ${GR_SITE_DIR}/data.data ${GR_SITE_DIR}/data.js)

set(web_link_options
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536 -sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=33554432 -sTOTAL_STACK=1048576 -sMINIFY_HTML=0 -sENVIRONMENT=web
  -sFORCE_FILESYSTEM=1 -sINVOKE_RUN=0 -sMALLOC=emmalloc
  "-sEXPORTED_RUNTIME_METHODS=['FS','callMain','addRunDependency','removeRunDependency','FS_createPath','FS_createDataFile','FS_createPreloadedFile']"
  --js-library ${PROJECT_SOURCE_DIR}/platform/web/web_library.js)
target_link_options(giftrelay PRIVATE ${web_link_options})
target_link_options(fbtool PRIVATE ${web_link_options})
set_target_properties(giftrelay fbtool PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${GR_SITE_DIR} SUFFIX .js
  LINK_DEPENDS "${PROJECT_SOURCE_DIR}/platform/web/web_library.js")

# The pages, their script and style, the manifest and the service worker, as written; the
# game's icons for the manifest and the favicon.
file(GLOB site_files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/platform/web/site/*)
foreach(path IN LISTS site_files)
  get_filename_component(name ${path} NAME)
  configure_file(${path} ${GR_SITE_DIR}/${name} COPYONLY)
endforeach()
foreach(size 32 48 128 256)
  configure_file(${GR_ICON_DIR}/${size}x${size}/apps/giftrelay.png ${GR_SITE_DIR}/icons/${size}.png COPYONLY)
endforeach()

# The list of the site's files with their sizes and the build's version, once all are made.
add_custom_target(web_site_files ALL
  COMMAND ${CMAKE_COMMAND} -DSITE_DIR=${GR_SITE_DIR} -P ${PROJECT_SOURCE_DIR}/platform/web/site_files.cmake
  COMMENT "Listing the site's files"
  VERBATIM)
add_dependencies(web_site_files giftrelay fbtool web_data)
