#pragma once

#include <cstdint>

#include "raytracer/Scene.h"
#include "demo/CreditsScroller.h"
#include "tests/support/CallRecordingDisplay.h"

// Stand-ins for the scenes and the credits that leave a marker in the display's call list, so
// one list shows what the timeline drew and in which order: a scene's frame is a gradient quad
// with x = scene number and y = scene time, the credits a textured quad with y = credits time.
class MarkerScene : public Scene
{
public:
    explicit MarkerScene(int32_t number) : m_number(number) {}
    void render(Display& display, int32_t timeMs) override
    {
        const Vector3 black(0.0f, 0.0f, 0.0f);
        display.drawGradientQuad(m_number, timeMs, 0, 0, &black, &black, &black, &black);
    }

private:
    int32_t m_number;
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

// The six marker scenes in play order.
struct MarkerScenes
{
    MarkerScene s0{0}, s1{1}, s2{2}, s3{3}, s4{4}, s5{5};
    Scene* list[6] = {&s0, &s1, &s2, &s3, &s4, &s5};
};
