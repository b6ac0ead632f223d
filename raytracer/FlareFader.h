#pragma once

#include <array>
#include <cstdint>

// How much of each light's flare shows, from 0 (none) to 1 (full): a flare eases toward shown or
// hidden over kEaseMs of scene time instead of switching between two frames. Time steps of more
// than kJumpMs, or backwards (a seek, a new scene), set every flare straight to where it is going.
class FlareFader
{
public:
    static constexpr int32_t kEaseMs = 200;
    static constexpr int32_t kJumpMs = 1000;
    static constexpr int32_t kMaxLights = 1024; // a scene's light list holds at most this many

    // Starts the frame at timeMs: how far every flare may move in it.
    void beginFrame(int32_t timeMs);
    // The next frame sets every flare straight to where it is going, as the first one does.
    void restart() { m_started = false; }
    // The share of light i's flare shown this frame, moved toward 1 when it is in sight and
    // toward 0 when not. Call once per light and frame; lights beyond kMaxLights show as seen.
    float follow(int32_t light, bool inSight);
    float shown(int32_t light) const { return light >= 0 && light < kMaxLights ? m_shown[light] : 0.0f; }
    // Whether light i was in sight at its last follow: what the classic look shows at once.
    bool inSight(int32_t light) const { return light >= 0 && light < kMaxLights && m_inSight[light]; }

private:
    std::array<float, kMaxLights> m_shown{};
    std::array<bool, kMaxLights> m_inSight{};
    int32_t m_lastTimeMs = 0;
    bool m_started = false;
    float m_step = 1.0f; // the most a share moves in this frame
};
