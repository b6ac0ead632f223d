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

// The see-saw and wheel over its 106 s, the credits rolling over it from 31 s on. The light
// wanders at y = -2, as high as the ball rides at the ends of its run, round and across the rig
// every 9 to 10 s: no one view of the whole rig keeps it out of the picture for long (the best
// fixed view for about half the time), and wherever it shows in a picture framed on the rig its
// ghosts cross the rig. So the camera moves with it, a mark every 2 s, round the rig's +z end
// and its +x side (azimuths 111 to 258 degrees): low, below the rails and looking up past them,
// while the light is on the camera's side, where it stands above the picture's top edge; up,
// looking down on the rig (no steeper than 50 degrees, so that the picture stays upright), while
// it is over the far side, where it stays beyond the top edge; nearer (2.3 units) or further
// back (4 units) to keep the rig whole. Low along the rails for the first 30 s, then rising, and
// from 54 s on, under the credits, mostly high over the rig. The marks were found by searching
// the poses round the rig against the shot measures (ShotReport), with the view's turning and
// the marks' changes kept gentle.
FlightPlan DirectorsCut::balance()
{
    const Vec3d rig(0.05, -0.95, 0.0);
    static const Mark kMarks[] = {{0, rig, {200, 25, 3.6, 0, 0.05}},      {2, rig, {199, 27.5, 2.44, 0, -0.05}},
                                  {4, rig, {199, 26.5, 3.42, 0, 0.05}},   {6, rig, {201, 16.5, 4, 0, 0.12}},
                                  {8, rig, {203, -9, 3.64, 0, 0.11}},     {10, rig, {177, -7, 3.08, 0, -0.04}},
                                  {12, rig, {165, -4, 3.42, 0, 0}},       {14, rig, {162, -3, 2.34, 0, 0.03}},
                                  {16, rig, {152, -9, 3.42, 0, -0.03}},   {18, rig, {147, -8, 3.35, 0, 0.01}},
                                  {20, rig, {141, -6, 2.97, 0, 0.07}},    {22, rig, {129, -8.5, 3.27, 0, 0.04}},
                                  {24, rig, {121, -9, 3.15, 0, 0}},       {26, rig, {125, -9, 2.92, 0, 0.06}},
                                  {28, rig, {135, -4, 2.93, 0, 0.06}},    {30, rig, {151, 3, 3.5, 0, 0}},
                                  {32, rig, {165, 14, 2.73, 0, -0.05}},   {34, rig, {161, 23.5, 2.5, 0, -0.04}},
                                  {36, rig, {157, 25, 3.5, 0, 0.06}},     {38, rig, {145, 11.5, 4, 0, 0.12}},
                                  {40, rig, {161, -4, 3.61, 0, 0.08}},    {42, rig, {187, 6, 3.04, 0, -0.07}},
                                  {44, rig, {201, -1.5, 3.34, 0, 0.05}},  {46, rig, {197, -9, 2.91, 0, 0.08}},
                                  {48, rig, {197, 5, 3.4, 0, -0.07}},     {50, rig, {177, 8.5, 2.66, 0, -0.03}},
                                  {52, rig, {173, 12, 2.55, 0, -0.03}},   {54, rig, {185, 25.5, 2.5, 0, -0.03}},
                                  {56, rig, {200, 37.5, 2.74, 0, -0.04}}, {58, rig, {210, 46.5, 3, 0, -0.06}},
                                  {60, rig, {210, 50, 2.57, 0, -0.08}},   {62, rig, {221, 50, 2.5, 0, -0.06}},
                                  {64, rig, {230, 50, 2.5, 0, -0.12}},    {66, rig, {227, 46, 2.5, 0, -0.07}},
                                  {68, rig, {225, 28, 3.42, 0, 0.08}},    {70, rig, {225, 5, 3.58, 0, 0.07}},
                                  {72, rig, {229, 15, 4, 0, 0.12}},       {74, rig, {246, 33.5, 3.5, 0, 0.08}},
                                  {76, rig, {258, 50, 2.58, 0, 0}},       {78, rig, {230, 50, 2.92, 0, -0.04}},
                                  {80, rig, {210, 30, 4, 0, 0.13}},       {82, rig, {200, 13, 3.87, 0, 0.11}},
                                  {84, rig, {178, 15, 2.79, 0, -0.01}},   {86, rig, {160, 33.5, 2.58, 0, -0.01}},
                                  {88, rig, {136, 48.5, 2.62, 0, -0.07}}, {90, rig, {115, 50, 2.5, 0, -0.12}},
                                  {92, rig, {111, 50, 2.69, 0, -0.14}},   {94, rig, {111, 50, 2.65, 0, -0.14}},
                                  {96, rig, {119, 50, 2.5, 0, -0.11}},    {98, rig, {126, 37.5, 3.24, 0, 0}},
                                  {100, rig, {128, 20, 3.92, 0, 0.13}},   {102, rig, {128, 7.5, 3.3, 0, 0.05}},
                                  {104, rig, {128, 20, 3.84, 0, 0.12}},   {106, rig, {126, 40, 3.5, 0, 0.06}}};
    return fly(kMarks, countOf(kMarks));
}
