# The layers of the library, one static library per concern; calls go downward only:
# game -> framebuffer (fb_*) -> host -> platform. The same in every build but for the
# machine that is not headless: the SDL window natively, the page in the browser.
# Each folder is one room: a folder inside one is a room of its own (the page's entry point,
# platform/web/entry/, is compiled into each page's program, not into the page's machine).
# Each layer sees only its own top folder and those of the layers it links (through a folder
# in the build holding one link to it), so that an include up the layers fails to compile.
function(gr_library name)
  file(GLOB srcs CONFIGURE_DEPENDS ${ARGN})
  add_library(${name} STATIC ${srcs})
  string(REGEX REPLACE "/.*" "" top "${ARGV1}")
  set(root ${PROJECT_BINARY_DIR}/layer-roots/${top})
  if(NOT EXISTS ${root}/${top})
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${top} ${root}/${top} SYMBOLIC)
  endif()
  target_include_directories(${name} PUBLIC $<BUILD_INTERFACE:${root}>)
  if(top STREQUAL "fb")
    # The library's version header, made by the build.
    target_include_directories(${name} PUBLIC $<BUILD_INTERFACE:${PROJECT_BINARY_DIR}/include>)
  endif()
endfunction()

gr_library(platform_dos platform/dos/*.cpp)
gr_library(platform_machine platform/machine/*.cpp platform/command_line/*.cpp platform/run/*.cpp
           platform/png/*.cpp platform/files/*.cpp)
target_include_directories(platform_machine PRIVATE ${STB_INCLUDE_DIR})
target_link_libraries(platform_machine PUBLIC platform_dos)
gr_library(platform_headless platform/headless/*.cpp)
target_link_libraries(platform_headless PUBLIC platform_machine)
# What the window and the page share: where the picture goes and how it is scaled, the pointer
# in the mouse driver's units, and SDL's key events as a PC keyboard's (the page gets SDL's key
# positions from Emscripten's own SDL headers).
gr_library(platform_window platform/window/*.cpp)
target_link_libraries(platform_window PUBLIC platform_machine)
if(EMSCRIPTEN)
  gr_library(platform_web platform/web/*.cpp)
  # Both read SDL's key events, from the headers of Emscripten's SDL, which define M_PI again.
  foreach(target platform_window platform_web)
    target_include_directories(${target} PRIVATE ${web_sdl_include})
    target_compile_options(${target} PRIVATE -Wno-macro-redefined)
  endforeach()
  target_link_libraries(platform_web PUBLIC platform_window)
  set(gr_window_machine platform_web)
else()
  target_link_libraries(platform_window PUBLIC PkgConfig::SDL2)
  gr_library(platform_sdl platform/sdl/*.cpp)
  target_link_libraries(platform_sdl PUBLIC platform_machine platform_window PRIVATE PkgConfig::SDL2 PkgConfig::X11)
  set(gr_window_machine platform_sdl)
endif()
gr_library(platform platform/select/*.cpp)
# The encoders the game writes GIFs and packs links with, natively giflib and zlib: a room of
# the game's only, never in the library's archive (the page's encoders are compiled into the
# game's page, platform/web/web.cmake).
if(GR_PROGRAMS AND NOT EMSCRIPTEN)
  find_package(ZLIB REQUIRED)
  find_package(GIF REQUIRED)
  gr_library(platform_encoders platform/encoders/*.cpp)
  target_link_libraries(platform_encoders PRIVATE ZLIB::ZLIB GIF::GIF)
endif()
target_link_libraries(platform PUBLIC platform_headless ${gr_window_machine})

gr_library(host host/*.cpp)
target_link_libraries(host PUBLIC platform_machine)

gr_library(fb_core fb/core/*.cpp)
target_link_libraries(fb_core PUBLIC host platform)
gr_library(fb_draw fb/draw/*.cpp)
target_link_libraries(fb_draw PUBLIC fb_core)
gr_library(fb_pcx fb/pcx/*.cpp)
target_link_libraries(fb_pcx PUBLIC fb_core)
gr_library(fb_extra fb/extra/*.cpp)
target_link_libraries(fb_extra PUBLIC fb_core fb_draw)
gr_library(fb_input fb/input/*.cpp)
target_link_libraries(fb_input PUBLIC fb_core)
