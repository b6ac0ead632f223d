#pragma once

#include <cstdio>
#include <string>

#include <sys/stat.h>

// A file a program reads, named on its command line, opened so that it cannot hang the
// program: opened without blocking (a pipe with no writer would wait in open() for ever),
// then refused at once unless it is a regular file.
class InputFile
{
public:
    // The file open for reading at its start with its status in `info`, or nullptr with the
    // reason in `error` ("it is a folder", "it is not a regular file (a pipe)", the system's).
    static std::FILE* openRegular(const std::string& path, struct stat& info, std::string& error);
};
