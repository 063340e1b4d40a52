# giftrelay_add_web_page: a static folder that runs a program built on the library in a page.
#
#   giftrelay_add_web_page(TARGET
#     [DATA files or folders...]  preloaded into /data, the folder the program starts in
#     [ARGS arguments...]         the program's arguments after the host options
#     [TITLE "..."]               the page's title (default: the target's name)
#     [TOUCH_KEYS CODE[=LABEL]...] buttons for a touch screen, by key position (KeyU, Escape,
#                                 Space...); with them, the halves of the picture are the arrows
#     [FOLDER dir]                the folder (default: TARGET-web in the current binary folder)
#     [PAGE file.html])           a page of one's own instead of the plain one
#
# The folder holds the page (index.html, or the PAGE's own name), the page's script and style
# (page.js and page.css of site/), the program's .js and .wasm, data.js with data.data, and
# files.json, the list of the folder's files. Pages in one folder share that data package, so they name the same DATA. The page
# takes the game page's test mode: ?keys=...&start-time=...&screenshots=...&max-retraces=...
# run the headless machine and end with window.giftRelay.
#
# The program's main is renamed (main=GrProgramMain on its sources) and called by the page's
# entry, which hands its status to exit(): a main that waits returns to the browser at its
# first wait, and the status it returned later would be lost.
function(gr_web_html_escape out text)
  string(REPLACE "&" "&amp;" text "${text}")
  string(REPLACE "<" "&lt;" text "${text}")
  string(REPLACE ">" "&gt;" text "${text}")
  string(REPLACE "\"" "&quot;" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The touch buttons' markup: each CODE[=LABEL] a button giving that key position and the
# character it types on a US keyboard (KeyU types u, Digit1 types 1, Space a space).
function(gr_web_touch_buttons out)
  if(NOT ARGN)
    set(${out} "" PARENT_SCOPE)
    return()
  endif()
  set(html "  <div class=\"pad\" id=\"pad-right\">\n")
  foreach(item ${ARGN})
    if(NOT item MATCHES "^([A-Za-z0-9]+)(=(.+))?$")
      message(FATAL_ERROR "giftrelay_add_web_page: touch key '${item}' is not CODE or CODE=LABEL")
    endif()
    set(code ${CMAKE_MATCH_1})
    set(label "${CMAKE_MATCH_3}")
    if(code MATCHES "^Key([A-Z])$")
      string(TOLOWER ${CMAKE_MATCH_1} key)
    elseif(code MATCHES "^Digit([0-9])$")
      set(key ${CMAKE_MATCH_1})
    elseif(code STREQUAL "Space")
      set(key " ")
    else()
      set(key ${code})
    endif()
    if(label STREQUAL "")
      set(label ${code})
    endif()
    gr_web_html_escape(label "${label}")
    string(APPEND html "    <button type=\"button\" data-code=\"${code}\" data-key=\"${key}\">${label}</button>\n")
  endforeach()
  string(APPEND html "  </div>\n")
  set(${out} "${html}" PARENT_SCOPE)
endfunction()

function(giftrelay_add_web_page target)
  cmake_parse_arguments(PARSE_ARGV 1 page "" "TITLE;FOLDER;PAGE" "DATA;ARGS;TOUCH_KEYS")
  if(page_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "giftrelay_add_web_page: unexpected arguments: ${page_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT TARGET ${target})
    message(FATAL_ERROR "giftrelay_add_web_page: no target ${target}")
  endif()
  get_target_property(type ${target} TYPE)
  if(NOT type STREQUAL "EXECUTABLE")
    message(FATAL_ERROR "giftrelay_add_web_page: ${target} is not a program (add_executable)")
  endif()
  if(NOT page_FOLDER)
    set(page_FOLDER ${CMAKE_CURRENT_BINARY_DIR}/${target}-web)
  endif()
  get_filename_component(folder ${page_FOLDER} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_BINARY_DIR})
  if(NOT DEFINED page_TITLE)
    set(page_TITLE ${target})
  endif()
  # This file's folder: the function is called from other projects' folders too.
  set(gr_web_dir ${CMAKE_CURRENT_FUNCTION_LIST_DIR})
  get_target_property(program ${target} OUTPUT_NAME)
  if(NOT program)
    set(program ${target})
  endif()

  # The program: the page's entry around its main, the page's link options, beside its page.
  target_sources(${target} PRIVATE ${gr_web_dir}/entry/web_entry.cpp)
  target_compile_definitions(${target} PRIVATE main=GrProgramMain)
  # What the page asks of the program: started by the page's script with the arguments it
  # makes, the file system to preload into and keep the record in, and the status at the end.
  target_link_options(${target} PRIVATE
    -sEXIT_RUNTIME=1 -sMINIFY_HTML=0 -sENVIRONMENT=web -sFORCE_FILESYSTEM=1 -sINVOKE_RUN=0
    -sMALLOC=emmalloc
    "-sEXPORTED_RUNTIME_METHODS=['FS','callMain','addRunDependency','removeRunDependency','FS_createPath','FS_createDataFile','FS_createPreloadedFile']")
  # Debian's Emscripten runs its JavaScript tools on Debian's node modules (acorn), which node
  # finds only through NODE_PATH.
  if(EXISTS /usr/share/nodejs/acorn)
    set(node_path /usr/share/nodejs)
    if(DEFINED ENV{NODE_PATH})
      set(node_path "${node_path}:$ENV{NODE_PATH}")
    endif()
    set_target_properties(${target} PROPERTIES C_LINKER_LAUNCHER "${CMAKE_COMMAND};-E;env;NODE_PATH=${node_path}"
                                               CXX_LINKER_LAUNCHER "${CMAKE_COMMAND};-E;env;NODE_PATH=${node_path}")
  endif()
  # $<1:...> keeps a multi-configuration generator from adding a folder per configuration.
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY $<1:${folder}> SUFFIX .js
                        LINK_DEPENDS ${gr_web_dir}/web_library.js)

  # The page: one's own, or the plain one with this program's title, arguments and buttons.
  if(page_PAGE)
    get_filename_component(page_file ${page_PAGE} ABSOLUTE)
    get_filename_component(page_name ${page_PAGE} NAME)
  else()
    set(page_file ${gr_web_dir}/site/program.html)
    set(page_name index.html)
  endif()
  get_property(taken GLOBAL PROPERTY gr_web_pages:${folder})
  if("${page_name}" IN_LIST taken)
    message(FATAL_ERROR "giftrelay_add_web_page: ${folder} has a page ${page_name} already; give ${target} a PAGE of another name")
  endif()
  set_property(GLOBAL APPEND PROPERTY gr_web_pages:${folder} ${page_name})
  gr_web_html_escape(GR_PAGE_TITLE "${page_TITLE}")
  gr_web_html_escape(GR_PAGE_PROGRAM "${program}")
  # The page hands the arguments on split at spaces.
  foreach(arg ${page_ARGS})
    if(arg MATCHES "[ \t]")
      message(FATAL_ERROR "giftrelay_add_web_page: the page cannot pass an argument with a space ('${arg}')")
    endif()
  endforeach()
  list(JOIN page_ARGS " " args)
  gr_web_html_escape(GR_PAGE_ARGS "-C /data ${args}")
  string(STRIP "${GR_PAGE_ARGS}" GR_PAGE_ARGS)
  gr_web_touch_buttons(GR_PAGE_TOUCH ${page_TOUCH_KEYS})
  configure_file(${page_file} ${folder}/${page_name} @ONLY)

  # What every page in the folder shares, once: the page's script and style. The game's own
  # files (its replays, manifest, service worker) are its site's, not every program's.
  get_property(copied GLOBAL PROPERTY gr_web_files:${folder} SET)
  if(NOT copied)
    set_property(GLOBAL PROPERTY gr_web_files:${folder} TRUE)
    foreach(file page.js page.css)
      configure_file(${gr_web_dir}/site/${file} ${folder}/${file} COPYONLY)
    endforeach()
  endif()

  # The folder's list of its files, their sizes and its version (files.json), for the page's
  # loading bar and its service worker's cache: made anew at every build, once every program
  # and data package of the folder is built, so that the version follows every file's content
  # whatever the build remade. Written only when it changes. The files of pages other than
  # index.html are listed as "later": a service worker fetches them when they are opened.
  get_property(lister GLOBAL PROPERTY gr_web_lister:${folder})
  if(NOT lister)
    set(lister ${target}_web_files)
    set_property(GLOBAL PROPERTY gr_web_lister:${folder} ${lister})
    add_custom_target(${lister} ALL
      COMMAND ${CMAKE_COMMAND} -DSITE_DIR=${folder}
              "-DLATER=$<JOIN:$<TARGET_PROPERTY:${lister},GR_WEB_LATER>,|>" -P ${gr_web_dir}/site_files.cmake
      COMMENT "Listing the files of ${folder}"
      VERBATIM)
  endif()
  add_dependencies(${lister} ${target})
  if(NOT page_name STREQUAL "index.html")
    set_property(TARGET ${lister} APPEND PROPERTY GR_WEB_LATER ${page_name} ${program}.js ${program}.wasm)
  endif()
  # A build of the program alone lists the folder too.
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DSITE_DIR=${folder}
            "-DLATER=$<JOIN:$<TARGET_PROPERTY:${lister},GR_WEB_LATER>,|>" -P ${gr_web_dir}/site_files.cmake
    VERBATIM)

  # The data package, once a folder: the pages in it share it.
  set(data)
  set(data_names)
  foreach(item ${page_DATA})
    get_filename_component(item ${item} ABSOLUTE)
    get_filename_component(name ${item} NAME)
    if(name IN_LIST data_names)
      message(FATAL_ERROR "giftrelay_add_web_page: ${target} names two data files ${name}; in /data one would hide the other")
    endif()
    list(APPEND data_names ${name})
    list(APPEND data ${item})
  endforeach()
  get_property(packed GLOBAL PROPERTY gr_web_data:${folder} SET)
  if(packed)
    get_property(packed_data GLOBAL PROPERTY gr_web_data:${folder})
    get_property(packer GLOBAL PROPERTY gr_web_data_target:${folder})
    if(NOT "${packed_data}" STREQUAL "${data}")
      message(FATAL_ERROR "giftrelay_add_web_page: the pages in ${folder} share one data package; "
                          "${target} names other DATA than ${packer}'s page")
    endif()
    add_dependencies(${target} ${packer})
    return()
  endif()
  set(packer ${target}_web_data)
  set_property(GLOBAL PROPERTY gr_web_data:${folder} "${data}")
  set_property(GLOBAL PROPERTY gr_web_data_target:${folder} ${packer})
  if(NOT data)
    # Nothing to preload: the program still starts in /data.
    add_custom_command(
      OUTPUT ${folder}/data.js
      COMMAND ${CMAKE_COMMAND} -E copy ${gr_web_dir}/no_data.js ${folder}/data.js
      DEPENDS ${gr_web_dir}/no_data.js
      VERBATIM)
    add_custom_target(${packer} ALL DEPENDS ${folder}/data.js)
  else()
    set(stage ${CMAKE_CURRENT_BINARY_DIR}/${target}-web-data)
    set(copies)
    set(depends)
    foreach(item ${data})
      get_filename_component(name ${item} NAME)
      if(IS_DIRECTORY ${item})
        file(GLOB_RECURSE inside CONFIGURE_DEPENDS ${item}/*)
        list(APPEND depends ${inside})
        list(APPEND copies COMMAND ${CMAKE_COMMAND} -E copy_directory ${item} ${stage}/${name})
      else()
        list(APPEND depends ${item})
        list(APPEND copies COMMAND ${CMAKE_COMMAND} -E copy ${item} ${stage}/${name})
      endif()
    endforeach()
    add_custom_command(
      OUTPUT ${folder}/data.data ${folder}/data.js
      COMMAND ${CMAKE_COMMAND} -E rm -rf ${stage}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${stage} ${folder}
      ${copies}
      COMMAND python3 ${EMSCRIPTEN_ROOT_PATH}/tools/file_packager.py ${folder}/data.data
              --preload ${stage}@/data --js-output=${folder}/data.js
      DEPENDS ${depends}
      WORKING_DIRECTORY ${folder}
      COMMENT "Packing the data of ${target}'s page"
      VERBATIM)
    add_custom_target(${packer} ALL DEPENDS ${folder}/data.data ${folder}/data.js)
  endif()
  add_dependencies(${target} ${packer})
endfunction()
