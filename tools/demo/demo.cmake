# fade-demo: a first program on the library, fading a test pattern in and out.
add_executable(fade-demo ${PROJECT_SOURCE_DIR}/tools/demo/fade_demo.cpp)
target_link_libraries(fade-demo PRIVATE framebuffer)
