# lld links the suite's many programs (test programs, fuzz targets, benchmarks)
# several times faster than the system linker: clang builds use it where it is
# installed.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  find_program(SUITE_LLD ld.lld)
  if(SUITE_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()
