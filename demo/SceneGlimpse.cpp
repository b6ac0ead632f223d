/*
 * Draws a scene through its own renderer with a coarser copy of that renderer's settings, then
 * darkens the whole display.
 */
#include "demo/SceneGlimpse.h"

#include "display/Display.h"
#include "raytracer/SceneRenderer.h"

RendererSettings SceneGlimpse::settingsFor(const RendererSettings& scene)
{
    RendererSettings glimpse = scene;
    glimpse.firstBlockPixels = kBlockPixels;
    glimpse.finestBlockPixels = kFinestPixels;
    glimpse.supersample = 1;
    glimpse.lensFlares = false;
    return glimpse;
}

void SceneGlimpse::draw(Display& display, SceneRenderer& renderer, Scene& scene, int32_t k, int32_t sceneTimeMs)
{
    renderer.render(display, scene, sceneTimeMs, k, settingsFor(renderer.settings()));
    // The darkening amount is the share taken away: 1 - 0.42 = 0.58.
    display.darkenRect(0, 0, display.width(), display.height(), 1.0f - kBrightness);
}
