# The picture maker and the build steps that write the game's pictures.
file(GLOB artgen_srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tools/artgen/*.cpp)
add_executable(artgen ${artgen_srcs})
target_include_directories(artgen PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(artgen PRIVATE platform_machine)

# GR_PICTURE_DIR is the font's folder too (cmake/font.cmake): the font is the library's, made
# beside the pictures by every build of it.
set(artgen_outputs)
foreach(name ${GR_PICTURE_NAMES})
  list(APPEND artgen_outputs ${GR_PICTURE_DIR}/${name}.pcx)
endforeach()

add_custom_command(
  OUTPUT ${artgen_outputs}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${GR_PICTURE_DIR}
  COMMAND artgen ${GR_PICTURE_DIR}
  DEPENDS artgen
  COMMENT "Drawing the game's pictures and font"
  VERBATIM)
add_custom_target(pictures ALL DEPENDS ${artgen_outputs})
add_dependencies(pictures giftrelay-font)

# PNG previews for review, in a folder of their own in the build: made on request, never kept
# in the source tree, where they would go stale.
set(GR_PREVIEW_DIR ${PROJECT_BINARY_DIR}/picture-previews)
add_custom_target(picture-previews
  COMMAND ${CMAKE_COMMAND} -E make_directory ${GR_PREVIEW_DIR}
  COMMAND artgen --png ${GR_PREVIEW_DIR}
  DEPENDS artgen
  COMMENT "Writing PNG previews of the pictures to ${GR_PREVIEW_DIR}"
  VERBATIM)

# The desktop icons, for the game's package.
set(GR_ICON_DIR ${PROJECT_BINARY_DIR}/icons)
add_custom_command(
  OUTPUT ${GR_ICON_DIR}/256x256/apps/giftrelay.png
  COMMAND artgen --icons ${GR_ICON_DIR}
  DEPENDS artgen
  COMMENT "Drawing the desktop icons"
  VERBATIM)
add_custom_target(icons ALL DEPENDS ${GR_ICON_DIR}/256x256/apps/giftrelay.png)
