#pragma once

#include <cstdint>
#include <memory>
#include <string>

class Scene;

// The demo's six scenes by place and by name: what every program that shows a scene makes it
// from (the demo's assembly, the contact sheets, the measurements, the tests).
class DemoScenes
{
public:
    static constexpr int32_t kCount = 6;
    // The scenes' short names in play order: sheep, candy, music, tictac, pills, balance.
    static const char* const kNames[kCount];

    // Makes scene `index` (0 .. 5, play order); null for any other index.
    static std::unique_ptr<Scene> make(int32_t index);
    // Index of a scene by its short name; -1 when there is none.
    static int32_t index(const std::string& name);
};
