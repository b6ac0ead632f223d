#pragma once

#include <cstdint>
#include <vector>

#include "geometry/Vector3.h"

// Corner colours of every sample point of a frame of blocks, varying from block to block as a
// traced frame's do: columns x rows points, row by row.
class BlockCorners
{
public:
    BlockCorners(int32_t columns, int32_t rows) : m_columns(columns), m_colours(static_cast<size_t>(columns) * rows)
    {
        for (int32_t j = 0; j < rows; ++j)
            for (int32_t i = 0; i < columns; ++i)
                m_colours[static_cast<size_t>(j) * columns + i] =
                    Vector3(static_cast<float>(i) / columns, static_cast<float>(j) / rows,
                            static_cast<float>((i * 7 + j * 3) % 16) / 16.0f);
    }
    const Vector3& at(int32_t i, int32_t j) const { return m_colours[static_cast<size_t>(j) * m_columns + i]; }

private:
    int32_t m_columns;
    std::vector<Vector3> m_colours;
};
