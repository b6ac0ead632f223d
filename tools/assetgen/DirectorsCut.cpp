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

// The notes over their disc, close and from above, so that the disc lies whole under them near
// the middle of the picture: round from the front to the far side and up. The light swings
// through the notes in the plane x = z; from this side and this close it is out of the picture
// but where it passes through the notes, at about 12.6 and 25.1 s.
FlightPlan DirectorsCut::music()
{
    const Vec3d notes(0.05, 0.45, 0.0);
    static const Mark kMarks[] = {{0, notes, {0, 45, 1.8, 0, 0.05}},    {8, notes, {40, 45, 1.8, 0, 0.05}},
                                  {14, notes, {55, 45, 1.75, 0, 0.03}}, {20, notes, {25, 48, 1.7}},
                                  {26, notes, {-40, 50, 1.8}},          {30, notes, {-60, 50, 1.8}}};
    return fly(kMarks, countOf(kMarks));
}

// The pendulum toy on its checkerboard: a slow pan across its back, a pull back, round to a view
// along the row of balls, then on round to the front. The light drifts above the toy at the
// height of about y = -2.5: seen from 4.5 to 5 units away and 20 to 25 degrees above, it stays
// above the picture's top edge or behind the camera while the camera keeps to the back or the
// front as it passes over them, and the side view falls where it has drifted away.
FlightPlan DirectorsCut::tictac()
{
    const Vec3d toy(0.0, -0.5, 5.0);
    static const Mark kMarks[] = {{0, toy, {160, 25, 4.5}}, {8, toy, {195, 25, 4.5}}, {12, toy, {180, 24, 5.0}},
                                  {18, toy, {90, 24, 5.0}}, {24, toy, {10, 22, 4.6}}, {30, toy, {-15, 25, 4.5}}};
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
