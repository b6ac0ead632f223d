#pragma once

#include <cstdint>

// What the timeline draws its scenes with: scene k's frame (play order) at a scene time, and
// in the remastered look its glimpse behind the title card and the intro (SceneGlimpse). A
// place without a scene draws nothing.
class ScenePlayer
{
public:
    virtual ~ScenePlayer() = default;
    virtual void drawScene(int32_t k, int32_t sceneTimeMs) = 0;
    virtual void drawGlimpse(int32_t k, int32_t sceneTimeMs) = 0;
};
