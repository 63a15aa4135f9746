# Copies the data files that the system reads at run time into the build's resource directory:
# data sets beside their loaders (src/data/*.json), the language tables and the files under res/.
file(GLOB_RECURSE MORVANE_DATA_FILES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/src/*.json
  ${CMAKE_SOURCE_DIR}/language/*
  ${CMAKE_SOURCE_DIR}/res/*)
set(MORVANE_RES_STAMPS)
foreach(f ${MORVANE_DATA_FILES})
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${f})
  if(rel MATCHES "^res/")
    string(REGEX REPLACE "^res/" "" rel ${rel})
  endif()
  set(out ${MORVANE_RES_DIR}/${rel})
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${f} ${out}
    DEPENDS ${f} VERBATIM)
  list(APPEND MORVANE_RES_STAMPS ${out})
endforeach()
add_custom_target(morvane_resources ALL DEPENDS ${MORVANE_RES_STAMPS})
