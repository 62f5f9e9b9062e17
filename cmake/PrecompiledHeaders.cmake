# Precompiled headers: the Qt and test-framework headers take most of the time
# of a compile unit (a source of a few hundred lines reading three widget
# headers compiles in seconds). A target with several compile units (unity
# batches, sources compiled on their own, its moc unit) reads them once from
# cmake/SuitePrecompiled.h; a target with fewer would spend more building the
# header than it saves.
option(SUITE_PRECOMPILED_HEADERS "Read the common headers from one precompiled header per target" ON)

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

# Gives every target of the build with enough compile units the precompiled
# header; call it after the last add_subdirectory and the unity exclusions.
function(suite_precompiled_headers)
  if(NOT SUITE_PRECOMPILED_HEADERS)
    return()
  endif()
  set(pending "${CMAKE_SOURCE_DIR}")
  while(pending)
    list(POP_FRONT pending folder)
    get_property(children DIRECTORY "${folder}" PROPERTY SUBDIRECTORIES)
    list(APPEND pending ${children})
    get_property(targets DIRECTORY "${folder}" PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
      get_target_property(type ${target} TYPE)
      if(NOT type MATCHES "^(STATIC_LIBRARY|EXECUTABLE|SHARED_LIBRARY|MODULE_LIBRARY)$")
        continue()
      endif()
      suite_compile_units(${target} "${folder}" units)
      if(units GREATER_EQUAL SUITE_PRECOMPILED_MIN_UNITS)
        set_property(TARGET ${target} APPEND PROPERTY PRECOMPILE_HEADERS
          "$<$<COMPILE_LANGUAGE:CXX>:${CMAKE_SOURCE_DIR}/cmake/SuitePrecompiled.h>")
      endif()
    endforeach()
  endwhile()
endfunction()
