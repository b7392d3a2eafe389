# What `cmake --install` puts where (GNUInstallDirs; DESTDIR is honoured), and the Debian
# package that CPack makes of it (scripts/package.sh). The files besides the programs live in
# data/.
#
# A program that joins is added to LAYTINT_INSTALLED_PROGRAMS, with its man page
# data/man/<program>.1.in and, when it completes its words, a function in the one completion
# script data/bash-completion/laytint-plot (installed under each completed program's name, as
# bash-completion looks it up); tests/install/ checks every program of the list, and its list
# of installed files says where each file goes.
include(GNUInstallDirs)

set(LAYTINT_INSTALLED_PROGRAMS laytint-plot laytint-diff)
if(TARGET laytint)
  list(APPEND LAYTINT_INSTALLED_PROGRAMS laytint)
endif()
# The programs with a bash completion.
set(LAYTINT_COMPLETED_PROGRAMS laytint-plot laytint-diff)

install(TARGETS ${LAYTINT_INSTALLED_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Man pages carry the version and the installed paths: they are configured into the build.
foreach(program IN LISTS LAYTINT_INSTALLED_PROGRAMS)
  configure_file(data/man/${program}.1.in ${PROJECT_BINARY_DIR}/data/man/${program}.1 @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/data/man/${program}.1
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

foreach(program IN LISTS LAYTINT_COMPLETED_PROGRAMS)
  install(FILES data/bash-completion/laytint-plot
          DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME ${program})
endforeach()

# The window's place on the desktop: its entry, the design files' MIME type it opens, its icon.
if(TARGET laytint)
  install(FILES data/laytint.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES data/laytint-orv.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
          RENAME laytint.xml)
  install(FILES data/icons/laytint.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
endif()

# The Debian package: laytint_<version>-<revision>_amd64.deb. The libraries it needs come from
# dpkg-shlibdeps; the fonts are named here, as no library links them: Ghostscript draws the
# PDF's Japanese title (the CID font "MS Mincho") in IPA Mincho, which --embed-fonts embeds too,
# so the package depends on it. The window's captions are in Noto Sans CJK JP and Poppler's
# readers need poppler-data's CMaps for that title: recommended, as the command lines work
# without them. Before packing, cmake/DebianPackageDocs.cmake compresses the man pages and adds
# the copyright file, the changelog and the lintian overrides (data/debian/).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME laytint)
set(CPACK_PACKAGE_VENDOR "laytint")
# The package's maintainer, in the Maintainer field and the changelog's entry: whoever publishes
# the package sets it (cmake -DLAYTINT_PACKAGE_MAINTAINER="Name <address>", or
# scripts/package.sh's LAYTINT_PACKAGE_MAINTAINER).
set(LAYTINT_PACKAGE_MAINTAINER "laytint developers <laytint@example.org>" CACHE STRING
    "The Maintainer field of the Debian package: \"Name <address>\"")
set(CPACK_PACKAGE_CONTACT "${LAYTINT_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${LAYTINT_PACKAGE_MAINTAINER}")
# The Debian revision of this version's package: a new package of the same version raises it,
# with an entry in data/debian/changelog.in.
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(LAYTINT_PACKAGE_VERSION "${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "plot the layers of ORVAL PCB design files into PDF, SVG or HTML")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "laytint plots the layers of printed-circuit-board design files (.ORV,
line-oriented Shift-JIS text) into a colour PDF, one page or a page for each
layer, into SVG, or into an HTML page that any browser shows offline.
.
It holds three programs: laytint, a small Japanese window; laytint-plot, the
command line for batch work; and laytint-diff, which compares two revisions of
a design and draws what changed.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-mincho")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk, poppler-data")
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
    GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
configure_file(data/debian/changelog.in ${PROJECT_BINARY_DIR}/data/debian/changelog @ONLY)
set(CPACK_LAYTINT_DEBIAN_CHANGELOG ${PROJECT_BINARY_DIR}/data/debian/changelog)
set(CPACK_LAYTINT_DEBIAN_COPYRIGHT ${PROJECT_SOURCE_DIR}/data/debian/copyright)
set(CPACK_LAYTINT_LINTIAN_OVERRIDES ${PROJECT_SOURCE_DIR}/data/debian/lintian-overrides)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/DebianPackageDocs.cmake)
include(CPack)
