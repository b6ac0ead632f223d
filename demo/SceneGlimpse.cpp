#include "demo/SceneGlimpse.h"

#include "display/Display.h"
#include "raytracer/Scene.h"

RendererSettings SceneGlimpse::settingsFor(const RendererSettings& scene)
{
    RendererSettings glimpse = scene;
    glimpse.firstBlockPixels = kBlockPixels;
    glimpse.finestBlockPixels = kFinestPixels;
    glimpse.supersample = 1;
    glimpse.lensFlares = false;
    return glimpse;
}

void SceneGlimpse::draw(Display& display, Scene& scene, int32_t sceneTimeMs)
{
    const RendererSettings own = scene.settings();
    scene.setSettings(settingsFor(own));
    scene.render(display, sceneTimeMs);
    scene.setSettings(own);
    display.darkenRect(0, 0, display.width(), display.height(), 1.0f - kBrightness);
}
