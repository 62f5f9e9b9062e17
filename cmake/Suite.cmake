# Helpers shared by every folder of the suite.

set(SUITE_BUNDLE_DIR "${CMAKE_BINARY_DIR}/bundle")
set(SUITE_GENERATED_DIR "${CMAKE_BINARY_DIR}/generated")

# suite_library(<target> [FOLDERS <subfolders...>] [DEPENDS <targets...>])
# One library per source folder: every .cpp of the calling folder goes in,
# and every .cpp of the FOLDERS named below it. A folder with headers only
# becomes an INTERFACE library.
function(suite_library target)
  cmake_parse_arguments(ARG "" "" "FOLDERS;DEPENDS" ${ARGN})
  set(sources)
  set(headers)
  set(qrcs)
  foreach(folder "." ${ARG_FOLDERS})
    set(path "${CMAKE_CURRENT_SOURCE_DIR}/${folder}")
    file(GLOB folder_sources CONFIGURE_DEPENDS "${path}/*.cpp")
    file(GLOB folder_headers CONFIGURE_DEPENDS "${path}/*.h")
    file(GLOB folder_qrcs CONFIGURE_DEPENDS "${path}/*.qrc")
    list(APPEND sources ${folder_sources})
    list(APPEND headers ${folder_headers})
    list(APPEND qrcs ${folder_qrcs})
  endforeach()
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

# The paths a test program finds its bundle, sources and fixtures by.
function(suite_test_definitions target)
  target_compile_definitions(${target} PRIVATE
    SUITE_BUNDLE_DIR="${SUITE_BUNDLE_DIR}"
    SUITE_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    SUITE_FIXTURE_DIR="${CMAKE_BINARY_DIR}/fixtures")
endfunction()

# suite_test_helpers(<target> SOURCES <files...> LIBS <targets...>)
# Harnesses and fixtures that several test programs share, compiled once: a
# suite_test that lists one of these sources links this library instead.
function(suite_test_helpers target)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${target} STATIC ${ARG_SOURCES})
  target_link_libraries(${target} PUBLIC ${ARG_LIBS} Qt5::Test GTest::gtest GTest::gmock test_support)
  suite_test_definitions(${target})
  foreach(source ${ARG_SOURCES})
    get_filename_component(path "${source}" ABSOLUTE)
    set_property(GLOBAL PROPERTY "SUITE_TEST_HELPER:${path}" ${target})
  endforeach()
endfunction()

# The sanitizer build optimises the suite's code a little (-O1) so that the
# engines run at a bearable pace under ASan; a test program's own code only
# drives them, and optimising its expanded test and Qt templates doubled the
# time the build spends on it.
function(suite_test_optimisation target)
  if(SUITE_SANITIZE AND CMAKE_BUILD_TYPE STREQUAL "Debug")
    target_compile_options(${target} PRIVATE -O0)
  endif()
endfunction()

# suite_test(<target> SOURCES <files...> LIBS <targets...> [CASE_BY_CASE <suites...>])
# One GoogleTest executable per test folder, run headless by ctest.
function(suite_test target)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;CASE_BY_CASE" ${ARGN})
  set(sources)
  set(helpers)
  foreach(source ${ARG_SOURCES})
    get_filename_component(path "${source}" ABSOLUTE)
    get_property(helper GLOBAL PROPERTY "SUITE_TEST_HELPER:${path}")
    if(helper)
      list(APPEND helpers ${helper})
    else()
      list(APPEND sources ${source})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES helpers)
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE ${helpers} ${ARG_LIBS} GTest::gtest GTest::gmock test_support)
  suite_test_definitions(${target})
  suite_test_optimisation(${target})
  if(TARGET tsan_qt_sync)
    target_link_libraries(${target} PRIVATE tsan_qt_sync)
  endif()
  suite_run_by_suite(${target} CASE_BY_CASE ${ARG_CASE_BY_CASE} ENVIRONMENT
    "QT_QPA_PLATFORM=offscreen" "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1" "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
endfunction()

# suite_test_under_x(<name> <target> [FILTER <gtest filter>])
# Runs a test program again under an X server of its own with the xcb
# platform, where Qt's X connection reports the requests the server refuses.
# Left out where xvfb-run is missing.
function(suite_test_under_x name target)
  cmake_parse_arguments(ARG "" "FILTER" "" ${ARGN})
  find_program(XVFB_RUN xvfb-run)
  if(NOT XVFB_RUN)
    return()
  endif()
  set(filter)
  if(ARG_FILTER)
    set(filter --gtest_filter=${ARG_FILTER})
  endif()
  add_test(NAME ${name} COMMAND ${XVFB_RUN} -a -s "-screen 0 1280x800x24" $<TARGET_FILE:${target}> ${filter})
  # An X server and a program's start each (the end-to-end window takes tens
  # of seconds): not among the last to start, where it would run alone.
  set_tests_properties(${name} PROPERTIES COST 10 ENVIRONMENT
    "QT_QPA_PLATFORM=xcb;ASAN_OPTIONS=detect_leaks=0:abort_on_error=1;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
endfunction()
