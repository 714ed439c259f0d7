# Checks that the man page keeps up with the program: every option that
# `vorlund --help` lists, every exit code, and the version.
# cmake -DVORLUND=path/to/vorlund -DMAN=man/vorlund.6 -DEXIT_CODES=frontend/platform/exit_codes.h -P this
execute_process(COMMAND ${VORLUND} --help OUTPUT_VARIABLE help RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "vorlund --help failed: ${rc}")
endif()
execute_process(COMMAND ${VORLUND} --version OUTPUT_VARIABLE version OUTPUT_STRIP_TRAILING_WHITESPACE)

file(READ ${MAN} man)
# Comment lines do not count.
string(REGEX REPLACE "\\.\\\\\"[^\n]*" "" man "${man}")
string(REPLACE "\\-" "-" man "${man}")

set(missing "")
string(REGEX MATCHALL "--[a-z][a-z0-9-]*" options "${help}")
list(REMOVE_DUPLICATES options)
foreach(option IN LISTS options)
  if(NOT man MATCHES "${option}([^a-z0-9-]|$)")
    list(APPEND missing "option ${option}")
  endif()
endforeach()

string(REGEX MATCH "\\.SH EXIT STATUS.*" exit_section "${man}")
string(REGEX REPLACE "\n\\.SH .*" "" exit_section "${exit_section}")
file(READ ${EXIT_CODES} header)
string(REGEX MATCHALL "= [0-9]+" host_codes "${header}")
string(REPLACE "= " "" host_codes "${host_codes}")
foreach(code IN LISTS host_codes ITEMS 0 203 255 5 6 101 160)
  if(NOT exit_section MATCHES "(^|[^0-9])${code}([^0-9]|$)")
    list(APPEND missing "exit code ${code}")
  endif()
endforeach()

string(REGEX MATCH "\n\\.TH [^\n]*" title "${man}")
if(NOT title MATCHES "\"${version}\"")
  list(APPEND missing "version '${version}' in the .TH line")
endif()

if(missing)
  list(JOIN missing "\n  " text)
  message(FATAL_ERROR "man page ${MAN} lacks:\n  ${text}")
endif()
message(STATUS "man page covers ${options} and exit codes ${host_codes}")
