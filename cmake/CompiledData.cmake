# Bakes the shipped scoring/content tables into the program at configure time; every input
# (and the folders that may gain one) is a configure dependency, so editing a table or adding
# a shipped file regenerates the source.
include("${CMAKE_CURRENT_LIST_DIR}/GenerateCompiledData.cmake")

set(QUELVAR_MOD_BUILD_NAME "QuelvarManager" CACHE STRING "Build name of the shipped overlay script")
set(QUELVAR_GENERATED_DIR "${CMAKE_BINARY_DIR}/generated")
file(MAKE_DIRECTORY "${QUELVAR_GENERATED_DIR}")
quelvar_generate_compiled_data("${CMAKE_SOURCE_DIR}/assets" "${QUELVAR_OVERLAY_DIR}"
  "${QUELVAR_GENERATED_DIR}/compiled_data.cpp" "${QUELVAR_MOD_BUILD_NAME}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  "${CMAKE_SOURCE_DIR}/assets" ${QUELVAR_COMPILED_DATA_INPUTS})
if(EXISTS "${QUELVAR_OVERLAY_DIR}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${QUELVAR_OVERLAY_DIR}")
endif()
set(QUELVAR_GENERATED_SOURCES "${QUELVAR_GENERATED_DIR}/compiled_data.cpp")
