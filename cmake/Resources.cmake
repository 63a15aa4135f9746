# Copies the data files that the system reads at run time into the build's resource directory:
# data sets beside their loaders (src/data/*.json), the language tables and the files under res/
# but the settings.
file(GLOB_RECURSE MORVANE_DATA_FILES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/src/*.json
  ${CMAKE_SOURCE_DIR}/language/*
  ${CMAKE_SOURCE_DIR}/res/*)
# The settings are read where they are (lib/_APP.cpp), so that an edit needs no rebuild.
list(FILTER MORVANE_DATA_FILES EXCLUDE REGEX "^${CMAKE_SOURCE_DIR}/res/settings\\.json$")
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

# Generated art and sound for every file of the resource list (tools/art/resources.json) that res/
# does not hold; the contact sheet of all pictures goes beside the screenshots.
add_library(morvane_art_lib STATIC ${CMAKE_SOURCE_DIR}/tools/art/resource_list.cpp
            ${CMAKE_SOURCE_DIR}/tools/art/draw.cpp ${CMAKE_SOURCE_DIR}/tools/art/sound.cpp
            ${CMAKE_SOURCE_DIR}/tools/art/picture_table.cpp ${CMAKE_SOURCE_DIR}/tools/art/glyph.cpp
            ${CMAKE_SOURCE_DIR}/tools/art/compose.cpp ${CMAKE_SOURCE_DIR}/tools/art/landmark.cpp
            ${CMAKE_SOURCE_DIR}/tools/art/plain.cpp ${CMAKE_SOURCE_DIR}/tools/art/widget_art.cpp)
target_include_directories(morvane_art_lib PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(morvane_art_lib PUBLIC morvane_lib)
add_executable(morvane_art ${CMAKE_SOURCE_DIR}/tools/art/main.cpp)
target_link_libraries(morvane_art PRIVATE morvane_art_lib)
set(MORVANE_ART_STAMP ${MORVANE_RES_DIR}/.art)
add_custom_command(OUTPUT ${MORVANE_ART_STAMP}
  COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
          $<TARGET_FILE:morvane_art> build ${CMAKE_SOURCE_DIR}/tools/art/resources.json
          ${CMAKE_SOURCE_DIR}/res ${MORVANE_RES_DIR} ${CMAKE_BINARY_DIR}/screens/art-contact-sheet.png
  COMMAND ${CMAKE_COMMAND} -E touch ${MORVANE_ART_STAMP}
  DEPENDS morvane_art ${CMAKE_SOURCE_DIR}/tools/art/resources.json ${CMAKE_SOURCE_DIR}/tools/art/pictures.json
  VERBATIM)
list(APPEND MORVANE_RES_STAMPS ${MORVANE_ART_STAMP})

# Bitmap fonts (page images and glyph tables) drawn from the installed CJK fonts.
add_executable(morvane_bmfont ${CMAKE_SOURCE_DIR}/tools/bmfont/main.cpp)
target_link_libraries(morvane_bmfont PRIVATE morvane_engine)
set(MORVANE_BMFONT_STAMP ${MORVANE_RES_DIR}/fonts/bitmap/.generated)
add_custom_command(OUTPUT ${MORVANE_BMFONT_STAMP}
  COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 $<TARGET_FILE:morvane_bmfont> ${MORVANE_RES_DIR}
  COMMAND ${CMAKE_COMMAND} -E touch ${MORVANE_BMFONT_STAMP}
  DEPENDS morvane_bmfont VERBATIM)
list(APPEND MORVANE_RES_STAMPS ${MORVANE_BMFONT_STAMP})

add_custom_target(morvane_resources ALL DEPENDS ${MORVANE_RES_STAMPS})
