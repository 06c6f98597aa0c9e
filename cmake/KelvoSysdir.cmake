# The system directory: the folder that holds the marker file iskelvo.140 and
# the ado tree (ado/base/, ado/updates/, ...). kelvo-bt takes its own folder
# as the system directory when the marker is there, so the build lays the
# tree out beside the program: kelvo-bt run from the build tree, from
# build.sh or from the tests finds it without any setting.
#
# kelvo_system_directory(<program target>) copies the repository's ado/ tree
# and writes the marker into the program's output folder whenever the program
# is built, and installs program, marker and tree under
# <prefix>/${KELVO_INSTALL_SYSDIR}, with <prefix>/bin/<program> linked to it.

set(KELVO_MARKER_RELEASE 140)
set(KELVO_INSTALL_SYSDIR "kelvo14" CACHE STRING
    "System directory of an installation, relative to the install prefix")

function(kelvo_system_directory program)
  set(ado_source ${PROJECT_SOURCE_DIR}/ado)
  set(sysdir ${PROJECT_BINARY_DIR})
  set(marker ${sysdir}/iskelvo.${KELVO_MARKER_RELEASE})
  set(stamp ${PROJECT_BINARY_DIR}/CMakeFiles/kelvo_sysdir.stamp)

  # A file added under ado/ or removed from it re-runs the configuration,
  # which rewrites the list below only when it changed; the copy depends on
  # the list, so a removed file does not linger in the build's tree.
  file(GLOB_RECURSE ado_files CONFIGURE_DEPENDS ${ado_source}/*)
  list(SORT ado_files)
  set(ado_list ${PROJECT_BINARY_DIR}/CMakeFiles/kelvo_ado_files.txt)
  string(REPLACE ";" "\n" ado_list_text "${ado_files}")
  set(old_list_text "")
  if(EXISTS ${ado_list})
    file(READ ${ado_list} old_list_text)
  endif()
  if(NOT old_list_text STREQUAL ado_list_text OR NOT EXISTS ${ado_list})
    file(WRITE ${ado_list} "${ado_list_text}")
  endif()

  # The tree is replaced as a whole.
  set(copy_tree COMMAND ${CMAKE_COMMAND} -E rm -rf ${sysdir}/ado)
  if(ado_files)
    list(APPEND copy_tree
      COMMAND ${CMAKE_COMMAND} -E copy_directory ${ado_source} ${sysdir}/ado)
  endif()
  add_custom_command(
    OUTPUT ${stamp} ${marker}
    ${copy_tree}
    COMMAND ${CMAKE_COMMAND} -E touch ${marker}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${ado_files} ${ado_list} ${CMAKE_CURRENT_FUNCTION_LIST_FILE}
    COMMENT "Laying out the system directory beside ${program}"
    VERBATIM)
  add_custom_target(kelvo_sysdir ALL DEPENDS ${stamp} ${marker})
  add_dependencies(${program} kelvo_sysdir)

  install(TARGETS ${program} RUNTIME DESTINATION ${KELVO_INSTALL_SYSDIR})
  install(FILES ${marker} DESTINATION ${KELVO_INSTALL_SYSDIR})
  if(EXISTS ${ado_source})
    install(DIRECTORY ${ado_source} DESTINATION ${KELVO_INSTALL_SYSDIR})
  endif()
  # The program finds its system directory through its real path, so a link
  # in bin/ is enough to put it on the PATH.
  install(CODE "
    set(bindir \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin\")
    file(MAKE_DIRECTORY \"\${bindir}\")
    file(CREATE_LINK \"../${KELVO_INSTALL_SYSDIR}/${program}\" \"\${bindir}/${program}\" SYMBOLIC)
    message(STATUS \"Installing: \${bindir}/${program} -> ../${KELVO_INSTALL_SYSDIR}/${program}\")
  ")
endfunction()
