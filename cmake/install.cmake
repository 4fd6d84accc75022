# Manual pages, install rules and the Debian package (make install, make deb).

# The pages are written in scdoc and built into roff (doc/NAME.1) for `man -l`, and into the
# gzipped form that is installed.
find_program(SCDOC scdoc REQUIRED)
find_program(GZIP gzip REQUIRED)
set(FENDO_MAN_PAGES fendo.1 fendocfg.1)
set(man_dir ${CMAKE_CURRENT_BINARY_DIR}/doc)
file(MAKE_DIRECTORY ${man_dir})
set(built_pages)
foreach(page ${FENDO_MAN_PAGES})
  set(source ${CMAKE_CURRENT_SOURCE_DIR}/doc/${page}.scd)
  add_custom_command(
    OUTPUT ${man_dir}/${page} ${man_dir}/${page}.gz
    COMMAND sh -c "'${SCDOC}' < '${source}' > '${page}.new' && mv '${page}.new' '${page}'"
    COMMAND sh -c "'${GZIP}' -9n -c '${page}' > '${page}.gz'"
    DEPENDS ${source}
    WORKING_DIRECTORY ${man_dir}
    COMMENT "Manual page ${page}"
    VERBATIM)
  list(APPEND built_pages ${man_dir}/${page})
endforeach()
add_custom_target(man_pages ALL DEPENDS ${built_pages})
list(TRANSFORM FENDO_MAN_PAGES PREPEND ${man_dir}/ OUTPUT_VARIABLE FENDO_BUILT_MAN_PAGES)

include(GNUInstallDirs)
install(TARGETS fendo fendocfg RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
list(TRANSFORM FENDO_BUILT_MAN_PAGES APPEND .gz OUTPUT_VARIABLE installed_pages)
install(FILES ${installed_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

# make deb: a Debian package of the same files below /usr. dpkg-shlibdeps finds the packages
# of the shared libraries the programs link (ISA-L's libisal2, the C and C++ runtimes).
# The maintainer named by the package's control data and by its changelog.
set(FENDO_MAINTAINER "Fendo maintainers <maintainers@fendo.example.org>"
    CACHE STRING "Name and address of the package's maintainer")
configure_file(cmake/changelog.in ${CMAKE_CURRENT_BINARY_DIR}/changelog @ONLY)
add_custom_command(
  OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
  COMMAND sh -c "'${GZIP}' -9n -c changelog > changelog.gz"
  DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/changelog
  WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
  COMMENT "Package changelog"
  VERBATIM)
add_custom_target(package_changelog ALL DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz doc/copyright
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME fendo)
set(CPACK_PACKAGE_VENDOR "Fendo")
set(CPACK_PACKAGE_CONTACT "${FENDO_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "FidoNet file-echo processor (TIC toss, forward, hatch)")
# Lines of at most 80 characters, as Debian's policy asks.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Fendo tosses inbound TIC files into their file areas, keeps FILES.BBS up\n\
to date and forwards every file with a new TIC to the systems connected to\n\
its area, through a Binkley-style outbound (binkd) or file-attach netmail.\n\
Its area manager FenMan answers netmail requests; announcement reports list\n\
new files in echomail packets. fendocfg writes its databases from a TOML\n\
description of the node.")
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS binkd)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/package)
include(CPack)
