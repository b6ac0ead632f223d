/*
 * Turns a typeface name and style into a font file's path and face index. The browser build looks
 * the name up in the fixed table of standIn and joins the file name to the packed folder; the
 * desktop build asks fontconfig for its closest match and does not consult the table. In both
 * builds a failure goes through fail, which leaves the reason in the caller's buffer.
 */
#include "display/FontFinder.h"

#include <cstdio>
#include <strings.h>

#ifndef __EMSCRIPTEN__
#include <fontconfig/fontconfig.h>
#endif

namespace
{

// Returns false so that a caller can report and leave in one statement; text beyond errorSize is
// cut off.
bool fail(char* error, size_t errorSize, const char* what, const char* typeface)
{
    std::snprintf(error, errorSize, "%s: %s", what, typeface);
    return false;
}

} // namespace

const char* FontFinder::standIn(const char* typeface, bool bold, bool italic)
{
    // Families as fontconfig's Liberation rules map them: metric-compatible stand-ins.
    struct Family
    {
        const char* typeface;
        const char* files[4]; // regular, bold, italic, bold italic
    };
    static const Family kFamilies[] = {
        {"Arial",
         {"LiberationSans-Regular.ttf", "LiberationSans-Bold.ttf", "LiberationSans-Italic.ttf",
          "LiberationSans-BoldItalic.ttf"}},
        {"Helvetica",
         {"LiberationSans-Regular.ttf", "LiberationSans-Bold.ttf", "LiberationSans-Italic.ttf",
          "LiberationSans-BoldItalic.ttf"}},
        {"Times New Roman",
         {"LiberationSerif-Regular.ttf", "LiberationSerif-Bold.ttf", "LiberationSerif-Italic.ttf",
          "LiberationSerif-BoldItalic.ttf"}},
        {"Courier New",
         {"LiberationMono-Regular.ttf", "LiberationMono-Bold.ttf", "LiberationMono-Italic.ttf",
          "LiberationMono-BoldItalic.ttf"}},
    };
    if (typeface == nullptr)
        return nullptr;
    for (const Family& family : kFamilies)
    {
        // Case is ignored, and the style forms an index: bold adds 1 and italic 2, so bold italic
        // takes entry 3.
        if (strcasecmp(family.typeface, typeface) == 0)
            return family.files[(bold ? 1 : 0) + (italic ? 2 : 0)];
    }
    return nullptr;
}

bool FontFinder::find(const char* typeface, bool bold, bool italic, char* path, size_t pathSize, int32_t& faceIndex,
                      char* error, size_t errorSize)
{
    faceIndex = 0;
#ifdef __EMSCRIPTEN__
    const char* file = standIn(typeface, bold, italic);
    if (file == nullptr)
        return fail(error, errorSize, "No packed font stands in for the typeface", typeface);
    std::snprintf(path, pathSize, "%s/%s", kPackedFolder, file);
    return true;
#else
    if (!FcInit())
        return fail(error, errorSize, "Fontconfig could not be initialised", typeface);
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr)
        return fail(error, errorSize, "Out of memory while looking up the typeface", typeface);
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(typeface));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // FcFontMatch expects a pattern that has been through both substitutions; the configured rules
    // add the families that may replace one that is not installed.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    FcChar8* file = nullptr;
    if (match == nullptr || FcPatternGetString(match, FC_FILE, 0, &file) != FcResultMatch || file == nullptr)
    {
        if (match != nullptr)
            FcPatternDestroy(match);
        return fail(error, errorSize, "No installed font matches the typeface", typeface);
    }
    // Stays 0, the first face in the file, when the match carries no index.
    int index = 0;
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    faceIndex = index;
    // file points into storage owned by match, so the path is copied out before match is
    // destroyed.
    std::snprintf(path, pathSize, "%s", reinterpret_cast<const char*>(file));
    FcPatternDestroy(match);
    return true;
#endif
}
