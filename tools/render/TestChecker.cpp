/*
 * Picks the dark colour where the rounded coordinates have an odd sum, as at (0.6, 0).
 */
#include "tools/render/TestChecker.h"

#include <cmath>

void TestChecker::sample(float u, float v, Vector3& out) const
{
    const long iu = std::lround(std::floor(u + 0.5f));
    const long iv = std::lround(std::floor(v + 0.5f));
    out = ((iu + iv) & 1) ? m_dark : m_light;
}
