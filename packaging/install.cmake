# What `cmake --install` puts where, and the Debian package CPack makes of it:
# the program, the front-end modules that were built, the man page, the
# desktop entry, the icon, the AppStream metainfo, the copyright file and the
# changelog. Included at the end of the top-level CMakeLists.txt, so that
# every module target is known by then. packaging/build-deb makes the package
# with Debian's build flags; packaging/check-package checks it.
include(GNUInstallDirs)

# The program is a game to Debian: /usr/games. Its modules live in a private
# folder, ../lib/vorlund beside the executable, where the program looks for
# them whatever the distribution's library folder. So the executable's folder
# must be one level below the prefix.
set(VORLUND_INSTALL_BINDIR games CACHE STRING
    "Where the executable goes, one folder below the prefix (games or bin)")
if(NOT VORLUND_INSTALL_BINDIR MATCHES "^[A-Za-z0-9_.-]+$" OR VORLUND_INSTALL_BINDIR MATCHES "^[.]+$")
  message(FATAL_ERROR "VORLUND_INSTALL_BINDIR must be one folder name below the prefix "
                      "(the modules are looked for in ../lib/vorlund), not '${VORLUND_INSTALL_BINDIR}'")
endif()
set(VORLUND_MODULE_INSTALL_DIR lib/vorlund)

install(TARGETS vorlund RUNTIME DESTINATION ${VORLUND_INSTALL_BINDIR})
set(installed_elf_files ${VORLUND_INSTALL_BINDIR}/vorlund)

# Modules that were built (a module whose library was absent is not).
set(built_modules "")
foreach(module IN ITEMS vorlund-window vorlund-terminal vorlund-saver vorlund-video)
  if(TARGET ${module})
    install(TARGETS ${module} LIBRARY DESTINATION ${VORLUND_MODULE_INSTALL_DIR})
    list(APPEND installed_elf_files ${VORLUND_MODULE_INSTALL_DIR}/${module}.so)
    list(APPEND built_modules ${module})
  endif()
endforeach()

# A stripped install (`cmake --install --strip`, and CPack) also drops the
# compilers' .comment notes, as Debian's own packages do.
if(CMAKE_OBJCOPY)
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      foreach(file IN ITEMS ${installed_elf_files})
        execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
                                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/\${file}\"
                        RESULT_VARIABLE rc)
        if(NOT rc EQUAL 0)
          message(FATAL_ERROR \"objcopy could not drop .comment from \${file}\")
        endif()
      endforeach()
    endif()")
endif()

# The man page, its OPTIONS and KEYS sections made from the table of options
# and keys at build time (the test reference_current keeps the checked-in copy
# the same), compressed as Debian keeps them.
find_program(VORLUND_GZIP gzip REQUIRED)
set(man_source ${CMAKE_BINARY_DIR}/vorlund.6)
add_custom_command(OUTPUT ${man_source}
                   COMMAND vorlund_options_reference man-page ${CMAKE_SOURCE_DIR} > ${man_source}
                   DEPENDS vorlund_options_reference ${CMAKE_SOURCE_DIR}/man/vorlund.6
                   COMMENT "Making the man page")
set(man_page ${CMAKE_BINARY_DIR}/vorlund.6.gz)
add_custom_command(OUTPUT ${man_page}
                   COMMAND ${VORLUND_GZIP} -9 -n -c ${man_source} > ${man_page}
                   DEPENDS ${man_source}
                   COMMENT "Compressing the man page")
add_custom_target(vorlund_man_page ALL DEPENDS ${man_page})
install(FILES ${man_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

install(FILES ${CMAKE_SOURCE_DIR}/packaging/vorlund.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

# The screensaver, where it was built: the hack where XScreenSaver looks for
# hacks (a link to the program, which finds its modules through the link),
# its options for xscreensaver-settings, and the entry MATE's and Xfce's
# screensavers list.
if(TARGET vorlund-saver)
  install(CODE "
    set(hacks \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/libexec/xscreensaver\")
    file(MAKE_DIRECTORY \"\${hacks}\")
    file(CREATE_LINK ../../${VORLUND_INSTALL_BINDIR}/vorlund \"\${hacks}/vorlund\" SYMBOLIC)
    message(STATUS \"Installing: \${hacks}/vorlund\")")
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/xscreensaver/vorlund.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/xscreensaver/config)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/xscreensaver/vorlund.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications/screensavers)
  set(CPACK_DEBIAN_PACKAGE_SUGGESTS xscreensaver)
endif()

# The icon: the logo's "V" at the usual hicolor sizes, made at build time from
# the logo compiled into the program.
set(VORLUND_ICON_SIZES 16 32 48 64 128 256)
add_executable(vorlund_make_icon tools/make_icon.cpp)
target_link_libraries(vorlund_make_icon PRIVATE vorlund_host)
set(icon_dir ${CMAKE_BINARY_DIR}/icons)
set(icons "")
foreach(size IN LISTS VORLUND_ICON_SIZES)
  list(APPEND icons ${icon_dir}/${size}x${size}/apps/vorlund.png)
  install(FILES ${icon_dir}/${size}x${size}/apps/vorlund.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_command(OUTPUT ${icons}
                   COMMAND vorlund_make_icon ${icon_dir} ${VORLUND_ICON_SIZES}
                   DEPENDS vorlund_make_icon
                   COMMENT "Making the icons from the title logo")
add_custom_target(vorlund_icons ALL DEPENDS ${icons})

# The software-centre entry, and what Debian wants of every package: the
# copyright file and the changelog (gzipped; a native package's is
# changelog.gz).
set(VORLUND_APPSTREAM_ID org.example.vorlund)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/${VORLUND_APPSTREAM_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
set(changelog ${CMAKE_BINARY_DIR}/changelog.gz)
add_custom_command(OUTPUT ${changelog}
                   COMMAND ${VORLUND_GZIP} -9 -n -c ${CMAKE_SOURCE_DIR}/packaging/changelog > ${changelog}
                   DEPENDS ${CMAKE_SOURCE_DIR}/packaging/changelog
                   COMMENT "Compressing the changelog")
add_custom_target(vorlund_changelog ALL DEPENDS ${changelog})
set(doc_dir ${CMAKE_INSTALL_DATADIR}/doc/vorlund)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright ${changelog} DESTINATION ${doc_dir})

# The Debian package: packaging/build-deb, or `cpack -G DEB` in a build folder.
# Built by packaging/build-deb, `lintian --pedantic --display-info` reports no
# tag at all (packaging/check-package fails on any error or warning). A build
# without Debian's flags (plain `cpack` in the test build) draws only the
# informational hardening-no-bindnow and hardening-no-fortify-functions.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vorlund)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Vorlund maintainers <maintainers@vorlund.example.org>")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://vorlund.example.org/)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "1997 VGA demo: a flight on a circle over a fractal landscape")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "A small DOS demo for a 386 with VGA, rebuilt so that it runs on a modern\n"
       "machine exactly as it did there, frame for frame and byte for byte, on an\n"
       "emulated PC of its own. It can also run headless and capture every frame\n"
       "as a PNG file.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The run-time dependencies come from the libraries that the program and each
# built module link, through dpkg-shlibdeps, run by packaging/deb_depends.cmake
# when CPack makes the package. CPack's own CPACK_DEBIAN_PACKAGE_SHLIBDEPS
# would do the same but then also adds postinst and postrm scripts calling
# ldconfig for any shared object under /usr/lib, which the private modules
# do not need; with no maintainer scripts, `apt-get remove` leaves nothing.
# Without dpkg-shlibdeps, the dependencies are named from what was built.
set(depends "libc6, libstdc++6, libgcc-s1, libpng16-16, libgif7")
if(TARGET vorlund-window)
  string(APPEND depends ", libsdl2-2.0-0")
endif()
if(TARGET vorlund-terminal)
  string(APPEND depends ", libchafa0")
endif()
if(TARGET vorlund-saver)
  string(APPEND depends ", libx11-6, libxext6")
endif()
if(TARGET vorlund-video)
  string(APPEND depends ", libavcodec59, libavformat59, libavutil57, libswscale6")
endif()
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${depends}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
set(elf_targets vorlund ${built_modules})
# libpng and giflib are loaded at run time by soname, so no file the package
# ships names them; dpkg-shlibdeps learns of them from a library built for
# that alone (packaging/loaded_libraries.cpp), which is not installed.
add_library(vorlund_loaded_libraries SHARED ${CMAKE_SOURCE_DIR}/packaging/loaded_libraries.cpp)
target_include_directories(vorlund_loaded_libraries PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(vorlund_loaded_libraries PRIVATE PNG::PNG GIF::GIF)
list(APPEND elf_targets vorlund_loaded_libraries)
list(TRANSFORM elf_targets REPLACE "(.+)" "$<TARGET_FILE:\\1>")
file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/vorlund-elf-files.txt CONTENT "$<JOIN:${elf_targets},\n>\n")
set(CPACK_VORLUND_ELF_LIST ${CMAKE_BINARY_DIR}/vorlund-elf-files.txt)
set(CPACK_VORLUND_SHLIBDEPS_DIR ${CMAKE_BINARY_DIR}/shlibdeps)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_SOURCE_DIR}/packaging/deb_depends.cmake)
include(CPack)

if(VORLUND_TESTS)
  add_test(NAME Packaging.ManPageCoversEveryOptionAndExitCode
           COMMAND ${CMAKE_COMMAND} -DVORLUND=$<TARGET_FILE:vorlund>
                   -DMAN=${CMAKE_SOURCE_DIR}/man/vorlund.6
                   -DEXIT_CODES=${CMAKE_SOURCE_DIR}/frontend/platform/exit_codes.h
                   -P ${CMAKE_SOURCE_DIR}/packaging/check_man_page.cmake)
  find_program(VORLUND_GROFF groff)
  if(VORLUND_GROFF)
    add_test(NAME Packaging.ManPageFormatsWithoutWarnings
             COMMAND ${VORLUND_GROFF} -man -ww -z ${CMAKE_SOURCE_DIR}/man/vorlund.6)
    set_tests_properties(Packaging.ManPageFormatsWithoutWarnings
                         PROPERTIES FAIL_REGULAR_EXPRESSION "warning|error")
  endif()
  find_program(VORLUND_DESKTOP_FILE_VALIDATE desktop-file-validate)
  if(VORLUND_DESKTOP_FILE_VALIDATE)
    add_test(NAME Packaging.DesktopEntryIsValid
             COMMAND ${VORLUND_DESKTOP_FILE_VALIDATE} ${CMAKE_SOURCE_DIR}/packaging/vorlund.desktop
                     ${CMAKE_SOURCE_DIR}/packaging/xscreensaver/vorlund.desktop)
  endif()
  find_program(VORLUND_MANDOC mandoc)
  if(VORLUND_MANDOC)
    add_test(NAME Packaging.ManPageLintsClean
             COMMAND ${VORLUND_MANDOC} -T lint ${CMAKE_SOURCE_DIR}/man/vorlund.6)
  endif()
  find_program(VORLUND_APPSTREAMCLI appstreamcli)
  if(VORLUND_APPSTREAMCLI)
    add_test(NAME Packaging.MetainfoIsValid
             COMMAND ${VORLUND_APPSTREAMCLI} validate --pedantic --no-net
                     ${CMAKE_SOURCE_DIR}/packaging/${VORLUND_APPSTREAM_ID}.metainfo.xml)
  endif()
  add_test(NAME Packaging.ChangelogAndMetainfoNameTheVersion
           COMMAND ${CMAKE_COMMAND} -DVERSION=${PROJECT_VERSION}
                   -DCHANGELOG=${CMAKE_SOURCE_DIR}/packaging/changelog
                   -DMETAINFO=${CMAKE_SOURCE_DIR}/packaging/${VORLUND_APPSTREAM_ID}.metainfo.xml
                   -P ${CMAKE_SOURCE_DIR}/packaging/check_versions.cmake)
endif()
