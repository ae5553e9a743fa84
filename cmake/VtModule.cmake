# vt_module(<name> [DEPENDS targets...])
# One static library per src/ folder. Sources are picked up from the folder, so
# adding a window or a helper needs no edit here.
function(vt_module name)
  cmake_parse_arguments(ARG "" "" "DEPENDS;EXCLUDE" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/*.h
    ${CMAKE_CURRENT_SOURCE_DIR}/*.ui
    ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  foreach(ex IN LISTS ARG_EXCLUDE)
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${ex})
  endforeach()
  add_library(vt_${name} STATIC ${sources})
  # Automoc does not notice a header added to a globbed folder: when the list
  # changes, drop its stamp so that it runs again.
  set(listing_file ${CMAKE_CURRENT_BINARY_DIR}/vt_${name}_sources.txt)
  set(previous "")
  if(EXISTS ${listing_file})
    file(READ ${listing_file} previous)
  endif()
  if(NOT previous STREQUAL "${sources}")
    file(WRITE ${listing_file} "${sources}")
    file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/vt_${name}_autogen/timestamp)
  endif()
  target_include_directories(vt_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(vt_${name} PUBLIC vt_strict ${ARG_DEPENDS})
endfunction()
