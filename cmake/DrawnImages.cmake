# Pictures of the windows and dialogs, drawn from a readable table by a small
# tool and compiled into a resource collection that a library carries.
#
# suite_drawn_images(<target> TABLE <table> PREFIX <resource prefix> NAME <collection>)
# The library initialises the collection with Q_INIT_RESOURCE(<collection>).

if(NOT TARGET ImageTool)
  add_executable(ImageTool "${CMAKE_SOURCE_DIR}/tools/images/ImageTool.cpp")
  target_link_libraries(ImageTool PRIVATE Qt5::Gui)
endif()

function(suite_drawn_images target)
  cmake_parse_arguments(ARG "" "TABLE;PREFIX;NAME" "" ${ARGN})
  set(folder "${SUITE_GENERATED_DIR}/${ARG_NAME}")
  set(qrc "${SUITE_GENERATED_DIR}/${ARG_NAME}.qrc")
  set(cpp "${SUITE_GENERATED_DIR}/qrc_${ARG_NAME}.cpp")
  add_custom_command(OUTPUT "${qrc}"
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 QT_QPA_PLATFORM=offscreen
            $<TARGET_FILE:ImageTool> "${ARG_TABLE}" "${folder}" "${ARG_PREFIX}" "${qrc}"
    DEPENDS ImageTool "${ARG_TABLE}" VERBATIM)
  add_custom_command(OUTPUT "${cpp}"
    COMMAND Qt5::rcc --name ${ARG_NAME} "${qrc}" -o "${cpp}"
    DEPENDS "${qrc}" VERBATIM)
  set_source_files_properties("${cpp}" PROPERTIES GENERATED TRUE SKIP_AUTOMOC ON SKIP_AUTORCC ON SKIP_AUTOUIC ON)
  target_sources(${target} PRIVATE "${cpp}")
endfunction()
