# The library's 8 x 8 font file, for FbLoadFont: made in every native build of the library, the
# top-level one and one another project adds with add_subdirectory, at ${GIFTRELAY_FONT}
# (<the library's build folder>/pictures/font8x8.fnt), before the library itself.
set(GR_PICTURE_DIR ${PROJECT_BINARY_DIR}/pictures)
set(GR_FONT_FILE ${GR_PICTURE_DIR}/font8x8.fnt)
add_executable(giftrelay-make-font ${PROJECT_SOURCE_DIR}/tools/fontfile/make_font.cpp
                                   ${PROJECT_SOURCE_DIR}/tools/artgen/font_bytes.cpp)
target_include_directories(giftrelay-make-font PRIVATE ${PROJECT_SOURCE_DIR})
add_custom_command(
  OUTPUT ${GR_FONT_FILE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${GR_PICTURE_DIR}
  COMMAND giftrelay-make-font ${GR_FONT_FILE}
  DEPENDS giftrelay-make-font
  COMMENT "Writing the library's 8 x 8 font"
  VERBATIM)
add_custom_target(giftrelay-font ALL DEPENDS ${GR_FONT_FILE})
add_dependencies(framebuffer giftrelay-font)
# For the program that adds the library: where the font is, after add_subdirectory.
set(GIFTRELAY_FONT ${GR_FONT_FILE} CACHE INTERNAL "The 8 x 8 font file the library's build makes")
