#pragma once

#include <cstdio>
#include <string>

// Everything written to a temporary file, read back from its start (for output and error texts
// captured through FILE pointers).
inline std::string readAll(std::FILE* f)
{
    std::rewind(f);
    std::string text;
    char buffer[512];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        text.append(buffer, n);
    return text;
}
