#pragma once

#include "assets/AssetStore.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

// For tests only: while alive, the asset with the given identifier consists of the bytes
// passed in (copied), so loaders can be run on any input through their usual file names.
// AssetOverride::missing(identifier) makes the store report the asset as absent instead.
class AssetOverride
{
public:
    AssetOverride(int32_t identifier, const void* data, size_t size) : m_identifier(identifier)
    {
        const unsigned char* bytes = static_cast<const unsigned char*>(data);
        m_bytes.assign(bytes, bytes + size);
        install(true);
    }

    AssetOverride(int32_t identifier, const std::vector<unsigned char>& bytes)
        : AssetOverride(identifier, bytes.data(), bytes.size())
    {
    }

    ~AssetOverride() { slot() = m_previous; }

    AssetOverride(const AssetOverride&) = delete;
    AssetOverride& operator=(const AssetOverride&) = delete;

    static AssetOverride missing(int32_t identifier) { return AssetOverride(identifier); }

private:
    explicit AssetOverride(int32_t identifier) : m_identifier(identifier) { install(false); }

    AssetStore::Override& slot() { return AssetStore::s_overrides[m_identifier - AssetStore::s_firstIdentifier]; }

    void install(bool present)
    {
        m_previous = slot();
        AssetStore::Override& replaced = slot();
        replaced.active = true;
        // A non-null pointer even for zero bytes: an empty asset is still present.
        static const unsigned char nothing = 0;
        replaced.data = present ? (m_bytes.empty() ? &nothing : m_bytes.data()) : nullptr;
        const size_t limit = static_cast<size_t>(std::numeric_limits<int32_t>::max());
        replaced.size = static_cast<int32_t>(m_bytes.size() < limit ? m_bytes.size() : limit);
    }

    int32_t m_identifier;
    std::vector<unsigned char> m_bytes;
    AssetStore::Override m_previous{};
};
