# The start marker: the 24-character text that a launcher passes as the first
# argument. It is a launch hint, not a secret. This is the only place that holds
# it: the programs read it from the generated header and the bundle launchers
# are generated from it.
set(SUITE_START_MARKER "Zdrz-Vuvazove-Start-7Q4K")
string(LENGTH "${SUITE_START_MARKER}" _marker_length)
if(NOT _marker_length EQUAL 24)
  message(FATAL_ERROR "The start marker must be 24 characters long")
endif()
configure_file("${CMAKE_SOURCE_DIR}/cmake/StartMarker.h.in"
               "${SUITE_GENERATED_DIR}/StartMarker.h" @ONLY)
