# The libFuzzer build: every library is instrumented for coverage and built
# with AddressSanitizer and UndefinedBehaviorSanitizer; only the targets under
# tests/fuzz (and the libraries they link) are part of the default build.

if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "SUITE_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++")
endif()
if(SUITE_SANITIZE)
  message(FATAL_ERROR "SUITE_FUZZ brings its own sanitizers: leave SUITE_SANITIZE off")
endif()

add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                    -fno-omit-frame-pointer -g -O1
                    "-fsanitize-coverage-ignorelist=${CMAKE_SOURCE_DIR}/cmake/FuzzCoverageSkip.txt")
add_link_options(-fsanitize=address,undefined)

set(SUITE_FUZZ_DIR "${CMAKE_BINARY_DIR}/fuzz")
set(SUITE_FUZZ_FIXTURES "${CMAKE_BINARY_DIR}/fixtures")
# Names of the targets, one a line, for scripts/fuzz.
file(WRITE "${SUITE_FUZZ_DIR}/targets.txt" "")

# suite_fuzz_fixtures(<set> <script> [TOOLS <executable targets...>])
# Runs tests/fixtures/<script> once into fixtures/<set> of the build tree, then
# each tool with that folder; the target fuzz_fixtures_<set> stands for the
# result.
function(suite_fuzz_fixtures set script)
  cmake_parse_arguments(ARG "" "" "TOOLS" ${ARGN})
  set(dir "${SUITE_FUZZ_FIXTURES}/${set}")
  set(tools)
  foreach(tool ${ARG_TOOLS})
    list(APPEND tools COMMAND ${tool} "${dir}")
  endforeach()
  add_custom_command(
    OUTPUT "${dir}/.made"
    COMMAND "${CMAKE_SOURCE_DIR}/tests/fixtures/${script}" "${dir}"
    ${tools}
    COMMAND ${CMAKE_COMMAND} -E touch "${dir}/.made"
    DEPENDS "${CMAKE_SOURCE_DIR}/tests/fixtures/${script}" ${ARG_TOOLS}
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
  target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  set_target_properties(fuzz_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${SUITE_FUZZ_DIR}")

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
    add_custom_command(
      OUTPUT "${seeds}/.made"
      COMMAND "${CMAKE_SOURCE_DIR}/tests/fuzz/cut_seeds.sh" "${seeds}" "${ARG_SEED_BYTES}"
              "${SUITE_FUZZ_FIXTURES}/${set}" ${ARG_SEEDS}
      COMMAND ${CMAKE_COMMAND} -E touch "${seeds}/.made"
      DEPENDS "${SUITE_FUZZ_FIXTURES}/${set}/.made" "${CMAKE_SOURCE_DIR}/tests/fuzz/cut_seeds.sh"
      COMMENT "Cutting the seeds of fuzz_${name}"
      VERBATIM)
    add_custom_target(fuzz_${name}_seeds ALL DEPENDS "${seeds}/.made")
    add_dependencies(fuzz_${name}_seeds fuzz_fixtures_${set})
  else()
    file(MAKE_DIRECTORY "${seeds}")
  endif()
endfunction()
