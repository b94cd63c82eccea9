# Id-based Qt Linguist tables: resources/translations/talvorine_<lang>.ts -> .qm, packed into a
# generated resource file (":/i18n/talvorine_<lang>.qm").
file(GLOB TRV_TS_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/translations/*.ts)
get_target_property(TRV_LRELEASE Qt5::lrelease IMPORTED_LOCATION)
set(TRV_QM_FILES)
set(_qrc_body "<RCC><qresource prefix=\"/i18n\">\n")
foreach(ts ${TRV_TS_FILES})
  get_filename_component(base ${ts} NAME_WE)
  set(qm ${CMAKE_BINARY_DIR}/i18n/${base}.qm)
  add_custom_command(OUTPUT ${qm}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/i18n
    COMMAND ${TRV_LRELEASE} -silent -idbased ${ts} -qm ${qm}
    DEPENDS ${ts} VERBATIM)
  list(APPEND TRV_QM_FILES ${qm})
  string(APPEND _qrc_body "  <file alias=\"${base}.qm\">${qm}</file>\n")
endforeach()
string(APPEND _qrc_body "</qresource></RCC>\n")
set(TRV_TRANSLATIONS_QRC ${CMAKE_BINARY_DIR}/i18n/translations.qrc)
file(CONFIGURE OUTPUT ${TRV_TRANSLATIONS_QRC} CONTENT "${_qrc_body}")
add_custom_target(trv_translations DEPENDS ${TRV_QM_FILES})
set_source_files_properties(${TRV_TRANSLATIONS_QRC} PROPERTIES OBJECT_DEPENDS "${TRV_QM_FILES}")
