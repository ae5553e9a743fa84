# vt_module(<name> [CORE files...] [CORE_DEPENDS targets...] [DEPENDS targets...] [EXCLUDE files...])
#
# One src/ folder makes up to two static libraries:
#   vt_<name>_core  the files listed after CORE: logic without pixels. It links
#                   only what CORE_DEPENDS names (other core libraries, QtCore,
#                   QtSql, QtGui, libcurl), never Qt Widgets.
#   vt_<name>       every other file of the folder (its windows), over the core.
# Files are picked up from the folder, so adding a window needs no edit here;
# a new core file is added to the CORE list. A folder with only core files
# (schema, db) makes vt_<name> alone, which is then core itself.
function(vt_module name)
  cmake_parse_arguments(ARG "CORE_ONLY" "" "DEPENDS;CORE_DEPENDS;CORE;EXCLUDE" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/*.h
    ${CMAKE_CURRENT_SOURCE_DIR}/*.ui
    ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  foreach(ex IN LISTS ARG_EXCLUDE)
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${ex})
  endforeach()
  set(core_sources "")
  foreach(file IN LISTS ARG_CORE)
    set(path ${CMAKE_CURRENT_SOURCE_DIR}/${file})
    if(NOT EXISTS ${path})
      message(FATAL_ERROR "vt_module(${name}): core file ${file} does not exist")
    endif()
    list(APPEND core_sources ${path})
    list(REMOVE_ITEM sources ${path})
  endforeach()

  if(core_sources)
    add_library(vt_${name}_core STATIC ${core_sources})
    target_include_directories(vt_${name}_core PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(vt_${name}_core PUBLIC vt_strict ${ARG_CORE_DEPENDS})
    _vt_restamp_automoc(vt_${name}_core "${core_sources}")
    set_property(GLOBAL APPEND PROPERTY VT_CORE_TARGETS vt_${name}_core)
    _vt_layer_entry(vt_${name}_core ${name} core "${ARG_CORE_DEPENDS}" "${core_sources}")
  endif()

  if(sources)
    add_library(vt_${name} STATIC ${sources})
    target_include_directories(vt_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    if(core_sources)
      target_link_libraries(vt_${name} PUBLIC vt_${name}_core)
    endif()
    target_link_libraries(vt_${name} PUBLIC vt_strict ${ARG_DEPENDS})
    _vt_restamp_automoc(vt_${name} "${sources}")
    if(ARG_CORE_ONLY)
      _vt_layer_entry(vt_${name} ${name} core "${ARG_DEPENDS}" "${sources}")
      set_property(GLOBAL APPEND PROPERTY VT_CORE_TARGETS vt_${name})
    elseif(core_sources)
      _vt_layer_entry(vt_${name} ${name} ui "vt_${name}_core;${ARG_DEPENDS}" "${sources}")
    else()
      _vt_layer_entry(vt_${name} ${name} ui "${ARG_DEPENDS}" "${sources}")
    endif()
  endif()
endfunction()

# A header-only core library (no sources to compile).
function(vt_header_module name)
  cmake_parse_arguments(ARG "" "" "CORE_DEPENDS" ${ARGN})
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(vt_${name}_core INTERFACE)
  target_include_directories(vt_${name}_core INTERFACE ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(vt_${name}_core INTERFACE vt_strict ${ARG_CORE_DEPENDS})
  set_property(GLOBAL APPEND PROPERTY VT_CORE_TARGETS vt_${name}_core)
  _vt_layer_entry(vt_${name}_core ${name} core "${ARG_CORE_DEPENDS}" "${headers}")
endfunction()

# Automoc does not notice a header added to a globbed folder: when the list
# changes, drop its stamp so that it runs again.
function(_vt_restamp_automoc target files)
  set(listing_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_sources.txt)
  set(previous "")
  if(EXISTS ${listing_file})
    file(READ ${listing_file} previous)
  endif()
  if(NOT previous STREQUAL "${files}")
    file(WRITE ${listing_file} "${files}")
    file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
  endif()
endfunction()

# One line of the layer map: target|folder|layer|dependencies|files, the lists
# joined by ','.
function(_vt_layer_entry target folder layer deps files)
  string(REPLACE ";" "," deps "${deps}")
  string(REPLACE ";" "," files "${files}")
  set_property(GLOBAL APPEND PROPERTY VT_LAYER_MAP "${target}|${folder}|${layer}|${deps}|${files}")
endfunction()

# Writes the map of libraries, their layer, dependencies and files for the
# layering check (tests/layers/check_layers.py).
function(vt_write_layer_map path)
  get_property(map GLOBAL PROPERTY VT_LAYER_MAP)
  string(REPLACE ";" "\n" lines "${map}")
  file(GENERATE OUTPUT ${path} CONTENT "${lines}\n")
endfunction()
