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

// The little planet, whole: in from wide and low, then up over the tree and down the far side of
// the sheep. The two lights circle in the plane x = z; seen from near its normal (azimuths about
// 45 degrees) and no further than about 4.5 units, they stay outside the picture all round.
FlightPlan DirectorsCut::sheep()
{
    const Vec3d globe(0.15, -0.2, 0.0);
    static const Mark kMarks[] = {{0, globe, {20, 6, 6.0, 0, 0.04}},
                                  {8, globe, {38, 14, 4.6, 0, 0.04}},
                                  {14, globe, {58, 26, 4.2, 0, 0.05}},
                                  {22, globe, {42, 10, 4.0, 0, 0.04}},
                                  {30, globe, {30, 18, 4.2, 0, 0.04}}};
    return fly(kMarks, countOf(kMarks));
}

// The lollipop on its marble: a slow push-in from the front, round to the side, then down low so
// that its reflection shows in the floor.
FlightPlan DirectorsCut::candy()
{
    const Vec3d lolly(0.0, -0.6, 0.0);
    static const Mark kMarks[] = {{0, lolly, {0, 20, 6.5, 0, 0.02}},
                                  {8, lolly, {40, 30, 5.0, 0, 0.02}},
                                  {14, lolly, {90, 32, 4.6, 0, 0.02}},
                                  {22, lolly, {120, 8, 4.4, 0, 0.08}},
                                  {30, lolly, {150, 14, 4.8, 0, 0.05}}};
    return fly(kMarks, countOf(kMarks));
}

// The notes over the disc, raised so that the disc sits near the middle: round from the front
// to a three-quarter view, then higher, looking down on notes and disc together.
FlightPlan DirectorsCut::music()
{
    const Vec3d notes(0.05, 0.35, 0.0);
    static const Mark kMarks[] = {{0, notes, {-40, 20, 4.0, 0, 0}},
                                  {8, notes, {-80, 24, 3.2, 0, 0}},
                                  {14, notes, {-120, 30, 3.0, 0, 0}},
                                  {22, notes, {-150, 40, 3.0, 0, 0}},
                                  {30, notes, {-170, 30, 3.4, 0, 0}}};
    return fly(kMarks, countOf(kMarks));
}

// The pendulum toy: the opening from the front, then a side view along the row of balls, then a
// push-in.
FlightPlan DirectorsCut::tictac()
{
    const Vec3d toy(0.0, -0.6, 5.0);
    static const Mark kMarks[] = {{0, toy, {-160, 18, 6.0, 0, 0.04}},
                                  {8, toy, {-190, 22, 5.0, 0, 0.04}},
                                  {14, toy, {-240, 16, 4.6, 0, 0.04}},
                                  {22, toy, {-200, 24, 4.4, 0, 0.04}},
                                  {30, toy, {-170, 20, 4.0, 0, 0.04}}};
    return fly(kMarks, countOf(kMarks));
}

// The pills: in from above, then low, where the pills and their reflections in the mirror show
// together.
FlightPlan DirectorsCut::pills()
{
    const Vec3d pills(0.0, 0.3, 0.0);
    static const Mark kMarks[] = {{0, pills, {-20, 40, 4.0, 0, 0.02}},
                                  {8, pills, {-60, 30, 2.8, 0, 0.02}},
                                  {14, pills, {-110, 14, 2.5, 0, 0.04}},
                                  {22, pills, {-160, 20, 2.6, 0, 0.03}},
                                  {30, pills, {-200, 28, 2.8, 0, 0.02}}};
    return fly(kMarks, countOf(kMarks));
}

// The see-saw and wheel over 106 s: three set-ups, none repeated, joined by slow moves.
FlightPlan DirectorsCut::balance()
{
    const Vec3d rig(0.05, -0.9, 0.0);
    static const Mark kMarks[] = {
        {0, rig, {-60, 10, 5.0, 0, 0.02}},   {8, rig, {-80, 14, 4.4, 0, 0.02}},   {22, rig, {-110, 20, 4.2, 0, 0.02}},
        {36, rig, {-160, 45, 4.8, 0, 0.02}}, {50, rig, {-200, 50, 4.8, 0, 0.02}}, {64, rig, {-250, 30, 4.6, 0, 0.02}},
        {80, rig, {-290, 12, 5.0, 0, 0.02}}, {94, rig, {-320, 25, 5.5, 0, 0.02}}, {106, rig, {-340, 35, 6.0, 0, 0.02}}};
    return fly(kMarks, countOf(kMarks));
}
