# Translation catalogues of a program: its own LANG_XX.ts files built with
# lrelease into <folder>/XX/LANG_XX.qm, and with QT_CATALOGUES Qt's own
# catalogues of the six other interface languages copied beside them
# (qt_XX.qm only names the module catalogues it loads, so those come too).
get_target_property(_qmake Qt5::qmake IMPORTED_LOCATION)
execute_process(COMMAND "${_qmake}" -query QT_INSTALL_TRANSLATIONS
                OUTPUT_VARIABLE QT_TRANSLATIONS_DIR OUTPUT_STRIP_TRAILING_WHITESPACE)

function(suite_translation_catalogues target folder)
  cmake_parse_arguments(ARG "QT_CATALOGUES" "" "TS_FILES" ${ARGN})
  set(qms)
  foreach(ts ${ARG_TS_FILES})
    get_filename_component(name "${ts}" NAME_WE)   # LANG_DE
    string(SUBSTRING "${name}" 5 -1 lang)          # DE
    set(qm "${folder}/${lang}/${name}.qm")
    add_custom_command(OUTPUT "${qm}"
      COMMAND ${CMAKE_COMMAND} -E make_directory "${folder}/${lang}"
      COMMAND Qt5::lrelease -silent "${ts}" -qm "${qm}"
      DEPENDS "${ts}" VERBATIM)
    list(APPEND qms "${qm}")
  endforeach()
  if(ARG_QT_CATALOGUES)
    foreach(pair DE:de FR:fr IT:it ES:es JA:ja CN:zh_CN)
      string(REPLACE ":" ";" pair "${pair}")
      list(GET pair 0 lang)
      list(GET pair 1 code)
      file(GLOB system_qms "${QT_TRANSLATIONS_DIR}/qt*_${code}.qm")
      list(FILTER system_qms EXCLUDE REGEX "qt_help_")
      foreach(system_qm ${system_qms})
        get_filename_component(qm_name "${system_qm}" NAME)
        configure_file("${system_qm}" "${folder}/${lang}/${qm_name}" COPYONLY)
      endforeach()
    endforeach()
  endif()
  add_custom_target(${target}_translations DEPENDS ${qms})
  add_dependencies(${target} ${target}_translations)
endfunction()
