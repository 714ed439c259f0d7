# The Windows build's own parts, included at the end of the top-level
# CMakeLists.txt: each executable's resources (the manifest, the icon, the
# version information) and vorlundw.exe, the launcher the Start menu and
# Explorer start. packaging/windows/build makes the release from them.
enable_language(RC)

# The icon, the logo's "V" at the sizes Windows shows, made by make_icon
# (cross-built) under Wine, in a Wine prefix of the build's own.
add_executable(vorlund_make_icon tools/make_icon.cpp)
target_link_libraries(vorlund_make_icon PRIVATE vorlund_host)
set(VORLUND_ICON ${CMAKE_BINARY_DIR}/vorlund.ico)
add_custom_command(OUTPUT ${VORLUND_ICON}
  COMMAND ${CMAKE_COMMAND} -E env WINEDEBUG=-all "WINEDLLOVERRIDES=mscoree,mshtml="
          WINEPREFIX=${CMAKE_BINARY_DIR}/wine ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:vorlund_make_icon>
          --ico ${VORLUND_ICON} 16 20 24 32 40 48 64 256
  DEPENDS vorlund_make_icon
  COMMENT "Making the icon from the title logo")
add_custom_target(vorlund_icon ALL DEPENDS ${VORLUND_ICON})

set(VORLUND_VERSION_QUAD ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0)
string(REPLACE "." "," VORLUND_VERSION_COMMAS ${VORLUND_VERSION_QUAD})
set(VORLUND_MANIFEST ${CMAKE_BINARY_DIR}/vorlund.manifest)
configure_file(${CMAKE_CURRENT_LIST_DIR}/vorlund.manifest ${VORLUND_MANIFEST} @ONLY)

function(vorlund_resources target)
  set(VORLUND_EXE_NAME ${target})
  set(rc ${CMAKE_BINARY_DIR}/${target}.rc)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/vorlund.rc.in ${rc} @ONLY)
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS "${VORLUND_ICON};${VORLUND_MANIFEST}")
  target_sources(${target} PRIVATE ${rc})
  add_dependencies(${target} vorlund_icon)
endfunction()

vorlund_resources(vorlund)

add_executable(vorlundw WIN32 frontend/platform/windows/launcher.cpp)
target_link_options(vorlundw PRIVATE -municode)
target_include_directories(vorlundw PRIVATE ${PROJECT_SOURCE_DIR})
set_target_properties(vorlundw PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
vorlund_resources(vorlundw)
add_dependencies(vorlund vorlundw)

# vorlund.scr, the screensaver Windows runs: a launcher of vorlund.exe with
# the saver's options and its own settings dialog.
if(TARGET vorlund-saver)
  add_executable(vorlund-scr WIN32 frontend/saver/windows/screensaver.cpp)
  target_link_options(vorlund-scr PRIVATE -municode)
  target_include_directories(vorlund-scr PRIVATE ${PROJECT_SOURCE_DIR})
  set_target_properties(vorlund-scr PROPERTIES OUTPUT_NAME vorlund SUFFIX .scr
                        RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
  vorlund_resources(vorlund-scr)
  add_dependencies(vorlund vorlund-scr)
endif()

# The window module's one DLL goes beside it, as in the zip, so that the
# build folder runs as it is.
find_package(SDL2 CONFIG QUIET)  # its imported target, here too
if(TARGET vorlund-window AND TARGET SDL2::SDL2)
  add_custom_target(vorlund_sdl_dll ALL
    COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:SDL2::SDL2> ${CMAKE_BINARY_DIR})
  add_dependencies(vorlund vorlund_sdl_dll)
endif()
