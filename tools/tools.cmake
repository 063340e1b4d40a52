# Programs built on the library. Each tool keeps its build rules beside its sources.
include(${CMAKE_SOURCE_DIR}/tools/artgen/artgen.cmake OPTIONAL)
include(${CMAKE_SOURCE_DIR}/tools/fbtool/fbtool.cmake OPTIONAL)
include(${CMAKE_SOURCE_DIR}/tools/demo/demo.cmake OPTIONAL)
include(${CMAKE_SOURCE_DIR}/tools/datadir/datadir.cmake OPTIONAL)
