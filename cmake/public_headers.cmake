# The library's public headers as another project includes them: all under one folder of the
# library's own, giftrelay-fb/, with `#include <giftrelay-fb/fb.h>` the one include line, so
# that no header of ours takes the name of a user's own platform/options.h or input/... . Each
# is the header of this tree with its includes of the others pointed into that folder; one that
# includes a header not in the list stops the configuration, so nothing internal (fb_internal.h,
# the PC model, the DOS file layer) is reached from the boundary. The same folder serves a build
# with add_subdirectory and is what cmake --install and the dev package put under include/.
set(GR_PUBLIC_HEADERS fb/fb.h fb/frame.h fb/machine.h fb/memory.h fb/program.h fb/version.h
    fb/input/keyboard.h fb/input/mouse.h platform/dos/frame_size.h platform/command_line/options.h)
set(GR_PUBLIC_INCLUDE_DIR ${PROJECT_BINARY_DIR}/public-include)

function(gr_public_name header out)  # where a public header lies under the include folder
  if(header STREQUAL "fb/fb.h")
    set(${out} giftrelay-fb/fb.h PARENT_SCOPE)
  elseif(header MATCHES "^platform/")
    # The platform's headers lie in platform/ as they were first installed, whichever room of
    # the tree holds them.
    get_filename_component(name ${header} NAME)
    set(${out} giftrelay-fb/platform/${name} PARENT_SCOPE)
  else()
    set(${out} giftrelay-fb/${header} PARENT_SCOPE)
  endif()
endfunction()

foreach(header ${GR_PUBLIC_HEADERS})
  if(header STREQUAL "fb/version.h")
    set(source ${PROJECT_BINARY_DIR}/include/${header})  # made from fb/version.h.in
  else()
    set(source ${PROJECT_SOURCE_DIR}/${header})
    set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
  endif()
  file(READ ${source} text)
  string(REGEX MATCHALL "#include \"[^\"]+\"" includes "${text}")
  foreach(line ${includes})
    string(REGEX REPLACE "#include \"([^\"]+)\"" "\\1" included "${line}")
    if(NOT included IN_LIST GR_PUBLIC_HEADERS)
      message(FATAL_ERROR "${header} includes ${included}, which is not one of the library's public headers")
    endif()
    gr_public_name(${included} name)
    string(REPLACE "${line}" "#include <${name}>" text "${text}")
  endforeach()
  gr_public_name(${header} name)
  set(out ${GR_PUBLIC_INCLUDE_DIR}/${name})
  # Written only when it changes, so that a new configuration rebuilds nothing that includes it.
  set(before "")
  if(EXISTS ${out})
    file(READ ${out} before)
  endif()
  if(NOT before STREQUAL text)
    file(WRITE ${out} "${text}")
  endif()
endforeach()
# A header that has left the list leaves the folder too.
file(GLOB_RECURSE gr_public_files LIST_DIRECTORIES false RELATIVE ${GR_PUBLIC_INCLUDE_DIR} ${GR_PUBLIC_INCLUDE_DIR}/*)
foreach(file ${gr_public_files})
  set(listed FALSE)
  foreach(header ${GR_PUBLIC_HEADERS})
    gr_public_name(${header} name)
    if(file STREQUAL name)
      set(listed TRUE)
    endif()
  endforeach()
  if(NOT listed)
    file(REMOVE ${GR_PUBLIC_INCLUDE_DIR}/${file})
  endif()
endforeach()
