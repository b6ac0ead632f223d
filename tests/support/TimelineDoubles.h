#pragma once

#include <cstdint>

#include "demo/CreditsScroller.h"
#include "demo/ScenePlayer.h"
#include "tests/support/CallRecordingDisplay.h"

// Stand-ins for the scenes and the credits that leave a marker in the display's call list, so
// one list shows what the timeline drew and in which order: a scene's frame (or its glimpse)
// is a gradient quad with x = scene number and y = scene time, the credits a textured quad
// with y = credits time.
class MarkerPlayer : public ScenePlayer
{
public:
    explicit MarkerPlayer(Painter& display) : m_display(display) {}
    void drawScene(int32_t k, int32_t sceneTimeMs) override
    {
        const Vector3 black(0.0f, 0.0f, 0.0f);
        m_display.drawGradientQuad(k, sceneTimeMs, 0, 0, &black, &black, &black, &black);
    }
    void drawGlimpse(int32_t k, int32_t sceneTimeMs) override { drawScene(k, sceneTimeMs); }

private:
    Painter& m_display;
};

class MarkerCredits : public CreditsScroller
{
public:
    void draw(Painter& display, int32_t timeMs) override
    {
        const Vector3 white(1.0f, 1.0f, 1.0f);
        display.drawTexturedQuad(-1, timeMs, 0, 0, 0, &white);
    }
};
