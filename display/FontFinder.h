#pragma once

#include <cstddef>
#include <cstdint>

// Finds the font file of a typeface in a style. On the desktop fontconfig chooses among the
// installed fonts (the Liberation families stand in for the Windows core fonts there); the
// browser build has no fontconfig and no installed fonts, so there the same Liberation files are
// packed into the page under kPackedFolder and chosen by the typeface's family.
class FontFinder
{
public:
    static constexpr const char* kPackedFolder = "/fonts";

    // Writes the file's path and face index. False when nothing matches, with the reason
    // ("what: typeface") in error.
    static bool find(const char* typeface, bool bold, bool italic, char* path, size_t pathSize, int32_t& faceIndex,
                     char* error, size_t errorSize);

    // The packed Liberation file name that stands in for a typeface in a style
    // ("LiberationSans-Bold.ttf" for bold Arial); null for a typeface with no stand-in.
    static const char* standIn(const char* typeface, bool bold, bool italic);
};
