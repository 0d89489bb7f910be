# The two revision texts of the version report, made at build time (see WriteRevision.cmake).
if(WIN32)
  # The Windows build carries no BOINC library, only its own module for BOINC's calls.
  set(ORV_BOINC_TEXT "none linked: the program's own Windows module for BOINC's client-side calls (init data, graphics segment, diagnostics)")
endif()
execute_process(COMMAND dpkg-query -W -f=\${Version} libboinc-app-dev
  OUTPUT_VARIABLE ORV_BOINC_PACKAGE_VERSION OUTPUT_STRIP_TRAILING_WHITESPACE
  ERROR_QUIET RESULT_VARIABLE _dpkg_result)
if(NOT _dpkg_result EQUAL 0 OR ORV_BOINC_PACKAGE_VERSION STREQUAL "")
  set(ORV_BOINC_PACKAGE_VERSION "unknown")
endif()
if(NOT WIN32)
file(STRINGS ${BOINC_INCLUDE_DIR}/version.h _boinc_version_line REGEX "define BOINC_VERSION_STRING")
string(REGEX REPLACE ".*\"([^\"]*)\".*" "\\1" ORV_BOINC_VERSION "${_boinc_version_line}")
endif()
cmake_host_system_information(RESULT ORV_BUILD_HOST QUERY HOSTNAME)
# A build from a copy of the sources (the Linux package is built in a Debian 11 root without the
# git checkout) is told the revision instead of asking git.
set(ORV_SOURCE_REVISION "" CACHE STRING "Source revision of the version report when the tree is no git checkout")

set(ORV_REVISION_HEADER ${CMAKE_BINARY_DIR}/generated/Revision.h)
add_custom_target(orv_revision ALL
  COMMAND ${CMAKE_COMMAND}
    -DSOURCE_DIR=${CMAKE_SOURCE_DIR}
    -DOUTPUT=${ORV_REVISION_HEADER}
    -DBUILD_HOST=${ORV_BUILD_HOST}
    -DBOINC_VERSION=${ORV_BOINC_VERSION}
    -DBOINC_PACKAGE_VERSION=${ORV_BOINC_PACKAGE_VERSION}
    "-DBOINC_TEXT=${ORV_BOINC_TEXT}"
    -DREVISION=${ORV_SOURCE_REVISION}
    -P ${CMAKE_SOURCE_DIR}/cmake/WriteRevision.cmake
  BYPRODUCTS ${ORV_REVISION_HEADER}
  COMMENT "Recording the source revision"
  VERBATIM)
