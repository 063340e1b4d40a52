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

# The peer library's side of the table, for comparing only: Allegro 4.4 (Debian's
# liballegro4-dev, which scripts/setup.sh installs for the bench). Nothing else links it.
find_package(PkgConfig QUIET)
if(benchmark_FOUND AND PkgConfig_FOUND)
  pkg_check_modules(ALLEGRO4 QUIET IMPORTED_TARGET allegro)
  if(ALLEGRO4_FOUND)
    add_executable(allegro_peer_bench ${PROJECT_SOURCE_DIR}/bench/peer/allegro_peer_bench.cpp)
    target_include_directories(allegro_peer_bench PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_libraries(allegro_peer_bench PRIVATE PkgConfig::ALLEGRO4 benchmark::benchmark_main)
    target_compile_definitions(allegro_peer_bench PRIVATE GR_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  else()
    message(STATUS "Allegro 4 not found: make bench prints the library's side only")
  endif()
endif()

# The window's CPU floor that bench/window_cpu.sh measures beside the game: a bare Xlib client,
# linking X11 alone, never the game or the library.
find_package(X11 QUIET)
if(X11_FOUND)
  add_executable(window_floor ${PROJECT_SOURCE_DIR}/bench/window_floor.cpp)
  set_target_properties(window_floor PROPERTIES CXX_STANDARD 17)
  target_link_libraries(window_floor PRIVATE X11::X11)
endif()

# The record table's verification speed, which bench/record_table.sh measures with the server.
if(TARGET server_core)
  add_executable(table_flood ${PROJECT_SOURCE_DIR}/bench/table_flood.cpp)
  target_link_libraries(table_flood PRIVATE server_core)
endif()
