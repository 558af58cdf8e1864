# The Debian package (cpack -G DEB) and what an install on a POSIX system
# carries besides the programs: the manual pages gzip-compressed, the
# licence in Debian's machine-readable copyright form and the changelog,
# both in share/doc/vox-tools. The package is built here, by the project
# itself: a native package, its version the project's, so its changelog is
# changelog.gz (changelog.Debian.gz belongs to a Debian revision, whose first
# upload would close the bug that asked for it).
set(VOX_PACKAGE_MAINTAINER "VOX authors <vox-authors@users.noreply.github.com>"
    CACHE STRING "Maintainer field of the Debian package and its changelog")
find_program(VOX_GZIP gzip REQUIRED)
set(VOX_DOC_DIR share/doc/vox-tools)

# copyright: the licence text of LICENSE, each line indented by one blank,
# blank lines as " .".
file(READ ${PROJECT_SOURCE_DIR}/LICENSE VOX_LICENSE_TEXT)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
# The licence from "Permission" on; its title and copyright line are fields.
string(REGEX REPLACE "^MIT License\n\nCopyright[^\n]*\n\n" "" VOX_LICENSE_TEXT
                     "${VOX_LICENSE_TEXT}")
string(REGEX REPLACE "\n+$" "" VOX_LICENSE_TEXT "${VOX_LICENSE_TEXT}")
string(REPLACE "\n\n" "\n.\n" VOX_LICENSE_TEXT "${VOX_LICENSE_TEXT}")
string(REPLACE "\n" "\n " VOX_LICENSE_TEXT "${VOX_LICENSE_TEXT}")
set(VOX_COPYRIGHT ${CMAKE_BINARY_DIR}/debian/copyright)
file(WRITE ${VOX_COPYRIGHT}
     "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
     "Upstream-Name: VOX\n"
     "\n"
     "Files: *\n"
     "Copyright: 2026 the VOX authors\n"
     "License: Expat\n"
     " ${VOX_LICENSE_TEXT}\n")

# Compressed as Debian wants them: gzip -9, without name and time stamp, so
# that the same sources give the same bytes.
function(vox_gzip source output)
  add_custom_command(
    OUTPUT ${output}
    COMMAND sh -c "'${VOX_GZIP}' -9nc '${source}' > '${output}'"
    DEPENDS ${source}
    VERBATIM)
endfunction()

configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.in ${CMAKE_BINARY_DIR}/debian/changelog
               @ONLY)
set(VOX_CHANGELOG ${CMAKE_BINARY_DIR}/debian/changelog.gz)
vox_gzip(${CMAKE_BINARY_DIR}/debian/changelog ${VOX_CHANGELOG})
set(VOX_MAN_PAGES)
foreach(page VOXrep VOXapply VOXswap VOXclean)
  set(compressed ${CMAKE_BINARY_DIR}/debian/${page}.1.gz)
  vox_gzip(${PROJECT_SOURCE_DIR}/man/${page}.1 ${compressed})
  list(APPEND VOX_MAN_PAGES ${compressed})
endforeach()
add_custom_target(debian_files ALL DEPENDS ${VOX_CHANGELOG} ${VOX_MAN_PAGES})

install(FILES ${VOX_MAN_PAGES} DESTINATION share/man/man1)
install(FILES ${VOX_COPYRIGHT} ${VOX_CHANGELOG} DESTINATION ${VOX_DOC_DIR})

set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "vox-tools")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "${VOX_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VOX_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION "devel")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
# Programs without debug data: 600 KB installed instead of 13 MB.
set(CPACK_STRIP_FILES TRUE)
