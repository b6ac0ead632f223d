/*
 * Replays the recorded quads on a painter, leaving the list unchanged for another replay.
 */
#include "raytracer/QuadList.h"

#include "display/Painter.h"

void QuadList::issue(Painter& display) const
{
    for (const Quad& q : m_quads)
        display.drawGradientQuad(q.x, q.y, q.w, q.h, &q.topLeft, &q.topRight, &q.bottomRight, &q.bottomLeft);
}
