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

# The Debian package: laytint_<version>_amd64.deb. The libraries it needs come from
# dpkg-shlibdeps; the fonts are named here, as no library links them: Ghostscript draws the
# PDF's Japanese title (the CID font "MS Mincho") in IPA Mincho, and the window's captions are
# in Noto Sans CJK JP. Poppler's readers need poppler-data's CMaps for that title.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME laytint)
set(CPACK_PACKAGE_VENDOR "laytint")
set(LAYTINT_PACKAGE_MAINTAINER "laytint developers <laytint@example.org>" CACHE STRING
    "The Maintainer field of the Debian package")
set(CPACK_PACKAGE_CONTACT "${LAYTINT_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "plot the layers of ORVAL PCB design files into PDF or SVG")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "laytint plots the layers of printed-circuit-board design files (.ORV, line-oriented
Shift-JIS text) into a colour PDF, one page or a page for each layer, or into SVG.
It has a small Japanese window (laytint) and a command line for batch work (laytint-plot).")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-mincho, fonts-noto-cjk")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "poppler-data")
include(CPack)
