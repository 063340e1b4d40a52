# The picture maker and the build steps that write the game's pictures and font.
file(GLOB artgen_srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/artgen/*.cpp)
add_executable(artgen ${artgen_srcs})
target_include_directories(artgen PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(artgen PRIVATE platform_machine)

set(GR_PICTURE_DIR ${CMAKE_BINARY_DIR}/pictures)
set(artgen_outputs)
foreach(name ab lahja1 lahja2 lahja3 lahja4 tonttu plahja lakki alku valikko peli kartta)
  list(APPEND artgen_outputs ${GR_PICTURE_DIR}/${name}.pcx)
endforeach()
list(APPEND artgen_outputs ${GR_PICTURE_DIR}/font8x8.fnt)

add_custom_command(
  OUTPUT ${artgen_outputs}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${GR_PICTURE_DIR}
  COMMAND artgen ${GR_PICTURE_DIR}
  DEPENDS artgen
  COMMENT "Drawing the game's pictures and font"
  VERBATIM)
add_custom_target(pictures ALL DEPENDS ${artgen_outputs})

# PNG previews for review, kept in the source tree.
add_custom_target(picture-previews
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_SOURCE_DIR}/docs/pictures
  COMMAND artgen --png ${CMAKE_SOURCE_DIR}/docs/pictures
  DEPENDS artgen
  COMMENT "Writing PNG previews of the pictures to docs/pictures"
  VERBATIM)

