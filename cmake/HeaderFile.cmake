# HeaderFile.cfg, the shipped signature records, generated from the readable
# table in resources/recovery by a small tool that also reads the result back.

add_executable(HeaderFileTool
  "${CMAKE_SOURCE_DIR}/tools/headerfile/HeaderFileTool.cpp"
  "${CMAKE_SOURCE_DIR}/recovery/filetypes/HeaderFileFormat.cpp")
target_include_directories(HeaderFileTool PRIVATE "${CMAKE_SOURCE_DIR}")
target_link_libraries(HeaderFileTool PRIVATE Qt5::Core)

set(SUITE_HEADER_TABLE "${CMAKE_SOURCE_DIR}/resources/recovery/HeaderFile.table")
set(SUITE_HEADER_FILE "${SUITE_GENERATED_DIR}/HeaderFile.cfg")
add_custom_command(OUTPUT "${SUITE_HEADER_FILE}"
  COMMAND HeaderFileTool "${SUITE_HEADER_TABLE}" "${SUITE_HEADER_FILE}"
  DEPENDS HeaderFileTool "${SUITE_HEADER_TABLE}" VERBATIM)
add_custom_target(header_file DEPENDS "${SUITE_HEADER_FILE}")
