# Unity builds: the sources of a target are compiled sixteen at a time, so the
# Qt headers are read once per batch instead of once per file (four times
# faster to build). Files whose file-local names clash with a neighbour's are
# listed in cmake/UnityExclusions.txt and compiled on their own, as are the
# targets listed there as "target NAME".
option(SUITE_UNITY_BUILD "Compile the sources of each target in batches" ON)
set(CMAKE_UNITY_BUILD ${SUITE_UNITY_BUILD})
set(CMAKE_UNITY_BUILD_BATCH_SIZE 16)

# Marks the listed files in every folder of the build; call it after the
# last add_subdirectory.
function(suite_unity_exclusions)
  if(NOT SUITE_UNITY_BUILD)
    return()
  endif()
  set(list "${CMAKE_SOURCE_DIR}/cmake/UnityExclusions.txt")
  set_property(DIRECTORY "${CMAKE_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${list}")
  file(STRINGS "${list}" lines REGEX "^[^#]")
  set(files)
  foreach(line ${lines})
    if(line MATCHES "^target (.+)$")
      # A configuration without the tests has no test targets.
      if(TARGET ${CMAKE_MATCH_1})
        set_target_properties(${CMAKE_MATCH_1} PROPERTIES UNITY_BUILD OFF)
      endif()
    else()
      list(APPEND files "${CMAKE_SOURCE_DIR}/${line}")
    endif()
  endforeach()
  set(folders "${CMAKE_SOURCE_DIR}")
  set(pending "${CMAKE_SOURCE_DIR}")
  while(pending)
    list(POP_FRONT pending folder)
    get_property(children DIRECTORY "${folder}" PROPERTY SUBDIRECTORIES)
    list(APPEND folders ${children})
    list(APPEND pending ${children})
  endwhile()
  set_source_files_properties(${files} DIRECTORY ${folders} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()
