# Precompiled headers: the Qt and test-framework headers take most of the time
# of a compile unit (a source of a few hundred lines reading three widget
# headers compiles in seconds). cmake/SuitePrecompiled.h is precompiled once
# for each set of compile options the build uses (the suite's code, the fuzzed
# code with its coverage instrumentation, the test programs' unoptimised code)
# and every target with those options reads it: clang takes a precompiled
# header only where the optimisation level and instrumentation match, and
# building one per target cost more than it saved on the many targets of one
# or two compile units (most test programs, every fuzz target).
option(SUITE_PRECOMPILED_HEADERS "Read the common headers from one precompiled header per set of compile options" ON)

# Gives every target of the build the precompiled header of its compile
# options; call it after the last add_subdirectory and the unity exclusions.
function(suite_precompiled_headers)
  if(NOT SUITE_PRECOMPILED_HEADERS)
    return()
  endif()
  set(targets)
  set(pending "${CMAKE_SOURCE_DIR}")
  while(pending)
    list(POP_FRONT pending folder)
    get_property(children DIRECTORY "${folder}" PROPERTY SUBDIRECTORIES)
    list(APPEND pending ${children})
    get_property(found DIRECTORY "${folder}" PROPERTY BUILDSYSTEM_TARGETS)
    list(APPEND targets ${found})
  endwhile()
  # A holder target compiles nothing of its own but the header.
  file(WRITE "${CMAKE_BINARY_DIR}/suite_precompiled.cpp" "")
  set(kinds)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|EXECUTABLE|SHARED_LIBRARY|MODULE_LIBRARY)$")
      continue()
    endif()
    # The test-side code (test programs and their harnesses) also reads the
    # test framework; what tells it apart is the fixture folder it is given.
    get_target_property(options ${target} COMPILE_OPTIONS)
    get_target_property(definitions ${target} COMPILE_DEFINITIONS)
    # An option given twice (a library several fuzz targets instrument)
    # reaches the compiler once.
    list(REMOVE_DUPLICATES options)
    set(test_side OFF)
    if(definitions MATCHES "SUITE_FIXTURE_DIR=")
      set(test_side ON)
    endif()
    string(MD5 kind "${options}|${test_side}")
    string(SUBSTRING "${kind}" 0 10 kind)
    set(holder suite_precompiled_${kind})
    if(NOT kind IN_LIST kinds)
      list(APPEND kinds ${kind})
      add_library(${holder} OBJECT "${CMAKE_BINARY_DIR}/suite_precompiled.cpp")
      set_property(TARGET ${holder} PROPERTY COMPILE_OPTIONS "${options}")
      set_property(TARGET ${holder} PROPERTY UNITY_BUILD OFF)
      target_link_libraries(${holder} PRIVATE Qt5::Widgets)
      if(test_side)
        target_link_libraries(${holder} PRIVATE Qt5::Test GTest::gtest)
        suite_test_definitions(${holder})
      endif()
      target_precompile_headers(${holder} PRIVATE
        "$<$<COMPILE_LANGUAGE:CXX>:${CMAKE_SOURCE_DIR}/cmake/SuitePrecompiled.h>")
    endif()
    set_property(TARGET ${target} PROPERTY PRECOMPILE_HEADERS_REUSE_FROM ${holder})
  endforeach()
endfunction()
