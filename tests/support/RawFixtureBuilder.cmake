# Camera-RAW files laid out for the carving and photo-repair tests and for the
# benchmarks, which are built without the tests.
if(NOT TARGET raw_fixture_builder)
  set(raw_builder_dir "${CMAKE_SOURCE_DIR}/tests/support")
  add_library(raw_fixture_builder STATIC
    "${raw_builder_dir}/RawFixtureBuilder.cpp" "${raw_builder_dir}/RawFixtureBuilder.h"
    "${raw_builder_dir}/TiffBuilder.cpp" "${raw_builder_dir}/TiffBuilder.h")
  target_include_directories(raw_fixture_builder PUBLIC "${CMAKE_SOURCE_DIR}")
  target_link_libraries(raw_fixture_builder PUBLIC Qt5::Core)
endif()
