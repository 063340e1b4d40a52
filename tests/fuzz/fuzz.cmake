# libFuzzer targets: one per tests/fuzz/fuzz_*.cpp, built with clang and -DGR_FUZZ=ON.
if(GR_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "GR_FUZZ needs clang (CXX=clang++)")
  endif()
  file(GLOB fuzz_srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/fuzz/fuzz_*.cpp)
  foreach(src ${fuzz_srcs})
    get_filename_component(stem ${src} NAME_WE)
    # The same memory settings for every target (memory_options.cpp).
    add_executable(${stem} ${src} ${PROJECT_SOURCE_DIR}/tests/fuzz/memory_options.cpp)
    # The game's library, with the framebuffer under it: some targets read the game's own files.
    target_link_libraries(${stem} PRIVATE game)
    # The server's submissions: its checks on top of the game's decoding.
    if(stem STREQUAL "fuzz_submission")
      target_link_libraries(${stem} PRIVATE server_core)
    endif()
    target_compile_options(${stem} PRIVATE -fsanitize=fuzzer)
    target_link_options(${stem} PRIVATE -fsanitize=fuzzer)

    # Its seeds, gathered in the build as corpus_KIND/: its own cases from tests/fuzz/corpus_KIND/
    # and, for the PCX reader, every picture of tests/fixtures/pcx/, so that no fixture is kept
    # twice in the tree.
    string(REPLACE "fuzz_" "" kind ${stem})
    file(GLOB seeds CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/fuzz/corpus_${kind}/*)
    if(kind STREQUAL "pcx")
      file(GLOB fixtures CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/fixtures/pcx/*.pcx)
      list(APPEND seeds ${fixtures})
    endif()
    set(corpus ${PROJECT_BINARY_DIR}/corpus_${kind})
    set(copy_seeds)
    if(seeds)
      set(copy_seeds COMMAND ${CMAKE_COMMAND} -E copy ${seeds} ${corpus})
    endif()
    add_custom_command(
      OUTPUT ${corpus}.seeded
      COMMAND ${CMAKE_COMMAND} -E rm -rf ${corpus}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${corpus}
      ${copy_seeds}
      COMMAND ${CMAKE_COMMAND} -E touch ${corpus}.seeded
      DEPENDS ${seeds}
      COMMENT "Gathering the seeds of ${stem}"
      VERBATIM)
    add_custom_target(${stem}_seeds DEPENDS ${corpus}.seeded)
    add_dependencies(${stem} ${stem}_seeds)
  endforeach()
endif()
