add_executable(fade-demo ${CMAKE_SOURCE_DIR}/tools/demo/fade_demo.cpp)
target_link_libraries(fade-demo PRIVATE framebuffer)
