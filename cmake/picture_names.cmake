# The game's twelve pictures by name, read from game/art_contract.h, where the game and artgen
# take them from: every "NAME.pcx" written there. The build draws, installs and packs for the
# page exactly these, so that a picture named in one place is one everywhere.
set(gr_art_contract ${PROJECT_SOURCE_DIR}/game/art_contract.h)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${gr_art_contract})
file(READ ${gr_art_contract} gr_art_contract_text)
string(REGEX MATCHALL "\"[a-z0-9_]+\\.pcx\"" gr_quoted_pictures "${gr_art_contract_text}")
set(GR_PICTURE_NAMES)
foreach(quoted ${gr_quoted_pictures})
  string(REGEX REPLACE "\"([a-z0-9_]+)\\.pcx\"" "\\1" name "${quoted}")
  list(APPEND GR_PICTURE_NAMES ${name})
endforeach()
list(LENGTH GR_PICTURE_NAMES gr_picture_count)
if(NOT gr_picture_count EQUAL 12)
  message(FATAL_ERROR "game/art_contract.h names ${gr_picture_count} pictures (${GR_PICTURE_NAMES}), not the game's twelve")
endif()
