/*
 * Splits each light's sights into runs of equal sight and judges a run only when the next one
 * starts. A track keeps the last two runs, so a brief run still open after the last add() yields
 * no event.
 */
#include "tools/artcheck/FlareFlicker.h"

#include <cassert>

FlareFlicker::FlareFlicker(int lights) : m_tracks(static_cast<size_t>(lights)) {}

void FlareFlicker::add(int light, int32_t t, SceneGeometry::Sight sight)
{
    assert(light >= 0 && light < static_cast<int>(m_tracks.size()));
    Track& track = m_tracks[static_cast<size_t>(light)];
    if (!track.started)
    {
        track.started = true;
        track.current = {sight, t};
        return;
    }
    assert(t >= track.current.from);
    if (sight == track.current.sight)
        return;
    // The current run ends at t: brief, between two runs of the same other sight?
    using Sight = SceneGeometry::Sight;
    const Run& run = track.current;
    // Seen from 0, Hidden from 500, Seen at 560: the hidden run lasted 60 ms, so a blackout from
    // 500 to 560 is recorded. Back at 600 it would last exactly 100 and not count.
    if (track.hasBefore && t - run.from < kShortest && track.before.sight == sight)
    {
        if (run.sight == Sight::Hidden && sight == Sight::Seen)
            m_events.push_back({light, run.from, t, true});
        else if (run.sight == Sight::Seen && sight == Sight::Hidden)
            m_events.push_back({light, run.from, t, false});
    }
    track.before = track.current;
    track.hasBefore = true;
    track.current = {sight, t};
}

int FlareFlicker::blackouts() const
{
    int n = 0;
    for (const Event& e : m_events)
        n += e.blackout ? 1 : 0;
    return n;
}

int FlareFlicker::flashes() const
{
    return static_cast<int>(m_events.size()) - blackouts();
}
