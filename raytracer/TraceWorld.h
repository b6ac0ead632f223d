#pragma once

#include <cstdint>

class Light;
class Primitive;

// The lists one ray tracer works on: the scene's own, or a worker's copy of them. The tracer
// writes per-hit fields into these primitives and shadow caches into these lights, so a
// world serves one thread at a time.
struct TraceWorld
{
    Primitive* const* spheres = nullptr;
    int32_t sphereCount = 0;
    Primitive* const* planes = nullptr;
    int32_t planeCount = 0;
    Primitive* const* cylinders = nullptr;
    int32_t cylinderCount = 0;
    Light* const* lights = nullptr;
    int32_t lightCount = 0;
};
