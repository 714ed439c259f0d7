# Checks that the newest changelog entry and the newest AppStream release are
# the project's version, so that a new version cannot be packaged under the
# old entries.
# cmake -DVERSION=x.y.z -DCHANGELOG=packaging/changelog -DMETAINFO=packaging/ID.metainfo.xml -P this
file(STRINGS ${CHANGELOG} first LIMIT_COUNT 1)
string(REPLACE "." "[.]" version_re "${VERSION}")
if(NOT first MATCHES "^vorlund \\(${version_re}\\) ")
  message(FATAL_ERROR "${CHANGELOG} begins '${first}', not the entry of vorlund ${VERSION}")
endif()
file(READ ${METAINFO} metainfo)
if(NOT metainfo MATCHES "<releases>[ \n]*<release version=\"([^\"]*)\"")
  message(FATAL_ERROR "${METAINFO} has no release")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL VERSION)
  message(FATAL_ERROR "${METAINFO}'s newest release is ${CMAKE_MATCH_1}, not ${VERSION}")
endif()
