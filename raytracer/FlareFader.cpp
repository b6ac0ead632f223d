/*
 * beginFrame() turns the time since the last frame into a step, which follow() then adds or
 * subtracts.
 */
#include "raytracer/FlareFader.h"

#include <algorithm>

void FlareFader::beginFrame(int32_t timeMs)
{
    const int64_t elapsed = static_cast<int64_t>(timeMs) - m_lastTimeMs;
    const bool jump = !m_started || elapsed < 0 || elapsed > kJumpMs;
    // After 50 ms the step is 50 / 200 = 0.25, a full fade in four such frames.
    m_step = jump ? 1.0f : static_cast<float>(elapsed) / static_cast<float>(kEaseMs);
    m_lastTimeMs = timeMs;
    m_started = true;
}

float FlareFader::follow(int32_t light, bool inSight)
{
    if (light < 0 || light >= kMaxLights)
        return inSight ? 1.0f : 0.0f;
    m_inSight[light] = inSight;
    float& s = m_shown[light];
    s = inSight ? std::min(1.0f, s + m_step) : std::max(0.0f, s - m_step);
    return s;
}
