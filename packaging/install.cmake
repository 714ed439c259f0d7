# What `cmake --install` puts where, and the Debian package CPack makes of it:
# the program, the front-end modules that were built, the man page, the
# desktop entry and the icon. Included at the end of the top-level
# CMakeLists.txt, so that every module target is known by then.
include(GNUInstallDirs)

# The program looks for its modules in ../lib/vorlund beside itself, whatever
# the distribution's library folder, so that path is fixed here.
set(VORLUND_MODULE_INSTALL_DIR lib/vorlund)

install(TARGETS vorlund RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Modules that were built (a module whose library was absent is not).
foreach(module IN ITEMS vorlund-window vorlund-video)
  if(TARGET ${module})
    install(TARGETS ${module} LIBRARY DESTINATION ${VORLUND_MODULE_INSTALL_DIR})
  endif()
endforeach()

# The man page, compressed as Debian keeps them.
find_program(VORLUND_GZIP gzip REQUIRED)
set(man_page ${CMAKE_BINARY_DIR}/vorlund.6.gz)
add_custom_command(OUTPUT ${man_page}
                   COMMAND ${VORLUND_GZIP} -9 -n -c ${CMAKE_SOURCE_DIR}/man/vorlund.6 > ${man_page}
                   DEPENDS ${CMAKE_SOURCE_DIR}/man/vorlund.6
                   COMMENT "Compressing the man page")
add_custom_target(vorlund_man_page ALL DEPENDS ${man_page})
install(FILES ${man_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

install(FILES ${CMAKE_SOURCE_DIR}/packaging/vorlund.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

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

# The Debian package: `cpack -G DEB` in the build folder.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vorlund)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Vorlund maintainers <maintainers@vorlund.invalid>")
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
# built module link, through dpkg-shlibdeps. Without it, they are named from
# what was built.
find_program(VORLUND_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(VORLUND_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(depends "libc6, libstdc++6, libgcc-s1, libpng16-16, libgif7")
  if(TARGET vorlund-window)
    string(APPEND depends ", libsdl2-2.0-0")
  endif()
  if(TARGET vorlund-video)
    string(APPEND depends ", libavcodec59, libavformat59, libavutil57, libswscale6")
  endif()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "${depends}")
endif()
include(CPack)

if(VORLUND_TESTS)
  add_test(NAME Packaging.ManPageCoversEveryOptionAndExitCode
           COMMAND ${CMAKE_COMMAND} -DVORLUND=$<TARGET_FILE:vorlund>
                   -DMAN=${CMAKE_SOURCE_DIR}/man/vorlund.6
                   -DEXIT_CODES=${CMAKE_SOURCE_DIR}/frontend/core/exit_codes.h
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
             COMMAND ${VORLUND_DESKTOP_FILE_VALIDATE} ${CMAKE_SOURCE_DIR}/packaging/vorlund.desktop)
  endif()
endif()
