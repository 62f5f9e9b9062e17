# Helpers shared by every folder of the suite.

set(SUITE_BUNDLE_DIR "${CMAKE_BINARY_DIR}/bundle")
set(SUITE_GENERATED_DIR "${CMAKE_BINARY_DIR}/generated")

# suite_library(<target> [DEPENDS <targets...>])
# One library per source folder: every .cpp of the calling folder goes in.
# A folder with headers only becomes an INTERFACE library.
function(suite_library target)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  file(GLOB headers CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  file(GLOB qrcs CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.qrc")
  if(sources)
    add_library(${target} STATIC ${sources} ${headers} ${qrcs})
    target_include_directories(${target} PUBLIC "${CMAKE_SOURCE_DIR}" "${SUITE_GENERATED_DIR}")
    target_link_libraries(${target} PUBLIC ${ARG_DEPENDS})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE "${CMAKE_SOURCE_DIR}" "${SUITE_GENERATED_DIR}")
    target_link_libraries(${target} INTERFACE ${ARG_DEPENDS})
  endif()
endfunction()

# suite_test(<target> SOURCES <files...> LIBS <targets...>)
# One GoogleTest executable per test folder, run headless by ctest.
function(suite_test target)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock test_support)
  target_compile_definitions(${target} PRIVATE
    SUITE_BUNDLE_DIR="${SUITE_BUNDLE_DIR}"
    SUITE_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    SUITE_FIXTURE_DIR="${CMAKE_BINARY_DIR}/fixtures")
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT
      "QT_QPA_PLATFORM=offscreen;ASAN_OPTIONS=detect_leaks=0:abort_on_error=1;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
endfunction()
