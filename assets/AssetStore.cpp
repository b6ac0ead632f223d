/*
 * Lookups try a replacement slot first and then scan the linked table from the front, so the first
 * entry with a matching identifier wins.
 */
#include "assets/AssetStore.h"

AssetStore::Override AssetStore::s_overrides[s_lastIdentifier - s_firstIdentifier + 1] = {};

bool AssetStore::find(int32_t identifier, const unsigned char*& data, int32_t& size)
{
    if (identifier >= s_firstIdentifier && identifier <= s_lastIdentifier)
    {
        const Override& replaced = s_overrides[identifier - s_firstIdentifier];
        if (replaced.active)
        {
            // An active override with null data makes the asset count as missing, even when the
            // linked table holds it.
            if (replaced.data == nullptr)
                return false;
            data = replaced.data;
            size = replaced.size;
            return true;
        }
    }
    for (int32_t i = 0; i < s_entryCount; ++i)
    {
        if (s_entries[i].identifier == identifier)
        {
            data = s_entries[i].begin;
            size = static_cast<int32_t>(s_entries[i].end - s_entries[i].begin);
            return true;
        }
    }
    return false;
}

int32_t AssetStore::entryCount()
{
    return s_entryCount;
}

const AssetStore::Entry& AssetStore::entry(int32_t index)
{
    return s_entries[index];
}
