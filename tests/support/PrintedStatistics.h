/*
 * Lets tests compare the printed table as a string, by way of a temporary file; empty if that file
 * cannot be made.
 */
#pragma once

#include <cstdio>
#include <string>

#include "demo/FrameStatistics.h"
#include "tests/support/CapturedText.h"

// The table FrameStatistics::print writes, as text.
inline std::string printedStatistics(const FrameStatistics& statistics)
{
    std::FILE* f = std::tmpfile();
    if (f == nullptr)
        return {};
    statistics.print(f);
    std::string text = readAll(f);
    std::fclose(f);
    return text;
}
