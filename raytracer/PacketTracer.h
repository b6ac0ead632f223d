#pragma once

#include <cstdint>

#include "geometry/Vector3.h"
#include "raytracer/PacketLanes.h"

class PacketWorld;
class World;

// One worker's packet tracer: camera rays traced a chunk at a time on vector lanes (nearest
// hits, mirror bounces and shadow rays), the rest per ray, giving exactly the colours of the
// scalar RayTracer. It only reads the world (through the frame's PacketWorld and the
// primitives' const surface queries), so any number of workers share one world and snapshot.
class alignas(64) PacketTracer
{
public:
    static constexpr int32_t kChunk = 64; // rays traced together; a multiple of the widest vector
    static_assert(kChunk % PacketKernels::kMaxLanes == 0);
    static_assert(kChunk <= PacketKernels::kLitCapacity);

    // Colours of count camera rays from eye, the point last given to the world's setRayOrigin,
    // and from which the snapshot was built: directions(first, n, dx, dy, dz) gives the
    // directions of rays first .. first + n - 1, store(i, const Vector3&) takes ray i's colour.
    // Rays go a chunk at a time.
    template <typename Directions, typename Store>
    void traceRays(const World& world, const PacketWorld& snapshot, const Vector3& eye, int32_t count,
                   Directions directions, Store store)
    {
        for (int32_t first = 0; first < count; first += kChunk)
        {
            const int32_t n = count - first < kChunk ? count - first : kChunk;
            directions(first, n, m_camera.dx, m_camera.dy, m_camera.dz);
            traceChunk(world, snapshot, n, eye);
            const PacketKernels::MaterialLanes& colours = m_camera.material;
            for (int32_t i = 0; i < n; ++i)
                store(first + i, Vector3(colours.sumX[i], colours.sumY[i], colours.sumZ[i]));
        }
    }

    // Camera rays traced so far.
    int64_t rayCount() const { return m_rays; }
    // Shadow rays (one per lit hit and light) and mirror rays traced so far.
    int64_t shadowRayCount() const { return m_shadowRays; }
    int64_t mirrorRayCount() const { return m_mirrorRays; }

private:
    // One level of rays: the chunk's camera rays, or the mirror bounces of some of them.
    struct Lanes
    {
        float ox[kChunk], oy[kChunk], oz[kChunk]; // origins
        float dx[kChunk], dy[kChunk], dz[kChunk];
        int32_t hit[kChunk];
        float t[kChunk];
        int32_t from[kChunk]; // bounces: the camera lane each one leaves
        // What the shading of each hit needs, and the colours.
        PacketKernels::SurfaceLanes at;
        PacketKernels::MaterialLanes material;
    };

    // The chunk's rays from the camera lanes' directions; colours into their sums.
    void traceChunk(const World& world, const PacketWorld& snapshot, int32_t count, const Vector3& eye);
    // Lighting of the lanes' hits (their nearest hits found): the sums without any mirror term.
    // fromEye: camera rays, whose origins are all the prepared camera origin.
    void shadeLanes(const World& world, const PacketWorld& snapshot, Lanes& lanes, bool fromEye, int32_t count);
    // The backdrop's haze over the lanes' hits, once their colours (mirror terms included) are
    // whole, as trace adds it.
    void haze(const World& world, Lanes& lanes, int32_t count);

    int64_t m_rays = 0;
    int64_t m_shadowRays = 0;
    int64_t m_mirrorRays = 0;
    Lanes m_camera;
    Lanes m_bounce;
    // The lit hits of one level, for the lighting kernels, and the lane each came from.
    PacketKernels::LitLanes m_lit;
    int32_t m_lane[kChunk];
};
