# ThreadSanitizer configuration: checks the threaded paths (scan, saving, preview and repair threads) for
# data races. It cannot be combined with AddressSanitizer, and -O1 keeps the run time of the window tests bearable.
option(SUITE_TSAN "Build with ThreadSanitizer (not with SUITE_SANITIZE)" OFF)

if(SUITE_TSAN)
  if(SUITE_SANITIZE)
    message(FATAL_ERROR "SUITE_TSAN and SUITE_SANITIZE cannot be combined: ThreadSanitizer excludes AddressSanitizer")
  endif()
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer -O1)
  add_link_options(-fsanitize=thread)
  suite_sanitizer_toolchain()
endif()
