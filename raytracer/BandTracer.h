#pragma once

#include <cstdint>
#include <vector>

#include "geometry/Vector3.h"
#include "raytracer/PacketKernels.h"
#include "raytracer/PacketWorld.h"

class Primitive;

// One worker's working storage for tracing bands in packets: the packet copy of its world,
// the sample points waiting to be traced, the blocks of the level being refined and the lane
// arrays of one chunk of rays. Kept from frame to frame so that nothing is allocated once
// the lists have grown to a frame's needs.
class BandTracer {
public:
    // Rays traced together; a multiple of the widest vector.
    static constexpr int32_t kChunk = 64;
    static_assert(kChunk % PacketKernels::kMaxLanes == 0);

    struct Block {
        int32_t x0, y0, x1, y1;
    };
    struct Pending {
        int32_t x, y, index; // sample point and its index in the grid
    };

    PacketWorld m_packetWorld;
    int64_t m_packetRays = 0; // camera rays traced in packets so far
    std::vector<Pending> m_pending;
    std::vector<Block> m_blocks;
    std::vector<Block> m_nextBlocks;

    // Camera rays of the chunk and their nearest hits.
    float m_dx[kChunk], m_dy[kChunk], m_dz[kChunk];
    int32_t m_hit[kChunk];
    float m_t[kChunk];
    // What the shading of each hit needs.
    Primitive* m_primitive[kChunk];
    Vector3 m_point[kChunk], m_toEye[kChunk], m_normal[kChunk], m_surface[kChunk], m_sum[kChunk];
    // Shadow rays towards one light, for the lanes that are lit.
    float m_ox[kChunk], m_oy[kChunk], m_oz[kChunk];
    float m_lx[kChunk], m_ly[kChunk], m_lz[kChunk];
    float m_distanceSq[kChunk];
    int32_t m_shaded[kChunk];
    int32_t m_shadowed[kChunk];
    int32_t m_lane[kChunk];
};
