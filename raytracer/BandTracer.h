#pragma once

#include <cstdint>
#include <vector>

#include "display/SampleGrid.h"
#include "geometry/Vector3.h"
#include "raytracer/PacketKernels.h"
#include "raytracer/CacheLineAllocator.h"
#include "raytracer/PacketWorld.h"

class Primitive;

// One level of rays: the chunk's camera rays, or the mirror bounces of some of them.
struct BandTracerLanes
{
    static constexpr int32_t kChunk = 64; // rays traced together; a multiple of the widest vector
    static_assert(kChunk % PacketKernels::kMaxLanes == 0);

    float m_ox[kChunk], m_oy[kChunk], m_oz[kChunk]; // origins (bounces only)
    float m_dx[kChunk], m_dy[kChunk], m_dz[kChunk];
    int32_t m_hit[kChunk];
    float m_t[kChunk];
    int32_t m_from[kChunk]; // bounces: the camera lane each one leaves
    // What the shading of each hit needs.
    Primitive* m_primitive[kChunk];
    Vector3 m_point[kChunk], m_toEye[kChunk], m_normal[kChunk], m_surface[kChunk];
    Vector3 m_sum[kChunk];
};

// One worker's working storage for tracing bands: the rows of its band, the packet copy of its world,
// the sample points waiting to be traced, the blocks of the level being refined and the lane
// arrays of one chunk of rays. Kept from frame to frame so that nothing is allocated once
// the lists have grown to a frame's needs. The tracer and its lists take whole cache lines,
// so that no other worker's writes land on the lines this worker writes for every sample.
class alignas(64) BandTracer
{
public:
    static constexpr int32_t kChunk = BandTracerLanes::kChunk;

    struct Block
    {
        int32_t x0, y0, x1, y1;
    };
    struct Pending
    {
        int32_t x, y;    // sample point
        Vector3* colour; // where its colour goes in the grid
    };

    PacketWorld m_packetWorld;
    int64_t m_packetRays = 0;    // camera rays traced in packets so far
    int64_t m_tracedSamples = 0; // sample points traced so far, in packets or one by one
    std::vector<SampleGrid::Row, CacheLineAllocator<SampleGrid::Row>> m_rows; // the band being traced
    std::vector<Pending, CacheLineAllocator<Pending>> m_pending;
    std::vector<Block, CacheLineAllocator<Block>> m_blocks;
    std::vector<Block, CacheLineAllocator<Block>> m_nextBlocks;

    using Lanes = BandTracerLanes;
    Lanes m_camera;
    Lanes m_bounce;

    // The lit hits of one level, for the lighting kernels, and the lane each came from.
    PacketKernels::LitLanes m_lit;
    int32_t m_lane[kChunk];
    static_assert(kChunk <= PacketKernels::kLitCapacity);
};
