# Debug information and linker of the sanitizer builds. Line tables are all a
# sanitizer report needs: full debug information doubles the objects and the
# link time of every test program, and lld links them several times faster.
macro(suite_sanitizer_toolchain)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    add_compile_options(-gline-tables-only)
    find_program(SUITE_LLD ld.lld)
    if(SUITE_LLD)
      add_link_options(-fuse-ld=lld)
    endif()
  endif()
endmacro()
