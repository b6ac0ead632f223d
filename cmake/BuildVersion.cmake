# Writes the build's version, run by the build on every build (cmake -P):
#   OUTPUT_DIR  folder of the generated files
#   SOURCE_DIR  the source tree (a git checkout or not)
#   BASE        the project's version, e.g. 1.0.0
# From a git checkout the version is BASE+git<commits>.g<commit>[.dirty], otherwise BASE alone.
# BuildVersion.h (for the programs) and BuildVersion.txt (for the package) are rewritten only
# when the text changes, so an unchanged checkout rebuilds nothing.
set(version "${BASE}")
find_program(GIT_EXECUTABLE git)
if(GIT_EXECUTABLE AND EXISTS "${SOURCE_DIR}/.git")
  execute_process(COMMAND "${GIT_EXECUTABLE}" -C "${SOURCE_DIR}" describe --always --dirty --abbrev=7 --exclude=*
    OUTPUT_VARIABLE described OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE described_status ERROR_QUIET)
  execute_process(COMMAND "${GIT_EXECUTABLE}" -C "${SOURCE_DIR}" rev-list --count HEAD
    OUTPUT_VARIABLE commits OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE commits_status ERROR_QUIET)
  if(described_status EQUAL 0 AND commits_status EQUAL 0 AND described MATCHES "^[0-9a-f]+(-dirty)?$")
    string(REPLACE "-dirty" ".dirty" described "${described}")
    set(version "${BASE}+git${commits}.g${described}")
  endif()
endif()

file(CONFIGURE OUTPUT "${OUTPUT_DIR}/BuildVersion.h.new" CONTENT [[
#pragma once

// The version of this build: the project's version, and the commit it was built from.
struct BuildVersion
{
    static constexpr const char* kText = "@version@";
};
]] @ONLY)
file(WRITE "${OUTPUT_DIR}/BuildVersion.txt.new" "${version}\n")
foreach(name BuildVersion.h BuildVersion.txt)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E copy_if_different "${OUTPUT_DIR}/${name}.new" "${OUTPUT_DIR}/${name}")
  file(REMOVE "${OUTPUT_DIR}/${name}.new")
endforeach()
