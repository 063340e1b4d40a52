# Google Benchmark programs: one per bench/*_bench.cpp file, all run by `make bench`.
find_package(benchmark QUIET)
if(benchmark_FOUND)
  file(GLOB bench_srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/bench/*_bench.cpp)
  foreach(src ${bench_srcs})
    get_filename_component(stem ${src} NAME_WE)
    add_executable(${stem} ${src})
    target_link_libraries(${stem} PRIVATE game framebuffer benchmark::benchmark_main)
    target_compile_definitions(${stem} PRIVATE
      GR_SOURCE_DIR="${PROJECT_SOURCE_DIR}" GR_BINARY_DIR="${PROJECT_BINARY_DIR}")
  endforeach()
endif()

# The table of speed goals that `make bench` prints from the programs' JSON output.
add_executable(speed_table ${CMAKE_SOURCE_DIR}/bench/speed_table.cpp)
target_include_directories(speed_table PRIVATE ${PROJECT_SOURCE_DIR})
