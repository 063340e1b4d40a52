# The layers of the library, one static library per concern; calls go downward only:
# game -> framebuffer (fb_*) -> host -> platform. The same in every build but for the
# machine that is not headless: the SDL window natively, the page in the browser.
function(gr_library name)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${ARGN})
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>
                                            $<BUILD_INTERFACE:${PROJECT_BINARY_DIR}/include>)
endfunction()

gr_library(platform_dos platform/dos/*.cpp)
gr_library(platform_machine platform/machine/*.cpp)
target_include_directories(platform_machine PRIVATE ${STB_INCLUDE_DIR})
target_link_libraries(platform_machine PUBLIC platform_dos)
gr_library(platform_headless platform/headless/*.cpp)
target_link_libraries(platform_headless PUBLIC platform_machine)
if(EMSCRIPTEN)
  add_library(platform_web STATIC
    ${PROJECT_SOURCE_DIR}/platform/sdl/sdl_input.cpp
    ${PROJECT_SOURCE_DIR}/platform/sdl/sdl_keys.cpp
    ${PROJECT_SOURCE_DIR}/platform/sdl/sdl_layout.cpp
    ${PROJECT_SOURCE_DIR}/platform/sdl/sdl_mouse.cpp
    ${PROJECT_SOURCE_DIR}/platform/sdl/sdl_scaler.cpp
    ${PROJECT_SOURCE_DIR}/platform/sdl/sdl_window_picture.cpp
    ${PROJECT_SOURCE_DIR}/platform/web/web_keys.cpp
    ${PROJECT_SOURCE_DIR}/platform/web/web_machine.cpp
    ${PROJECT_SOURCE_DIR}/platform/web/web_replay_machine.cpp
    ${PROJECT_SOURCE_DIR}/platform/web/web_test_machine.cpp)
  target_include_directories(platform_web PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/include PRIVATE ${web_sdl_include})
  # SDL's own headers define M_PI again.
  target_compile_options(platform_web PRIVATE -Wno-macro-redefined)
  target_link_libraries(platform_web PUBLIC platform_headless)
  set(gr_window_machine platform_web)
else()
  gr_library(platform_sdl platform/sdl/*.cpp)
  target_link_libraries(platform_sdl PUBLIC platform_machine PRIVATE PkgConfig::SDL2 PkgConfig::X11)
  set(gr_window_machine platform_sdl)
endif()
gr_library(platform platform/select/*.cpp)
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
