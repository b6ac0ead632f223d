#pragma once

#include <cstdint>
#include <vector>

#include "tools/artcheck/SceneGeometry.h"

// Brief changes of a light's flare while the light stays in the picture, from its sight frame
// by frame: a blackout where the flare drops out for less than kShortest (the light passing
// behind a thin part of the world) and comes back, a flash where it shows for less than that
// between two stretches hidden. A light entering or leaving the picture is neither.
class FlareFlicker
{
public:
    static constexpr int32_t kShortest = 100; // ms

    struct Event
    {
        int light;
        int32_t from; // ms: the first moment of the brief stretch
        int32_t to;   // ms: the first moment after it
        bool blackout;
    };

    explicit FlareFlicker(int lights);

    // The light's sight at time t; times increase from one call to the next for each light.
    void add(int light, int32_t t, SceneGeometry::Sight sight);

    const std::vector<Event>& events() const { return m_events; }
    int blackouts() const;
    int flashes() const;

private:
    struct Run
    {
        SceneGeometry::Sight sight;
        int32_t from;
    };
    // Per light: the run before the current one and the current one; none before the first add.
    struct Track
    {
        bool started = false;
        bool hasBefore = false;
        Run before{};
        Run current{};
    };
    std::vector<Track> m_tracks;
    std::vector<Event> m_events;
};
