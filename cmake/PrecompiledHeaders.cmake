# Precompiled headers: the Qt and test-framework headers take most of the time
# of a compile unit (a source of a few hundred lines reading three widget
# headers compiles in seconds). cmake/SuitePrecompiled.h is precompiled once
# for each set of compile options the build uses (the suite's code, the fuzzed
# code with its coverage instrumentation, the test programs' unoptimised code)
# and every target with those options reads it: clang takes a precompiled
# header only where the optimisation level and instrumentation match, and
# building one per target cost more than it saved on the many targets of one
# or two compile units (most test programs, every fuzz target). g++ takes a
# precompiled header only where every macro matches, so there each target of
# several compile units makes its own.
option(SUITE_PRECOMPILED_HEADERS "Read the common headers from one precompiled header per set of compile options" ON)

set(SUITE_PRECOMPILED_MIN_UNITS 3)

# Compile units of a target as the build will make them.
function(suite_compile_units target folder out)
  get_target_property(unity ${target} UNITY_BUILD)
  get_target_property(batch ${target} UNITY_BUILD_BATCH_SIZE)
  get_target_property(automoc ${target} AUTOMOC)
  get_target_property(sources ${target} SOURCES)
  set(alone 0)
  set(batched 0)
  foreach(source ${sources})
    if(NOT source MATCHES "\\.(cpp|cc|cxx)$")
      continue()
    endif()
    get_source_file_property(skip "${source}" DIRECTORY "${folder}" SKIP_UNITY_BUILD_INCLUSION)
    if(NOT unity OR skip)
      math(EXPR alone "${alone} + 1")
    else()
      math(EXPR batched "${batched} + 1")
    endif()
  endforeach()
  if(NOT batch)
    set(batch 8)
  endif()
  math(EXPR units "${alone} + (${batched} + ${batch} - 1) / ${batch}")
  if(automoc)
    math(EXPR units "${units} + 1")
  endif()
  set(${out} ${units} PARENT_SCOPE)
endfunction()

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
  set(kinds)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|EXECUTABLE|SHARED_LIBRARY|MODULE_LIBRARY)$")
      continue()
    endif()
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
      get_target_property(folder ${target} SOURCE_DIR)
      suite_compile_units(${target} "${folder}" units)
      if(units GREATER_EQUAL SUITE_PRECOMPILED_MIN_UNITS)
        target_precompile_headers(${target} PRIVATE
          "$<$<COMPILE_LANGUAGE:CXX>:${CMAKE_SOURCE_DIR}/cmake/SuitePrecompiled.h>")
      endif()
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
      # A holder target compiles nothing of its own but the header.
      file(WRITE "${CMAKE_BINARY_DIR}/suite_precompiled.cpp" "")
      add_library(${holder} OBJECT "${CMAKE_BINARY_DIR}/suite_precompiled.cpp")
      set_property(TARGET ${holder} PROPERTY COMPILE_OPTIONS "${options}")
      set_target_properties(${holder} PROPERTIES UNITY_BUILD OFF AUTOMOC OFF AUTORCC OFF)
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
