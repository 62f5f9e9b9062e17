# Debug information of the sanitizer builds. Line tables are all a sanitizer
# report needs: full debug information doubles the objects and the link time
# of every test program.
macro(suite_sanitizer_toolchain)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    add_compile_options(-gline-tables-only)
  endif()
endmacro()
