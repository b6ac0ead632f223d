#pragma once

#include <cstdint>

// The assets linked into the program (see assets/CMakeLists.txt), found by resource identifier.
// The bytes belong to the program image: nothing is allocated, nothing is ever freed.
class AssetStore
{
public:
    struct Entry
    {
        int32_t identifier;
        const char* fileName;
        const unsigned char* begin;
        const unsigned char* end;
    };

    // The bytes of the asset with this identifier; false (outputs untouched) when there is none.
    static bool find(int32_t identifier, const unsigned char*& data, int32_t& size);

    // The linked table, in build order.
    static int32_t entryCount();
    static const Entry& entry(int32_t index);

private:
    // Tests put bytes of their own in place of an asset (tests/assets/AssetOverride.h).
    friend class AssetOverride;

    static constexpr int32_t s_firstIdentifier = 110;
    static constexpr int32_t s_lastIdentifier = 125;

    struct Override
    {
        bool active;
        const unsigned char* data;
        int32_t size;
    };

    static const Entry s_entries[];
    static const int32_t s_entryCount;
    static Override s_overrides[s_lastIdentifier - s_firstIdentifier + 1];
};
