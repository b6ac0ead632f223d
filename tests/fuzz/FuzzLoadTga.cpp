// Arbitrary bytes as the TGA asset "red011.tga": the loader must accept or refuse them without
// reading or writing out of bounds, and a loaded image must sample anywhere.
#include "assets/ImageTexture.h"
#include "core/MessageBox.h"
#include "tests/support/AssetOverride.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = []
    {
        MessageBox::setHook([](const MessageBox::Message&) { return false; });
        return true;
    }();
    (void)quiet;

    const AssetOverride asset(110, data, size);
    ImageTexture texture;
    if (texture.loadTGA("red011.tga") == 1)
    {
        const float coordinates[] = {0.0f, 0.5f, -1.5f, 1e6f, 3e9f, -7.25f};
        Vector3 colour(0.0f, 0.0f, 0.0f);
        for (float u : coordinates)
            for (float v : coordinates)
                texture.sample(u, v, colour);
        texture.sample(static_cast<float>(texture.width() - 1), static_cast<float>(texture.height() - 1), colour);
        // Read the last texel directly so a short pixel buffer cannot go unnoticed.
        uint32_t last = 0;
        std::memcpy(&last, texture.pixels() + (texture.width() * texture.height() - 1), 4);
        (void)last;
    }
    else if (texture.pixels() != nullptr)
    {
        __builtin_trap(); // a failed load must leave no pixels
    }
    return 0;
}
