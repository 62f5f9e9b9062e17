# Lists the test suites of one GoogleTest program into the ctest file that runs
# each suite as one test. Called after the program is built:
#   cmake -D HOW=<target>_suites_how.cmake -P ListTestSuites.cmake
cmake_minimum_required(VERSION 3.16)
include("${HOW}")

# The listing runs as the tests do (no display, the sanitizers' options).
foreach(pair IN LISTS environment)
  string(FIND "${pair}" "=" eq)
  string(SUBSTRING "${pair}" 0 ${eq} variable)
  math(EXPR from "${eq} + 1")
  string(SUBSTRING "${pair}" ${from} -1 value)
  set(ENV{${variable}} "${value}")
endforeach()

execute_process(COMMAND "${program}" --gtest_list_tests
  WORKING_DIRECTORY "${folder}"
  OUTPUT_VARIABLE listing
  RESULT_VARIABLE status
  TIMEOUT 300)
if(NOT status EQUAL 0)
  file(REMOVE "${listed}")
  message(FATAL_ERROR "${program} cannot list its tests: ${status}")
endif()

# A suite's line starts in the first column and ends its name with a dot; its
# cases follow, indented. The characters that would split or bracket a CMake
# list (in the parameters' descriptions) are put aside first.
string(REGEX REPLACE "[][;\\]" "_" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suites)
foreach(line IN LISTS lines)
  if(line MATCHES "^([A-Za-z0-9_/]+)\\.")
    set(suite "${CMAKE_MATCH_1}")
    list(APPEND suites "${suite}")
    set(cases_${suite})
  elseif(line MATCHES "^  ([A-Za-z0-9_/]+)" AND DEFINED suite)
    list(APPEND cases_${suite} "${CMAKE_MATCH_1}")
  endif()
endforeach()

# ctest starts the suites with the most cases first, so that a long one does
# not run alone at the end of a parallel run. A suite is run case by case
# because each of its cases takes as long as a whole suite of many (tens of
# seconds of the sound-clip repairs): its cases start among the first.
set(content "")
macro(add_listed_test test filter cost)
  string(APPEND content
    "add_test([==[${name}:${test}]==] [==[${program}]==] [==[--gtest_filter=${filter}]==] --gtest_also_run_disabled_tests)\n"
    "set_tests_properties([==[${name}:${test}]==] PROPERTIES WORKING_DIRECTORY [==[${folder}]==] ENVIRONMENT [==[${environment}]==] COST ${cost})\n")
endmacro()
foreach(suite IN LISTS suites)
  if(suite IN_LIST case_by_case)
    foreach(case IN LISTS cases_${suite})
      add_listed_test("${suite}.${case}" "${suite}.${case}" 20)
    endforeach()
  else()
    list(LENGTH cases_${suite} cases)
    add_listed_test("${suite}" "${suite}.*" ${cases})
  endif()
endforeach()
file(WRITE "${listed}" "${content}")
