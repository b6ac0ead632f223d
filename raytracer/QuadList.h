#pragma once

#include <cstdint>
#include <vector>

#include "geometry/Vector3.h"

class Painter;

// Gradient quads recorded in drawing order, to be issued later to a display. Clearing keeps
// the storage, so a list reused every frame stops allocating once it has grown.
class QuadList
{
public:
    struct Quad
    {
        int32_t x, y, w, h;
        Vector3 topLeft, topRight, bottomRight, bottomLeft;
    };

    void clear() { m_quads.clear(); }
    void add(int32_t x, int32_t y, int32_t w, int32_t h, const Vector3& topLeft, const Vector3& topRight,
             const Vector3& bottomRight, const Vector3& bottomLeft)
    {
        m_quads.push_back(Quad{x, y, w, h, topLeft, topRight, bottomRight, bottomLeft});
    }
    const std::vector<Quad>& quads() const { return m_quads; }
    // Draws every quad, in the order recorded.
    void issue(Painter& display) const;

private:
    std::vector<Quad> m_quads;
};
