#pragma once

#include <cstdint>

#include "raytracer/RendererSettings.h"

class Display;
class Scene;
class SceneRenderer;

// The remastered look's picture behind a title card and the intro: the scene that comes next,
// running before its start with its camera already moving (a frame at a negative time),
// traced coarsely (soft, as if out of focus, and at a small part of a frame's cost) and dimmed
// so that the white text over it keeps its contrast.
class SceneGlimpse
{
public:
    // Corners are traced every kBlockPixels, and blocks whose corners differ are split once,
    // down to kFinestPixels: a soft picture whose outlines step by kFinestPixels, not by whole
    // blocks, at about 1 / kBlockPixels^2 of the rays of a frame at 1-pixel detail plus those
    // along the outlines. No lens flares.
    static constexpr int32_t kBlockPixels = 8;
    static constexpr int32_t kFinestPixels = 4;
    // The share of the traced picture's brightness left after dimming.
    static constexpr float kBrightness = 0.42f;

    // The settings a glimpse is traced with, from those the scene draws its own frames with.
    static RendererSettings settingsFor(const RendererSettings& scene);

    // Draws the scene (play order index k) at sceneTimeMs with the glimpse's settings made from
    // the renderer's, then dims it.
    static void draw(Display& display, SceneRenderer& renderer, Scene& scene, int32_t k, int32_t sceneTimeMs);
};
