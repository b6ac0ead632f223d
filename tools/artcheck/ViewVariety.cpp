/*
 * Sorts camera samples into cells of direction and distance round the subject and compares them to
 * tell how varied the views are. Samples are added first, and both results are worked out afresh
 * from that list at each call. Their time order matters to both, as one looks for unbroken runs in
 * a cell and the other stops at the first sample too recent to count.
 */
#include "tools/artcheck/ViewVariety.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace
{

constexpr double kDegree = 3.141592653589793 / 180.0;

} // namespace

void ViewVariety::add(int32_t t, const Vector3& eye, const Vector3& forward, const Vector3& subject)
{
    assert(m_samples.empty() || t > m_samples.back().t);
    const Vector3 d = eye.minus(subject);
    // The lower limit keeps the division and the logarithm below finite when the eye is at the
    // subject.
    const double distance = std::max(1e-6, std::sqrt(static_cast<double>(d.dot(d))));
    // Azimuth about the vertical (up is -y), elevation above the subject.
    const double azimuth = std::atan2(static_cast<double>(d.x), -static_cast<double>(d.z)) / kDegree;
    const double elevation = std::asin(std::clamp(-d.y / distance, -1.0, 1.0)) / kDegree;
    Sample s{t, eye, forward, {}, distance};
    // Rounding down keeps -10 and 10 degrees apart in cells -1 and 0, where truncation would put
    // both in 0.
    s.cell[0] = static_cast<int>(std::floor(azimuth / kAzimuthStep));
    s.cell[1] = static_cast<int>(std::floor(elevation / kElevationStep));
    s.cell[2] = static_cast<int>(std::floor(std::log(distance) / std::log(kDistanceFactor)));
    m_samples.push_back(s);
}

int ViewVariety::setUps() const
{
    std::vector<std::vector<int>> held;
    size_t start = 0;
    for (size_t i = 1; i <= m_samples.size(); ++i)
    {
        const bool ends =
            i == m_samples.size() || !std::equal(m_samples[i].cell, m_samples[i].cell + 3, m_samples[start].cell);
        if (!ends)
            continue;
        const int32_t last = m_samples[i - 1].t;
        // A run lasts until the first sample outside it: 0 to 3 s in one cell and another cell at
        // 4 s make 4000 ms, just held. The final run ends at its own last sample.
        const int32_t next = i < m_samples.size() ? m_samples[i].t : last;
        if (next - m_samples[start].t >= kHeld)
        {
            const std::vector<int> cell(m_samples[start].cell, m_samples[start].cell + 3);
            if (std::find(held.begin(), held.end(), cell) == held.end())
                held.push_back(cell);
        }
        start = i;
    }
    return static_cast<int>(held.size());
}

double ViewVariety::repeated() const
{
    if (m_samples.empty())
        return 0.0;
    const double sameTurn = std::cos(kSameTurn * kDegree);
    int repeats = 0;
    for (const Sample& s : m_samples)
    {
        for (const Sample& earlier : m_samples)
        {
            if (s.t - earlier.t < kLater)
                break;
            const Vector3 d = s.eye.minus(earlier.eye);
            if (std::sqrt(d.dot(d)) <= kSameReach * s.distance && s.forward.dot(earlier.forward) >= sameTurn)
            {
                ++repeats;
                break;
            }
        }
    }
    return static_cast<double>(repeats) / m_samples.size();
}
