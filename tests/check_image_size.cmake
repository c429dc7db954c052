# Checks the viewer image that documents carry: no symbol table or debug sections left in it,
# its size within BUDGET bytes, and its debug information kept in DEBUG_FILE.
# cmake -DIMAGE=... -DDEBUG_FILE=... -DBUDGET=... -P check_image_size.cmake
file(SIZE "${IMAGE}" size)
message(STATUS "${IMAGE}: ${size} bytes (budget ${BUDGET})")
if(size GREATER BUDGET)
  message(FATAL_ERROR "the viewer image is ${size} bytes, over its budget of ${BUDGET}: "
                      "every document carries it (see bench/README.md)")
endif()
# Section names are plain strings in the section name table; a stripped image has none of these.
file(STRINGS "${IMAGE}" names REGEX "^\\.(symtab|strtab|debug_[a-z]+)$")
if(names)
  message(FATAL_ERROR "the viewer image is not stripped: it has ${names}")
endif()
if(NOT EXISTS "${DEBUG_FILE}")
  message(FATAL_ERROR "no debug file ${DEBUG_FILE} beside the image")
endif()
file(STRINGS "${IMAGE}" link REGEX "^\\.gnu_debuglink$")
if(NOT link)
  message(FATAL_ERROR "the viewer image has no debug link to ${DEBUG_FILE}")
endif()
