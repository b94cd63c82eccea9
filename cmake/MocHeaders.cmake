# The set of the tree's headers, as a list file of the build tree (TRV_HEADER_SET), so that AUTOMOC
# looks again when a header is added or removed.
#
# CMake 3.25's Ninja generator re-runs a target's AUTOMOC step only when a file of its dependency
# file changed: the sources it scanned and the list files of the target's folder. A header added
# to an existing build folder is globbed (CONFIGURE_DEPENDS re-runs CMake, which lists it in the
# target's AutogenInfo.json) but is in no dependency file yet, so moc never sees it and a new
# Q_OBJECT class ends in "undefined reference to vtable". This file is included by every folder
# that has AUTOMOC targets (the top level and tests/): it becomes one of their list files, and it is
# rewritten only when the set of headers changed, so a build with nothing changed runs no moc at
# all, and one after a header was added or removed runs each target's AUTOMOC once.
file(GLOB_RECURSE _trv_headers CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/src/*.h ${CMAKE_SOURCE_DIR}/devservice/*.h ${CMAKE_SOURCE_DIR}/tests/*.h
  ${CMAKE_SOURCE_DIR}/bench/*.h ${CMAKE_SOURCE_DIR}/fuzz/*.h)
list(SORT _trv_headers)
string(REPLACE ";" "\n#   " _trv_body "${_trv_headers}")
set(_trv_body "# Made by cmake/MocHeaders.cmake: the headers AUTOMOC may look at (rewritten only when they change).\n#   ${_trv_body}\n")
set(TRV_HEADER_SET ${CMAKE_BINARY_DIR}/trv-header-set.cmake)
set(_trv_old "")
if(EXISTS ${TRV_HEADER_SET})
  file(READ ${TRV_HEADER_SET} _trv_old)
endif()
if(NOT _trv_old STREQUAL _trv_body)
  file(WRITE ${TRV_HEADER_SET} "${_trv_body}")
endif()
include(${TRV_HEADER_SET})
