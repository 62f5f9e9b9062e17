# The libFuzzer targets of tests/fuzz, built in the clang sanitizer build
# beside the tests. The libraries a target fuzzes are instrumented for
# coverage; everything else, the tests included, is not.

set(SUITE_FUZZ_DIR "${CMAKE_BINARY_DIR}/fuzz")
# Fixture sets the tests do not make already are made here.
set(SUITE_FUZZ_FIXTURES "${CMAKE_BINARY_DIR}/fuzz/fixtures")
set(SUITE_FUZZ_COVERAGE -fsanitize=fuzzer-no-link
    "-fsanitize-coverage-ignorelist=${CMAKE_SOURCE_DIR}/cmake/FuzzCoverageSkip.txt")
# Names of the targets, one a line, for scripts/fuzz; fuzz_all builds them
# with their seeds.
file(WRITE "${SUITE_FUZZ_DIR}/targets.txt" "")
add_custom_target(fuzz_all)

# suite_fuzz_fixtures(<set> <script> [TOOLS <executable targets...>] [REUSE <target>]
#                     [ARGS <further script arguments...>])
# Runs tests/fixtures/<script> once into the set's folder (with ARGS after
# it), then each tool with that folder; the target fuzz_fixtures_<set> stands
# for the result. With REUSE, the tests' own target makes the same set with
# the same script into fixtures/<set>, and the seeds are cut from there (from
# a copy of it, where TOOLS add to it).
function(suite_fuzz_fixtures set script)
  cmake_parse_arguments(ARG "" "REUSE" "TOOLS;ARGS" ${ARGN})
  set(reused)
  if(ARG_REUSE AND TARGET ${ARG_REUSE})
    set(reused "${CMAKE_BINARY_DIR}/fixtures/${set}")
    if(NOT ARG_TOOLS)
      set_property(GLOBAL PROPERTY SUITE_FUZZ_FIXTURES_${set} "${reused}")
      add_custom_target(fuzz_fixtures_${set})
      add_dependencies(fuzz_fixtures_${set} ${ARG_REUSE})
      return()
    endif()
  endif()
  set(dir "${SUITE_FUZZ_FIXTURES}/${set}")
  set_property(GLOBAL PROPERTY SUITE_FUZZ_FIXTURES_${set} "${dir}")
  set(tools)
  foreach(tool ${ARG_TOOLS})
    list(APPEND tools COMMAND ${tool} "${dir}")
  endforeach()
  # Tools add to a set the tests made: a copy of it takes them, so the
  # tests' own folder holds only what they expect.
  if(reused)
    set(make COMMAND ${CMAKE_COMMAND} -E copy_directory "${reused}" "${dir}")
    set(after ${ARG_REUSE})
  else()
    set(make COMMAND "${CMAKE_SOURCE_DIR}/tests/fixtures/${script}" "${dir}" ${ARG_ARGS})
    set(after)
  endif()
  add_custom_command(
    OUTPUT "${dir}/.made"
    ${make}
    ${tools}
    COMMAND ${CMAKE_COMMAND} -E touch "${dir}/.made"
    DEPENDS "${CMAKE_SOURCE_DIR}/tests/fixtures/${script}" ${ARG_TOOLS} ${after}
    COMMENT "Making the ${set} fixtures for the fuzz seeds"
    VERBATIM)
  add_custom_target(fuzz_fixtures_${set} DEPENDS "${dir}/.made")
endfunction()

# suite_fuzz_target(<name> SOURCES <files...> LIBS <targets...>
#                   [SEEDS <set> <files or globs relative to the set...>] [SEED_BYTES <n>]
#                   [MAX_LEN <bytes>])
# One libFuzzer executable fuzz_<name>. Its seed corpus fuzz/seeds/<name> is
# made at build time from fixture files of a set, each cut to SEED_BYTES
# (default 65536). MAX_LEN is the longest input the fuzzer makes (scripts/fuzz
# reads it from fuzz/<name>.options); inputs kept in
# tests/fuzz/regressions/<name>/ are replayed by `scripts/fuzz all`.
function(suite_fuzz_target name)
  cmake_parse_arguments(ARG "" "SEED_BYTES;MAX_LEN" "SOURCES;LIBS;SEEDS" ${ARGN})
  add_executable(fuzz_${name} ${ARG_SOURCES})
  target_link_libraries(fuzz_${name} PRIVATE fuzz_support ${ARG_LIBS})
  target_compile_options(fuzz_${name} PRIVATE ${SUITE_FUZZ_COVERAGE})
  target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  set_target_properties(fuzz_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${SUITE_FUZZ_DIR}")
  add_dependencies(fuzz_all fuzz_${name})
  foreach(lib ${ARG_LIBS})
    get_target_property(type ${lib} TYPE)
    if(type STREQUAL "STATIC_LIBRARY")
      target_compile_options(${lib} PRIVATE ${SUITE_FUZZ_COVERAGE})
    endif()
  endforeach()

  if(NOT ARG_SEED_BYTES)
    set(ARG_SEED_BYTES 65536)
  endif()
  if(NOT ARG_MAX_LEN)
    set(ARG_MAX_LEN 65536)
  endif()
  file(WRITE "${SUITE_FUZZ_DIR}/${name}.options" "max_len=${ARG_MAX_LEN}\n")
  file(APPEND "${SUITE_FUZZ_DIR}/targets.txt" "${name}\n")

  set(seeds "${SUITE_FUZZ_DIR}/seeds/${name}")
  if(ARG_SEEDS)
    list(POP_FRONT ARG_SEEDS set)
    get_property(from GLOBAL PROPERTY SUITE_FUZZ_FIXTURES_${set})
    add_custom_command(
      OUTPUT "${seeds}/.made"
      COMMAND "${CMAKE_SOURCE_DIR}/tests/fuzz/cut_seeds.sh" "${seeds}" "${ARG_SEED_BYTES}" "${from}" ${ARG_SEEDS}
      COMMAND ${CMAKE_COMMAND} -E touch "${seeds}/.made"
      DEPENDS "${from}/.made" fuzz_fixtures_${set} "${CMAKE_SOURCE_DIR}/tests/fuzz/cut_seeds.sh"
      COMMENT "Cutting the seeds of fuzz_${name}"
      VERBATIM)
    add_custom_target(fuzz_${name}_seeds ALL DEPENDS "${seeds}/.made")
    add_dependencies(fuzz_all fuzz_${name}_seeds)
  else()
    file(MAKE_DIRECTORY "${seeds}")
  endif()
endfunction()
