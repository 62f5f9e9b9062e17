# Lists the test suites of one GoogleTest program into the ctest file that runs
# each suite as one test. Called after the program is built:
#   cmake -D HOW=<target>_suites_how.cmake -P ListTestSuites.cmake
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
    set(cases_${suite} 0)
  elseif(line MATCHES "^  " AND DEFINED suite)
    math(EXPR cases_${suite} "${cases_${suite}} + 1")
  endif()
endforeach()

# ctest starts the suites with the most cases first, so that a long one does
# not run alone at the end of a parallel run.
set(content "")
foreach(suite IN LISTS suites)
  string(APPEND content
    "add_test([==[${name}:${suite}]==] [==[${program}]==] [==[--gtest_filter=${suite}.*]==] --gtest_also_run_disabled_tests)\n"
    "set_tests_properties([==[${name}:${suite}]==] PROPERTIES WORKING_DIRECTORY [==[${folder}]==] ENVIRONMENT [==[${environment}]==] COST ${cases_${suite}})\n")
endforeach()
file(WRITE "${listed}" "${content}")
