// Arbitrary bytes as the camera path "sheep.pth": loading, preparing and playing it back must
// stay in bounds, and a refused file must leave the path empty.
#include "camera/CameraPath.h"
#include "core/MessageBox.h"
#include "tests/support/AssetOverride.h"

#include <cstddef>
#include <cstdint>
#include <limits>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = []
    {
        MessageBox::setHook([](const MessageBox::Message&) { return false; });
        return true;
    }();
    (void)quiet;

    const AssetOverride asset(123, data, size);
    CameraPath path;
    const bool loaded = path.load("", "sheep.pth");
    if (!loaded && path.keyCount() != 0)
        __builtin_trap();
    if (loaded && static_cast<int64_t>(path.keyCount()) * 32 + 5 > static_cast<int64_t>(size))
        __builtin_trap(); // more keys than the bytes could hold
    path.prepare();

    PathKey pose;
    const int32_t times[] = {
        0, 1, 999, 2000, 31000, 123456, std::numeric_limits<int32_t>::max(), -1, std::numeric_limits<int32_t>::min()};
    for (int32_t t : times)
        path.evaluate(t, pose);
    for (int32_t i = 0; i < path.keyCount(); ++i)
    {
        const int32_t keyTime = path.key(i).time;
        path.evaluate(keyTime, pose);
        if (keyTime < std::numeric_limits<int32_t>::max())
            path.evaluate(keyTime + 1, pose);
        if (keyTime > std::numeric_limits<int32_t>::min())
            path.evaluate(keyTime - 1, pose);
    }
    return 0;
}
