# Writes the Debian changelog of the package (gzipped, as lintian wants it), run by the build
# (cmake -P) whenever the build's version changes:
#   VERSION_FILE  BuildVersion.txt    SOURCE_DIR  the source tree    MAINTAINER  "Name <address>"
#   OUTPUT        the changelog.gz to write      GZIP        the gzip program
# The entry's date is the commit's, so that the same commit gives the same file.
file(STRINGS "${VERSION_FILE}" version LIMIT_COUNT 1)
set(date "")
find_program(GIT_EXECUTABLE git)
if(GIT_EXECUTABLE AND EXISTS "${SOURCE_DIR}/.git")
  execute_process(COMMAND "${GIT_EXECUTABLE}" -C "${SOURCE_DIR}" log -1 --format=%aD
    OUTPUT_VARIABLE date OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()
if(date STREQUAL "")
  string(TIMESTAMP date "%a, %d %b %Y %H:%M:%S +0000" UTC)
endif()
string(REGEX REPLACE "\\.gz$" "" text_file "${OUTPUT}")
file(WRITE "${text_file}"
  "quorvinal (${version}) unstable; urgency=medium\n\n"
  "  * Built from the Quorvinal sources, version ${version}.\n\n"
  " -- ${MAINTAINER}  ${date}\n")
execute_process(COMMAND "${GZIP}" -9nf "${text_file}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gzip could not compress ${text_file}")
endif()
