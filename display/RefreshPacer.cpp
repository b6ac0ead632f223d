#include "display/RefreshPacer.h"

#include <algorithm>
#include <cmath>

RefreshPacer::RefreshPacer(int32_t refreshHz) : m_interval(1.0 / (refreshHz > 0 ? refreshHz : 60)) {}

double RefreshPacer::waitBeforeShowing(double now)
{
    if (m_tick < 0)
    {
        m_origin = now;
        m_tick = 0;
        return 0.0;
    }
    // A frame ready within a microsecond of a tick is shown on that tick (the clock's and the
    // division's rounding must not cost a whole refresh).
    constexpr double kOnTick = 1e-6;
    const double ticks = std::ceil((now - m_origin) / m_interval - kOnTick / m_interval);
    const int64_t tick = std::max(static_cast<int64_t>(ticks), m_tick + 1);
    m_tick = tick;
    return std::max(0.0, m_origin + static_cast<double>(tick) * m_interval - now);
}
