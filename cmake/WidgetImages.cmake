# The pictures of the window frames and dialogs, drawn from the readable table
# in resources/recovery/images by a small tool and compiled into a resource
# collection that the widget library carries.

add_executable(ImageTool "${CMAKE_SOURCE_DIR}/tools/images/ImageTool.cpp")
target_link_libraries(ImageTool PRIVATE Qt5::Gui)

set(SUITE_IMAGE_TABLE "${CMAKE_SOURCE_DIR}/resources/recovery/images/drawn.table")
set(SUITE_IMAGE_DIR "${SUITE_GENERATED_DIR}/images")
set(SUITE_IMAGE_QRC "${SUITE_GENERATED_DIR}/widget_images.qrc")
set(SUITE_IMAGE_CPP "${SUITE_GENERATED_DIR}/qrc_widget_images.cpp")
add_custom_command(OUTPUT "${SUITE_IMAGE_QRC}"
  COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 QT_QPA_PLATFORM=offscreen
          $<TARGET_FILE:ImageTool> "${SUITE_IMAGE_TABLE}" "${SUITE_IMAGE_DIR}" /images "${SUITE_IMAGE_QRC}"
  DEPENDS ImageTool "${SUITE_IMAGE_TABLE}" VERBATIM)
add_custom_command(OUTPUT "${SUITE_IMAGE_CPP}"
  COMMAND Qt5::rcc --name widget_images "${SUITE_IMAGE_QRC}" -o "${SUITE_IMAGE_CPP}"
  DEPENDS "${SUITE_IMAGE_QRC}" VERBATIM)
set_source_files_properties("${SUITE_IMAGE_CPP}" PROPERTIES GENERATED TRUE SKIP_AUTOMOC ON SKIP_AUTORCC ON SKIP_AUTOUIC ON)
