#pragma once

#include <cstdint>

// Read-only, file-like access to one asset linked into the program, opened by its file name
// ("red011.tga", "Textures/Red011.Tga" and "RED011_TGA" all name the same asset).
class ResourceStream
{
public:
    // Longest file name handled; a longer name matches no asset.
    static constexpr int32_t s_maxNameLength = 499;

    ResourceStream() = default;
    virtual ~ResourceStream() = default;

    ResourceStream(const ResourceStream&) = delete;
    ResourceStream& operator=(const ResourceStream&) = delete;

    // Finds the asset and rewinds to its start. An unknown name shows "UNKNOWN RESOURCE" and
    // returns false with the stream unchanged. The mode is ignored (callers pass "rb").
    bool open(const char* name, const char* mode);

    // Copies up to elementSize * count bytes from the current position, advances the position
    // by the full request and returns the number of bytes copied.
    int32_t read(void* buffer, int32_t elementSize, int32_t count);

    // Mode 0: from the start, 1: from the current position, 2: from the end; any other mode
    // changes nothing. No bounds check: read copes with any position. Always returns 0.
    int32_t seek(int32_t offset, int32_t mode);

    int32_t tell() const { return m_position; }

    // Nothing to release: the bytes belong to the program image.
    void close() {}

    // Normalises a file name to its table key: the part after the last '/' or '\', upper
    // case (a to z only), '.' replaced by '_'. Returns false when the name is longer than
    // s_maxNameLength; key must hold s_maxNameLength + 1 characters.
    static bool normaliseName(const char* name, char* key);

    // Resource identifier of the asset a file name refers to, 0 for none.
    static int32_t identifierOf(const char* name);

    int32_t size() const { return m_size; }
    int32_t resource() const { return m_resource; }

private:
    int32_t m_position = 0;
    int32_t m_size = 0;
    int32_t m_resource = 0; // identifier of the open asset, 0 before one is found
    const unsigned char* m_data = nullptr;
};
