/*
 * Gives file-like reading over assets linked into the program. A file name is reduced to a key,
 * the key is looked up in a fixed table for an identifier, and AssetStore turns that into a
 * pointer and a size. After a successful open, read() and seek() only move a position over those
 * bytes, which stay where they are. The position may lie outside the asset, so read() checks it
 * before copying.
 */
#include "assets/ResourceStream.h"

#include "assets/AssetStore.h"
#include "core/MessageBox.h"

#include <cstring>
#include <limits>

namespace
{

struct AssetKey
{
    const char* key;
    int32_t identifier;
};

// Compared in this order; the first equal key wins.
constexpr AssetKey assetKeys[] = {
    {"COMP013_TGA", 115},     {"FLARE3_TGA", 118},     {"LIGHTFLARE_TGA", 117}, {"MARB009_TGA", 111},
    {"MULTI001_TGA", 113},    {"MUSIC023_TGA", 114},   {"DEZAZERUDIV_XM", 125}, {"RED011_TGA", 110},
    {"WOOD057_TGA", 112},     {"BALLSFALLS_PTH", 119}, {"CANDY1_PTH", 120},     {"MUSIC_PTH", 121},
    {"PILLS_PTH", 122},       {"SHEEP_PTH", 123},      {"TICTAC_PTH", 124},     {"SHEEP-CUT_PTH", 126},
    {"CANDY-CUT_PTH", 127},   {"MUSIC-CUT_PTH", 128},  {"TICTAC-CUT_PTH", 129}, {"PILLS-CUT_PTH", 130},
    {"BALANCE-CUT_PTH", 131},
};

// What the system says about a resource it cannot find.
constexpr const char* resourceNotFoundText = "The specified resource name cannot be found in the image file.";

// Positions are computed in 64 bits and clamped here, so a huge offset stops at the int32_t limit
// instead of wrapping round.
int32_t saturate(int64_t value)
{
    if (value > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

} // namespace

// Turns a path into a table key: "data/red011.tga" becomes "RED011_TGA". The key buffer needs
// s_maxNameLength + 1 bytes. The length limit applies to the whole path, directories included.
bool ResourceStream::normaliseName(const char* name, char* key)
{
    if (name == nullptr)
        name = "";
    // Looks one character past the limit, enough to tell a name that is too long without scanning
    // all of it.
    const size_t length = strnlen(name, s_maxNameLength + 1);
    if (length > static_cast<size_t>(s_maxNameLength))
    {
        key[0] = '\0';
        return false;
    }

    // Walk backwards: convert each character, stop at the first directory separator.
    size_t start = length;
    while (start > 0)
    {
        const char c = name[start - 1];
        if (c == '/' || c == '\\')
            break;
        --start;
    }
    size_t out = 0;
    for (size_t i = start; i < length; ++i)
    {
        char c = name[i];
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        else if (c == '.')
            c = '_';
        key[out++] = c;
    }
    key[out] = '\0';
    return true;
}

// Returns 0 for a null, overlong or unlisted name; no table entry uses 0.
int32_t ResourceStream::identifierOf(const char* name)
{
    char key[s_maxNameLength + 1];
    if (!normaliseName(name, key))
        return 0;
    for (const AssetKey& entry : assetKeys)
    {
        if (std::strcmp(key, entry.key) == 0)
            return entry.identifier;
    }
    return 0;
}

bool ResourceStream::open(const char* name, const char* /*mode*/)
{
    const int32_t identifier = identifierOf(name);
    if (identifier == 0)
    {
        MessageBox::show("Error", "UNKNOWN RESOURCE");
        return false;
    }

    const unsigned char* data = nullptr;
    int32_t size = 0;
    // A name in the table does not guarantee a linked asset, so this failure has its own message.
    if (!AssetStore::find(identifier, data, size))
    {
        m_resource = 0;
        MessageBox::show("Error", resourceNotFoundText);
        return false;
    }

    m_resource = identifier;
    m_data = data;
    m_size = size;
    m_position = 0;
    return true;
}

// Returns bytes copied, not elements. With 2 bytes left, a request for 4 copies 2 and leaves the
// rest of the buffer untouched.
int32_t ResourceStream::read(void* buffer, int32_t elementSize, int32_t count)
{
    const int64_t requested = static_cast<int64_t>(elementSize) * count;
    if (requested <= 0)
        return 0;

    int64_t copied = 0;
    if (m_data != nullptr && m_position >= 0 && m_position < m_size)
    {
        const int64_t remaining = static_cast<int64_t>(m_size) - m_position;
        copied = requested < remaining ? requested : remaining;
        std::memcpy(buffer, m_data + m_position, static_cast<size_t>(copied));
    }
    // Advances by the full request even when less was copied: in a 10-byte asset, reading 4 at
    // position 8 ends at 12, and the next read returns 0.
    m_position = saturate(static_cast<int64_t>(m_position) + requested);
    return static_cast<int32_t>(copied);
}

// Modes 0, 1 and 2 count from the start, the current position and the end. Another mode moves
// nothing, and the result is 0 in every case.
int32_t ResourceStream::seek(int32_t offset, int32_t mode)
{
    switch (mode)
    {
    case 0:
        m_position = offset;
        break;
    case 1:
        m_position = saturate(static_cast<int64_t>(m_position) + offset);
        break;
    case 2:
        m_position = saturate(static_cast<int64_t>(m_size) + offset);
        break;
    default:
        break;
    }
    return 0;
}
