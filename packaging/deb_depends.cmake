# CPack's project config file: before CPack makes the Debian package, names
# its run-time dependencies with dpkg-shlibdeps from the program and the
# modules as built (the list is written by packaging/install.cmake). Replaces
# the list of packages guessed at configure time, which stays when
# dpkg-shlibdeps is not there.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
find_program(VORLUND_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(NOT VORLUND_DPKG_SHLIBDEPS)
  message(STATUS "dpkg-shlibdeps not found; Depends: ${CPACK_DEBIAN_PACKAGE_DEPENDS}")
  return()
endif()
file(STRINGS "${CPACK_VORLUND_ELF_LIST}" elf_files)
# dpkg-shlibdeps wants a debian/control beside it; an empty one will do.
file(REMOVE_RECURSE "${CPACK_VORLUND_SHLIBDEPS_DIR}")
file(WRITE "${CPACK_VORLUND_SHLIBDEPS_DIR}/debian/control" "")
execute_process(COMMAND "${VORLUND_DPKG_SHLIBDEPS}" -O ${elf_files}
                WORKING_DIRECTORY "${CPACK_VORLUND_SHLIBDEPS_DIR}"
                OUTPUT_VARIABLE shlibdeps ERROR_VARIABLE errors RESULT_VARIABLE rc)
file(REMOVE_RECURSE "${CPACK_VORLUND_SHLIBDEPS_DIR}")
if(NOT rc EQUAL 0 OR NOT shlibdeps MATCHES "shlibs:Depends=([^\n]+)")
  message(FATAL_ERROR "dpkg-shlibdeps failed (${rc}): ${errors}")
endif()
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${CMAKE_MATCH_1}")
message(STATUS "Depends (dpkg-shlibdeps): ${CPACK_DEBIAN_PACKAGE_DEPENDS}")
