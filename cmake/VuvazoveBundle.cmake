# Lays out one edition of Vuvazove as its product bundle:
#   bundle/<Product>.app/Contents/MacOS/<Product>            launcher (passes the start marker)
#   bundle/<Product>.app/Contents/Resources/<Product>.plist  the edition's property list
#   bundle/<Product>.app/Contents/Resources/<Product>.app    the program's own bundle
#   .../<Product>.app/Contents/MacOS/Glimmet.app/Contents/MacOS/Glimmet   the preview helper
#   bundle/<Product>.app/Contents/Resources/{Rureduzid,Deravidiv}.app   the sibling programs' bundles
#     (built into the Vuvazove bundle; the other edition links to them)

set(SUITE_RESOURCES "${CMAKE_SOURCE_DIR}/resources")
file(GLOB VUVAZOVE_TS_FILES CONFIGURE_DEPENDS "${SUITE_RESOURCES}/recovery/translations/*.ts")
include(${CMAKE_SOURCE_DIR}/cmake/HeaderFile.cmake)

# The licence text, typeset once as a PDF document.
set(SUITE_LICENCE_TEXT "${SUITE_RESOURCES}/recovery/licence.txt")
set(SUITE_LICENCE_PDF "${CMAKE_BINARY_DIR}/licence/Eula.pdf")
find_program(ENSCRIPT_PROGRAM enscript REQUIRED)
find_program(PS2PDF_PROGRAM ps2pdf REQUIRED)
add_custom_command(OUTPUT "${SUITE_LICENCE_PDF}"
  COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_BINARY_DIR}/licence"
  COMMAND "${ENSCRIPT_PROGRAM}" -q -B --word-wrap -f Helvetica11 -p "${CMAKE_BINARY_DIR}/licence/Eula.ps" "${SUITE_LICENCE_TEXT}"
  COMMAND "${PS2PDF_PROGRAM}" "${CMAKE_BINARY_DIR}/licence/Eula.ps" "${SUITE_LICENCE_PDF}"
  DEPENDS "${SUITE_LICENCE_TEXT}" VERBATIM)

function(vuvazove_edition product edition)
  set(outer "${SUITE_BUNDLE_DIR}/${product}.app/Contents")
  set(inner "${outer}/Resources/${product}.app/Contents")

  add_executable(${product} "${CMAKE_SOURCE_DIR}/recovery/main.cpp")
  target_link_libraries(${product} PRIVATE recovery_core)
  target_compile_definitions(${product} PRIVATE
    VUVAZOVE_EDITION=${edition}
    VUVAZOVE_FORCE_CHINESE=$<BOOL:${VUVAZOVE_FORCE_CHINESE}>
    VUVAZOVE_ASK_LICENCE=$<BOOL:${VUVAZOVE_ASK_LICENCE}>)
  set_target_properties(${product} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${inner}/MacOS")

  # The preview helper, in its own bundle beside the program.
  add_executable(${product}_Glimmet "${CMAKE_SOURCE_DIR}/recovery/GlimmetMain.cpp")
  target_link_libraries(${product}_Glimmet PRIVATE platform)
  set_target_properties(${product}_Glimmet PROPERTIES OUTPUT_NAME Glimmet
                        RUNTIME_OUTPUT_DIRECTORY "${inner}/MacOS/Glimmet.app/Contents/MacOS")
  add_dependencies(${product} ${product}_Glimmet)

  # The launcher that the product bundle opens with.
  set(LAUNCHER_BUNDLE "${product}.app")
  set(LAUNCHER_EXE "${product}")
  configure_file("${CMAKE_SOURCE_DIR}/cmake/Launcher.sh.in" "${outer}/MacOS/${product}" @ONLY
                 FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                  WORLD_READ WORLD_EXECUTE)

  # Property lists: the edition's own and the siblings' (their programs come separately).
  configure_file("${SUITE_RESOURCES}/recovery/${product}.plist" "${outer}/Resources/${product}.plist" COPYONLY)
  if(product STREQUAL "Vuvazove")
    configure_file("${SUITE_RESOURCES}/photorepair/VAVUDOvuz.plist"
                   "${outer}/Resources/Rureduzid.app/Contents/Resources/VAVUDOvuz.plist" COPYONLY)
    configure_file("${SUITE_RESOURCES}/videorepair/Deravidiv.plist"
                   "${outer}/Resources/Deravidiv.app/Contents/Resources/Deravidiv.plist" COPYONLY)
  else()
    # The siblings are built once, into the Vuvazove bundle; this edition
    # reaches the same bundles, programs and lists through links.
    foreach(sibling Rureduzid Deravidiv)
      set(link "${outer}/Resources/${sibling}.app")
      if(IS_DIRECTORY "${link}" AND NOT IS_SYMLINK "${link}")
        file(REMOVE_RECURSE "${link}")
      endif()
      file(MAKE_DIRECTORY "${outer}/Resources")
      file(CREATE_LINK "../../../Vuvazove.app/Contents/Resources/${sibling}.app" "${link}" SYMBOLIC)
    endforeach()
  endif()

  # The page head and tail of the exported file list.
  foreach(part HeaderStartHTM HeaderEndHTM)
    configure_file("${SUITE_RESOURCES}/recovery/${part}" "${inner}/Resources/${part}" COPYONLY)
  endforeach()

  # Translation catalogues: ours built with lrelease, Qt's copied from the system.
  suite_translation_catalogues(${product} "${inner}/Resources/Translation" QT_CATALOGUES TS_FILES ${VUVAZOVE_TS_FILES})

  # The licence agreement in the product's Resources folder, under every
  # language's name: text for the start-up dialog, a document for the about box.
  set(eula_files)
  foreach(lang EN DE FR IT ES JA CN)
    set(eula "${outer}/Resources/Eula_${lang}")
    add_custom_command(OUTPUT "${eula}.txt" "${eula}.pdf"
      COMMAND ${CMAKE_COMMAND} -E copy "${SUITE_LICENCE_TEXT}" "${eula}.txt"
      COMMAND ${CMAKE_COMMAND} -E copy "${SUITE_LICENCE_PDF}" "${eula}.pdf"
      DEPENDS "${SUITE_LICENCE_TEXT}" "${SUITE_LICENCE_PDF}" VERBATIM)
    list(APPEND eula_files "${eula}.txt" "${eula}.pdf")
  endforeach()
  add_custom_target(${product}_eula DEPENDS ${eula_files})
  add_dependencies(${product} ${product}_eula)

  # The signature records, in the program's own Resources folder.
  add_custom_command(OUTPUT "${inner}/Resources/HeaderFile.cfg"
    COMMAND ${CMAKE_COMMAND} -E copy "${SUITE_HEADER_FILE}" "${inner}/Resources/HeaderFile.cfg"
    DEPENDS "${SUITE_HEADER_FILE}" VERBATIM)
  add_custom_target(${product}_headerfile DEPENDS "${inner}/Resources/HeaderFile.cfg")
  add_dependencies(${product} ${product}_headerfile)
endfunction()
