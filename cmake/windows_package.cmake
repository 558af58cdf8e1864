# The zip of the Windows build (cpack -G ZIP): the four programs, the README,
# the licence and the manual pages as plain text, in one folder
# vox-tools-VERSION-win64.
find_program(VOX_GROFF groff REQUIRED)
find_program(VOX_COL col REQUIRED)
set(VOX_MAN_TEXT)
foreach(page VOXrep VOXapply VOXswap VOXclean)
  set(text ${CMAKE_BINARY_DIR}/man-text/${page}.txt)
  add_custom_command(
    OUTPUT ${text}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man-text
    COMMAND sh -c "'${VOX_GROFF}' -man -Tascii '${PROJECT_SOURCE_DIR}/man/${page}.1' | '${VOX_COL}' -bx | sed 's/$/\\r/' > '${text}'"
    DEPENDS ${PROJECT_SOURCE_DIR}/man/${page}.1
    VERBATIM)
  list(APPEND VOX_MAN_TEXT ${text})
endforeach()
add_custom_target(man_text ALL DEPENDS ${VOX_MAN_TEXT})
install(FILES ${VOX_MAN_TEXT} DESTINATION man)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION .)
# The licence as a text file with Windows line ends.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE VOX_LICENSE_TEXT)
string(REPLACE "\n" "\r\n" VOX_LICENSE_TEXT "${VOX_LICENSE_TEXT}")
file(WRITE ${CMAKE_BINARY_DIR}/LICENSE.txt "${VOX_LICENSE_TEXT}")
install(FILES ${CMAKE_BINARY_DIR}/LICENSE.txt DESTINATION .)

set(CPACK_GENERATOR "ZIP")
set(CPACK_PACKAGE_FILE_NAME "vox-tools-${PROJECT_VERSION}-win64")
# Everything at the top of the zip's folder; programs without debug data.
set(CPACK_PACKAGING_INSTALL_PREFIX "")
set(CPACK_STRIP_FILES TRUE)
