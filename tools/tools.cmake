# Programs built on the library. Each tool keeps its build rules beside its sources.
include(${PROJECT_SOURCE_DIR}/tools/artgen/artgen.cmake)
include(${PROJECT_SOURCE_DIR}/tools/fbtool/fbtool.cmake)
include(${PROJECT_SOURCE_DIR}/tools/demo/demo.cmake)
include(${PROJECT_SOURCE_DIR}/tools/datadir/datadir.cmake)
include(${PROJECT_SOURCE_DIR}/tools/manpage/manpage.cmake)
