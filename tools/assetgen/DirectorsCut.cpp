#include "tools/assetgen/DirectorsCut.h"

#include <cassert>
#include <cmath>

namespace
{

template <int N>
constexpr int countOf(const DirectorsCut::Mark (&)[N])
{
    return N;
}

double ease(double u)
{
    return u * u * (3.0 - 2.0 * u);
}

double mix(double a, double b, double e)
{
    return a + (b - a) * e;
}

} // namespace

DirectorsCut::Mark DirectorsCut::at(const Mark* marks, int count, double seconds)
{
    assert(count > 0);
    if (seconds <= marks[0].seconds)
        return marks[0];
    for (int i = 1; i < count; ++i)
    {
        const Mark& a = marks[i - 1];
        const Mark& b = marks[i];
        if (seconds > b.seconds)
            continue;
        assert(b.seconds > a.seconds);
        const double e = ease((seconds - a.seconds) / (b.seconds - a.seconds));
        Mark m;
        m.seconds = seconds;
        m.centre = lerp(a.centre, b.centre, e);
        m.orbit = {mix(a.orbit.azimuth, b.orbit.azimuth, e), mix(a.orbit.elevation, b.orbit.elevation, e),
                   mix(a.orbit.distance, b.orbit.distance, e), mix(a.orbit.offset, b.orbit.offset, e),
                   mix(a.orbit.lift, b.orbit.lift, e)};
        return m;
    }
    return marks[count - 1];
}

FlightPlan DirectorsCut::fly(const Mark* marks, int count)
{
    const double spacing = FlightPlan::kKeySpacing / 1000.0;
    FlightPlan plan;
    // Two keys past the last mark hold its pose, so that the lead key bends no segment on screen.
    const double end = marks[count - 1].seconds + 2.0 * spacing;
    for (int i = 0; i * spacing <= end + 1e-9; ++i)
    {
        const Mark m = at(marks, count, i * spacing);
        plan.addLookAt(CameraFlights::orbitPosition(m.centre, m.orbit), CameraFlights::lookTarget(m.centre, m.orbit));
    }
    // Past the scene's end, three keys that turn back towards the start, a quarter turn at most apart,
    // so that every key stays in the hemisphere of the one before it, then the lead key, where
    // key 1 is, so that playback leaves key 0 at rest.
    const Mark& last = marks[count - 1];
    const Mark second = at(marks, count, spacing);
    const int bridges = 3;
    assert(std::fabs(second.orbit.azimuth - last.orbit.azimuth) <= 90.0 * (bridges + 1));
    for (int j = 1; j <= bridges; ++j)
    {
        const Mark pair[] = {{0.0, last.centre, last.orbit}, {1.0, second.centre, second.orbit}};
        const Mark m = at(pair, 2, static_cast<double>(j) / (bridges + 1));
        plan.addLookAt(CameraFlights::orbitPosition(m.centre, m.orbit), CameraFlights::lookTarget(m.centre, m.orbit));
    }
    plan.addLookAt(CameraFlights::orbitPosition(second.centre, second.orbit),
                   CameraFlights::lookTarget(second.centre, second.orbit));
    plan.leadLastKeyIntoFirst(CameraFlights::lookTarget(marks[0].centre, marks[0].orbit));
    return plan;
}

// The little planet, whole, as it floats in the dark: level with it at first, then up over the
// tree, down below its rim, where the sheep stands on the horizon, and in to end close. The two
// lights circle in the plane x = z; seen from near its normal (azimuths 20 to 60 degrees), no
// higher than 30 degrees and no further than 4.5 units, they stay outside the picture all round.
FlightPlan DirectorsCut::sheep()
{
    const Vec3d globe(0.15, -0.15, 0.0);
    static const Mark kMarks[] = {{0, globe, {24, 2, 4.5, 0, -0.04}},
                                  {8, globe, {36, 8, 4.2, 0, -0.05}},
                                  {14, globe, {56, 26, 3.9, 0, -0.06}},
                                  {22, globe, {220, 12, 3.8, 0, -0.05}},
                                  {30, globe, {236, 6, 3.6, 0, -0.04}}};
    return fly(kMarks, countOf(kMarks));
}

// The lollipop on its marble: a slow orbit and push-in from the front, round to its side, then
// low, where the ball shows mirrored in the floor, and up again. The two lights wander at the
// height y = -2, above the ball: with the camera below that height and looking down 24 degrees
// or more, they stay above the picture's top edge.
FlightPlan DirectorsCut::candy()
{
    const Vec3d lolly(0.0, -0.25, 0.0);
    static const Mark kMarks[] = {{0, lolly, {-20, 24, 4.3, 0, -0.02}},
                                  {8, lolly, {30, 24, 4.2, 0, -0.02}},
                                  {14, lolly, {80, 25, 4.1, 0, -0.02}},
                                  {22, lolly, {130, 16, 4.2, 0, -0.02}},
                                  {30, lolly, {165, 26, 3.95, 0, -0.02}}};
    return fly(kMarks, countOf(kMarks));
}

// The notes over their disc, close and from above (40 to 48 degrees), so that the disc lies whole
// under them near the middle of the picture: round from the front to the far side. The light
// swings through the notes in the plane x = z and passes between the note heads at about 12.6
// and 25.1 s, where no view of the whole notes and disc keeps it out of the picture: at 12.6 s
// the camera stands across its way (azimuth 40 degrees) and nearer, where it crosses the picture
// sideways and soonest; at 25 s it has come round to the far side. A mark every 2 s, found by
// searching the poses against the shot measures (ShotReport): the passes ask for more than a
// move per phrase.
FlightPlan DirectorsCut::music()
{
    const Vec3d notes(0.05, 0.45, 0.0);
    static const Mark kMarks[] = {{0, notes, {6, 45, 1.8, 0, 0.05}},
                                  {2, notes, {6.25, 45, 1.8, 0, 0.05}},
                                  {4, notes, {12, 45, 1.8, 0, 0.06}},
                                  {6, notes, {25.75, 45, 1.8, 0, 0.06}},
                                  {8, notes, {36, 45, 1.8, 0, 0.05}},
                                  {10, notes, {37.89, 45, 1.487, 0, 0.045}},
                                  {12, notes, {41.11, 45, 1.533, 0, 0.045}},
                                  {14, notes, {57, 46.5, 1.52, 0, 0.03}},
                                  {16, notes, {47.22, 44.28, 1.737, 0, 0.042}},
                                  {18, notes, {42.78, 42.72, 1.713, 0, 0.058}},
                                  {20, notes, {33, 40.5, 1.7, 0, 0.06}},
                                  {22, notes, {10.15, 43.5, 2.326, 0, 0.08}},
                                  {24, notes, {-25.15, 48, 1.854, 0, -0.02}},
                                  {26, notes, {-32, 48, 1.88, 0, 0.05}},
                                  {28, notes, {-36, 45, 1.88, 0, 0.06}},
                                  {30, notes, {-36, 46.5, 1.8, 0, 0.03}}};
    return fly(kMarks, countOf(kMarks));
}

// The pendulum toy on its checkerboard: held on its back, then round to a view along the row of
// balls, then on round to the front. The light drifts above the toy at the height of about
// y = -2.5: seen from 4.5 to 5 units away and 25 to 35 degrees above, looking a little below the
// toy so that it stands a little above the middle with room under the top edge, it stays above
// the picture's top edge or behind the camera while the camera keeps to the back or the front as
// it passes over them, and the side view falls where it has drifted away.
FlightPlan DirectorsCut::tictac()
{
    const Vec3d toy(0.0, -0.5, 5.0);
    static const Mark kMarks[] = {{0, toy, {176, 29.5, 4.5, 0, 0.06}}, {8, toy, {175, 29.5, 4.5, 0, 0.07}},
                                  {12, toy, {170, 30, 5.0, 0, 0.07}},  {18, toy, {86, 34.5, 5.0, 0, 0.04}},
                                  {24, toy, {18, 25, 4.6, 0, 0.08}},   {30, toy, {9, 28, 4.5, 0, 0.03}}};
    return fly(kMarks, countOf(kMarks));
}

// The pills tumbling over the black mirror: an orbit the other way round, in and out, as low as
// keeps their light out of the picture, so that the mirror shows their undersides. The light
// circles at the height y = -1, just above them: with the camera below that height and looking
// down 24 degrees or more, it stays above the picture's top edge.
FlightPlan DirectorsCut::pills()
{
    const Vec3d pills(0.0, 0.25, 0.0);
    static const Mark kMarks[] = {{0, pills, {-20, 28, 2.7, 0, 0.06}},
                                  {8, pills, {-70, 26, 2.5, 0, 0.06}},
                                  {14, pills, {-120, 24, 2.2, 0, 0.06}},
                                  {22, pills, {-170, 27, 2.5, 0, 0.06}},
                                  {30, pills, {-220, 25, 2.8, 0, 0.06}}};
    return fly(kMarks, countOf(kMarks));
}

// The see-saw and wheel over its 106 s, the credits rolling over it from 31 s on: three set-ups,
// none repeated, joined by slow moves. First low beside it on the -x side, the rails across the
// picture; then a crane up to look down on it from that side; then over the top to the other
// side, where the wheel stands before the rig, and down again. The light wanders just above the
// rig; seen from beside the rails and close, it stays above the picture or over the empty
// floor beyond the rig for most of the time, and its ghosts seldom cross the rig.
FlightPlan DirectorsCut::balance()
{
    const Vec3d rig(0.05, -0.95, 0.0);
    static const Mark kMarks[] = {
        {0, rig, {-90, 15, 2.90, 0, 0.0}},  {8, rig, {-82, 17, 2.90, 0, 0.0}},  {22, rig, {-98, 20, 2.90, 0, 0.0}},
        {36, rig, {-90, 32, 2.90, 0, 0.0}}, {50, rig, {-76, 34, 2.90, 0, 0.0}}, {58, rig, {-40, 50, 2.90, 0, 0.0}},
        {66, rig, {90, 30, 2.90, 0, 0.0}},  {80, rig, {100, 28, 2.90, 0, 0.0}}, {94, rig, {84, 18, 2.90, 0, 0.0}},
        {106, rig, {92, 20, 2.90, 0, 0.0}},
    };
    return fly(kMarks, countOf(kMarks));
}
