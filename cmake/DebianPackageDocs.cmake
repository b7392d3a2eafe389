# Run by CPack (CPACK_PRE_BUILD_SCRIPTS) on the files staged for the Debian package, before they
# are packed: what Debian's policy asks of a package and `cmake --install` does not do. The man
# pages are compressed (gzip -9n: no name, no time, the same bytes on every build), the
# programs lose the compiler's .comment section as dh_strip takes it out (CPack's strip leaves
# it),
# /usr/share/doc/laytint/ gets the copyright file (DEP-5) and the changelog, compressed as
# changelog.Debian.gz, and /usr/share/lintian/overrides/laytint the lintian tags the package
# answers for (each with its reason in the file). The source files are named by
# CPACK_LAYTINT_DEBIAN_COPYRIGHT, CPACK_LAYTINT_DEBIAN_CHANGELOG and
# CPACK_LAYTINT_LINTIAN_OVERRIDES (cmake/LaytintInstall.cmake).
file(GLOB_RECURSE staged_man_pages LIST_DIRECTORIES false
     "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/share/man/man1/*.1")
if(NOT staged_man_pages)
  message(FATAL_ERROR "no man page staged under ${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
endif()
foreach(page IN LISTS staged_man_pages)
  execute_process(COMMAND gzip -9nf "${page}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()

list(GET staged_man_pages 0 first_page)
cmake_path(GET first_page PARENT_PATH man1)
cmake_path(GET man1 PARENT_PATH man)
cmake_path(GET man PARENT_PATH share)
set(doc "${share}/doc/laytint")
file(MAKE_DIRECTORY "${doc}")
file(COPY_FILE "${CPACK_LAYTINT_DEBIAN_COPYRIGHT}" "${doc}/copyright")
file(COPY_FILE "${CPACK_LAYTINT_DEBIAN_CHANGELOG}" "${doc}/changelog.Debian")
execute_process(COMMAND gzip -9nf "${doc}/changelog.Debian" COMMAND_ERROR_IS_FATAL ANY)
cmake_path(GET share PARENT_PATH usr)
file(GLOB staged_programs LIST_DIRECTORIES false "${usr}/bin/*")
foreach(program IN LISTS staged_programs)
  execute_process(COMMAND objcopy --remove-section=.comment "${program}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()

set(overrides "${share}/lintian/overrides")
file(MAKE_DIRECTORY "${overrides}")
file(COPY_FILE "${CPACK_LAYTINT_LINTIAN_OVERRIDES}" "${overrides}/laytint")
file(CHMOD "${doc}" "${share}/lintian" "${overrides}"
     DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                           WORLD_READ WORLD_EXECUTE)
file(CHMOD "${doc}/copyright" "${doc}/changelog.Debian.gz" "${overrides}/laytint"
     PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
