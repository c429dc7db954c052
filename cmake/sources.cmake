# The source lists of src/sources.mk as CMake lists of paths under src/ (KIVO_LOGIC_DIRS,
# KIVO_HOST_ENTRY, ...), and KIVO_HOST_LOGIC: every logic file the host builds take, the
# entries left out. Included by CMakeLists.txt and fuzz/CMakeLists.txt.
get_filename_component(KIVO_SRC_DIR ${CMAKE_CURRENT_LIST_DIR}/../src ABSOLUTE)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${KIVO_SRC_DIR}/sources.mk)
file(STRINGS ${KIVO_SRC_DIR}/sources.mk kivo_source_lines REGEX "^KIVO_[A-Z_]+ :=")
foreach(line IN LISTS kivo_source_lines)
  string(REGEX MATCH "^(KIVO_[A-Z_]+) := (.*)$" matched "${line}")
  separate_arguments(words UNIX_COMMAND "${CMAKE_MATCH_2}")
  set(${CMAKE_MATCH_1})
  foreach(word IN LISTS words)
    list(APPEND ${CMAKE_MATCH_1} ${KIVO_SRC_DIR}/${word})
  endforeach()
endforeach()

set(KIVO_HOST_LOGIC)
foreach(dir IN LISTS KIVO_LOGIC_DIRS)
  file(GLOB found CONFIGURE_DEPENDS ${dir}/*.cpp)
  list(APPEND KIVO_HOST_LOGIC ${found})
endforeach()
list(REMOVE_ITEM KIVO_HOST_LOGIC ${KIVO_HOST_ENTRY} ${KIVO_DOS_ENTRY} ${KIVO_DOS_ONLY})
