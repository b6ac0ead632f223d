/*
 * Replays the recorded quads onto a display without changing the list.
 */
#include "raytracer/QuadList.h"

#include "display/Display.h"

void QuadList::issue(Display& display) const
{
    for (const Quad& q : m_quads)
        display.drawGradientQuad(q.x, q.y, q.w, q.h, &q.topLeft, &q.topRight, &q.bottomRight, &q.bottomLeft);
}
