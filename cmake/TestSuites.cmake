# ctest runs a GoogleTest program once per test suite (the cases of one fixture
# or of one parameter instantiation), not once per case: a test program takes
# most of a second of CPU to start under the sanitizers, which over a thousand
# cases made a quarter of the whole test run. The suites are listed from the
# program after each build; a test is named <program>:<suite>, and one case
# still runs alone with the program's --gtest_filter. The suites listed under
# CASE_BY_CASE drive the program's one-time start (the splash, the first
# window) and run each case in a process of its own, <program>:<suite>.<case>.

# suite_run_by_suite(<target> ENVIRONMENT <NAME=value...> [CASE_BY_CASE <suites...>])
function(suite_run_by_suite target)
  cmake_parse_arguments(ARG "" "" "ENVIRONMENT;CASE_BY_CASE" ${ARGN})
  set(base "${CMAKE_CURRENT_BINARY_DIR}/${target}")
  file(GENERATE OUTPUT "${base}_suites_how.cmake" CONTENT
"set(name [==[${target}]==])
set(program [==[$<TARGET_FILE:${target}>]==])
set(folder [==[${CMAKE_CURRENT_BINARY_DIR}]==])
set(environment [==[${ARG_ENVIRONMENT}]==])
set(case_by_case [==[${ARG_CASE_BY_CASE}]==])
set(listed [==[${base}_suites.cmake]==])
")
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND "${CMAKE_COMMAND}" -D "HOW=${base}_suites_how.cmake" -P "${CMAKE_SOURCE_DIR}/cmake/ListTestSuites.cmake"
    VERBATIM)
  # A program that was not built yet shows as one failing test.
  file(WRITE "${base}_suites_include.cmake"
"if(EXISTS [==[${base}_suites.cmake]==])
  include([==[${base}_suites.cmake]==])
else()
  add_test([==[${target}:not-built]==] [==[${target}:not-built]==])
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${base}_suites_include.cmake")
endfunction()
