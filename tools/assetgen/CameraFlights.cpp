#include "tools/assetgen/CameraFlights.h"

#include <cmath>

namespace
{

constexpr double kDegree = 3.141592653589793 / 180.0;

template <int N>
constexpr int countOf(const CameraFlights::Orbit (&)[N])
{
    return N;
}

} // namespace

Vec3d CameraFlights::orbitPosition(const Vec3d& centre, const Orbit& orbit)
{
    const double a = orbit.azimuth * kDegree;
    const double e = orbit.elevation * kDegree;
    const Vec3d offset(std::cos(e) * std::sin(a), -std::sin(e), -std::cos(e) * std::cos(a));
    return centre + offset * orbit.distance;
}

Vec3d CameraFlights::lookPast(const Vec3d& eye, const Vec3d& subject, double offset, double lift)
{
    if (offset == 0.0 && lift == 0.0)
        return subject;
    const Vec3d forward = (subject - eye).normalised();
    // The picture's right: the camera's down (world +y, made square to the view) across the
    // view direction, as FlightPlan::addLookAt builds it.
    const Vec3d worldDown(0.0, 1.0, 0.0);
    const Vec3d down = (worldDown - forward * worldDown.dot(forward)).normalised();
    const Vec3d right = down.cross(forward);
    return subject + (right * offset + down * lift) * (subject - eye).length();
}

Vec3d CameraFlights::lookTarget(const Vec3d& centre, const Orbit& orbit)
{
    return lookPast(orbitPosition(centre, orbit), centre, orbit.offset, orbit.lift);
}

FlightPlan CameraFlights::build(const Vec3d& centre, const Vec3d& first, const Vec3d& firstTarget, const Orbit* middle,
                                int middleCount, const Vec3d& last, LastKey lastKey, const Vec3d& lastTarget)
{
    FlightPlan plan;
    plan.addLookAt(first, firstTarget);
    for (int i = 0; i < middleCount; ++i)
        plan.addLookAt(orbitPosition(centre, middle[i]), lookTarget(centre, middle[i]));
    plan.addLookAt(last, lastTarget);
    if (lastKey == LastKey::LeadsIntoFirst)
        plan.leadLastKeyIntoFirst(firstTarget);
    return plan;
}

// The globe with its tree and sheep: in from afar, as fast as a flight may come (5 units/s),
// to a close pass over the sheep, 1.4 to 2 units from it and from 24 to 28 degrees above, the
// tree beside it rather than in front, the globe filling the lower picture, then back across the
// sheep's front and out again to where the flight began once the scene is over. The keys look a
// little below the sheep, so that the globe leaves less black sky above it, in 16:9 pictures as
// in 4:3 (where it passes closest, from 6 to 12 s, less far below, so that the sheep stays whole
// under the top edge), and from 3 s on the sheep is in view and never behind the tree. The first key lies 12
// units out: the globe fills the picture from about 5 s on. The lights circle in the plane x = z;
// the orbit keeps near the azimuths that look across that plane (45 and -135 degrees), where
// the lights stay beside the globe and out of the picture instead of passing behind its edge.
FlightPlan CameraFlights::sheep()
{
    static const Orbit kMiddle[] = {{20, 20, 5, -0.16, 0.16},   {40, 26, 2.6, -0.11, 0.16}, {54, 28, 1.6, -0.06, 0.08},
                                    {63, 28, 1.4, -0.05, 0.08}, {68, 26, 1.4, -0.04, 0.08}, {70, 24, 1.6, -0.03, 0.08},
                                    {69, 24, 1.8, -0.02, 0.12}, {62, 24, 2, 0, 0.15},       {51, 24, 2.1, 0.01, 0.15},
                                    {40, 24, 2.1, 0.02, 0.14},  {31, 23, 2, 0.03, 0.13},    {23, 20, 1.9, 0.04, 0.11},
                                    {17, 17, 1.9, 0.04, 0.09},  {9, 15, 2, 0.04, 0.11},     {-1, 14, 2.4, 0.04, 0.12},
                                    {-12, 13, 2.9, 0.05, 0.13}, {-23, 12, 3.4, 0.05, 0.13}};
    const Vec3d centre(0.3, -0.9, 0.0);
    return build(centre, {0.0, -2.5, -12.0}, centre, kMiddle, countOf(kMiddle), {-1.617, -2.021, -11.465},
                 LastKey::LooksAtCentre, centre);
}

// The lollipop: drawn back and round to the right, then in close round its right side, the
// lollipop a fifth of the picture wide or more from 3 s on, looking down on it from about 30 to
// 36 degrees above: from there the lights, which circle level with the top of the picture from
// lower down, stay above the picture's top edge or behind the camera, so their flares' ghosts
// seldom cross the lollipop. The keys look a little below and beside the ball, which sits a little
// above the middle.
//
// The first keys of candy, music, tictac and pills answer playback's tangent at key 0,
// (key 1 - last key) / 2 per 2000 ms: their prescribed last keys lie 10 to 19 units away, so
// the camera leaves key 0 fast and away from the last key. Candy's last key is 18.6 units
// away, behind the lollipop and high: the camera cannot but leave backwards. Rather than turn
// back within the first segment, it keeps going, sweeping out to the right and round, so that
// it never stops. Key 0 looks down at the floor in front of the lollipop, which keeps both
// lights, just above and behind the lollipop at that moment, out of the picture.
FlightPlan CameraFlights::candy()
{
    static const Orbit kMiddle[] = {
        {24, 5, 8.6, -0.12, 0.21},   {53, 35, 4.5, 0.22, 0.19},   {52, 28, 4.1, 0.19, 0.15},
        {57, 28, 3.8, 0.15, 0.11},   {62, 31, 3.4, 0.12, 0.08},   {69, 34, 2.9, 0.09, 0.06},
        {79, 36, 2.4, 0.06, 0.04},   {91, 36, 2.2, 0.04, 0.03},   {103, 34, 2.2, 0.02, 0.03},
        {111, 32, 2.4, 0, 0.04},     {116, 30, 2.6, -0.01, 0.05}, {118, 30, 2.9, -0.03, 0.06},
        {118, 31, 3.3, -0.04, 0.07}, {118, 31, 3.7, -0.05, 0.07}, {117, 32, 4, -0.05, 0.06},
        {116, 33, 4.3, -0.05, 0.05}, {115, 34, 4.6, -0.04, 0.04}, {78, 39, 8.3, -0.04, 0.03},
        {78, 36, 8.9, -0.04, 0.03}};
    return build({0.0, -0.75, 0.0}, {0.0, 0.0, -10.5}, {0.0, 2.7, 0.0}, kMiddle, countOf(kMiddle),
                 {-4.824, -5.738, 6.539}, LastKey::LeadsIntoFirst, {0.0, -0.75, 0.0});
}

// The notes over the disc: round from the left front, quickly, to a low three-quarter view from
// behind, where both heads and stems read, and up and round to the last key, on screen at the
// end, looking down on the disc. Between 4 and 22 s the camera stands back (1.4 to 3.1 units)
// and looks a little below the notes, so that the disc lies whole under them with floor below it
// rather than running off the bottom edge. The light swings in the plane x = z and passes
// through the middle of the notes at 0, 12.6 and 25.1 s: seen across that plane (azimuths near
// -120 degrees) and from low, it crosses them sideways and quickly, and from close by it is out
// of the picture for most of its swing. As it passes the notes, at 12.4 and 25 s, the light slips
// just past the first stem: the camera then stands further round to the front (azimuths -85 to
// -100) and close, from where the stem does not cross the light's way in the picture, so its
// flare never blinks out behind the stem for an instant. There, from 12 to 14 s and from 23.5 s
// to the end, the disc runs off the bottom edge; held further back, the light's ghosts would
// cross the notes in a quarter of the frames instead of a sixth.
FlightPlan CameraFlights::music()
{
    static const Orbit kMiddle[] = {
        {-48, 24.5, 7.6, 0.05, -0.07}, {-90, 12.5, 2.95, 0.27, -0.06},  {-131, 16, 1.7, 0, 0.11},
        {-126, 14, 2.52, -0.13, 0.1},  {-125, 10.5, 3.27, -0.17, 0.15}, {-85, 14, 2.04, 0.29, 0.06},
        {-111, 2, 1.36, 0.17, 0.13},   {-120, -0.5, 2.61, 0.07, 0.14},  {-129, 8, 1.86, 0.01, 0.11},
        {-120, 6.5, 2, 0.02, 0.1},     {-103, 2, 2.62, 0.12, 0.15},     {-85, 11.5, 1.28, 0.13, 0.07},
        {-97, 15, 1.2, 0.19, 0.07},    {-125, 35.5, 1.22, 0.06, -0.04}, {-176, 32.5, 1.2, 0.1, 0.05}};
    return build({0.05, 0.32, 0.0}, {-4.716, -2.266, -6.376}, {0.05, 0.32, 0.0}, kMiddle, countOf(kMiddle),
                 {1.105, -1.319, 2.233}, LastKey::LooksAtCentre, {0.05, 0.32, 0.0});
}

// The pendulum toy: from its left end quickly round to the back, the side the light shines on
// during the first seconds, and there to and fro across the back, never nearer than 35 degrees
// to either end, so that the four balls always stand apart in the picture; away high behind the
// left once the scene is over. Held about 4 to 5 units away and 20 to 26 degrees above, looking
// a little below the toy, it keeps the light, which wanders above and behind the toy, above the
// picture's top edge: its flare shows only in the first second. The last key, just off screen
// at the end, looks at the toy.
FlightPlan CameraFlights::tictac()
{
    static const Orbit kMiddle[] = {{-114, 12, 4.1, -0.04, 0.14},
                                    {-150, 20, 4, 0.16, 0.1},
                                    {-171, 22, 4.1, -0.06, 0.06},
                                    {-186, 23, 4.3, 0, 0.04},
                                    {-197, 24, 4.6},
                                    {-202, 25, 4.9},
                                    {-198, 26, 5, 0, -0.01},
                                    {-188, 26, 4.9},
                                    {-174, 24, 4.8},
                                    {-160, 21, 4.8},
                                    {-150, 19, 4.8, -0.03, 0.09},
                                    {-148, 20, 4.6, 0, 0.12},
                                    {-150, 21, 4.3, 0.22, -0.02},
                                    {-153, 21, 4.2, 0.14, 0.08},
                                    {-155, 21, 4.5, -0.04, 0.11},
                                    {-151, 22, 5.9, -0.06, 0.05}};
    return build({0.0, -0.6, 5.0}, {-6.246, -0.663, 3.712}, {0.0, -0.6, 5.0}, kMiddle, countOf(kMiddle),
                 {-10.337, -6.608, 14.878}, LastKey::LooksAtCentre, {0.0, -0.6, 5.0});
}

// The pills: in from high in front and round their left side, as fast as the flight may come
// in its first segment, so that they fill a sixth of the picture's width from 3 s on, to an
// orbit close round them, low enough for the black mirror to lie as a narrow ellipse that shows
// the pills' lower ends reflected, and up towards the last key once the scene is over. The orbit
// turns the other way round (negative azimuths), slowly, so that the light, which circles above
// the pills, stays above the picture or behind the camera and its ghosts off the pills.
FlightPlan CameraFlights::pills()
{
    static const Orbit kMiddle[] = {{-18, 28, 7, 0.29, -0.08},
                                    {-41, 31, 3, 0.24, 0.06},
                                    {-105, 26, 1.8, 0.17, 0.02},
                                    {-134, 17, 2.1, -0.1, -0.01},
                                    {-142, 16, 2.3, -0.05, 0.03},
                                    {-144, 16, 2.3, 0, 0.03},
                                    {-143, 16, 2.3},
                                    {-137, 16, 2.3, 0, -0.01},
                                    {-127, 17, 2.3, 0, 0.01},
                                    {-115, 17, 2.3},
                                    {-101, 16, 2.3, 0.03},
                                    {-85, 16, 2.2, 0.05},
                                    {-68, 17, 2.2},
                                    {-51, 18, 2.3, 0, -0.05},
                                    {-34, 19, 2.5},
                                    {-19, 20, 2.8, -0.05},
                                    {-3, 23, 3.1, -0.01, 0.01},
                                    {14, 27, 2.6, 0, 0.01},
                                    {40, 33, 2.7},
                                    {62, 35, 2.7},
                                    {78, 36, 2.7}};
    FlightPlan plan = build({0.0, 0.45, 0.0}, {-1.499, -4.712, -9.738}, {0.0, 0.45, 0.0}, kMiddle, countOf(kMiddle),
                            {2.173, -1.171, -0.137}, LastKey::LooksAtCentre, {0.0, 0.45, 0.0});
    // The last key, never reached on screen, keeps the scene's own end as it was, turned to lead
    // the loop into key 0 along a key 1 straight out in front: playback's tangent at key 0 then
    // starts the camera turning towards key 1 round the pills' left side.
    plan.turnLastKey({0.9557158350944519, 0.2901565134525299, 0.04891837760806084, 0.00483547430485487});
    return plan;
}

// The see-saw and wheel: seen for two loops, so the flight closes on itself: the last key
// leads into the first as smoothly as any other pair. The camera keeps low and well back, to and
// fro along the rig's left side, where the rails cross the picture, and holds the rig in the
// left third and a little above the middle: the light, which wanders just above the rig, shows
// above it rather than over it, its flare's ghosts run off to the right, and the middle of the
// picture, where the credits scroll over the scene from 31 s on, lies over the floor beyond the
// light's bright patch, dim but not black, with little of the black sky above it. Where the
// light stands across the rig from the camera (about 10, 12 and 22 s into a loop) the rig's
// shadows reach towards the camera, and it comes nearer and higher, so that the shadowed floor
// in front stays within the light's reach; where the bright patch would lie under the credits
// (4 to 6 and 14 to 18 s, and 32 to 36 s) it keeps further back or looks less far down, so that
// the patch narrows.
FlightPlan CameraFlights::ballsfalls()
{
    static const Orbit kMiddle[] = {
        {-42, 4, 6.4, 0.32, 0.1},  {-52, 10, 12, 0.32, 0.14},  {-64, 10, 12, 0.32, 0.14}, {-78, 8, 9.5, 0.32, 0.14},
        {-92, 12, 9, 0.32, 0.14},  {-106, 14, 8, 0.32, 0.14},  {-118, 9, 11, 0.32, 0.14}, {-126, 8, 12.5, 0.32, 0.1},
        {-128, 8, 13, 0.32, 0.1},  {-122, 8, 9.5, 0.32, 0.14}, {-110, 14, 8, 0.32, 0.14}, {-96, 8, 9.5, 0.32, 0.14},
        {-84, 8, 9.5, 0.32, 0.14}, {-74, 8, 9.5, 0.32, 0.14},  {-66, 8, 9.5, 0.32, 0.14}, {-62, 8, 9.5, 0.32, 0.1},
        {-66, 8, 9.5, 0.32, 0.1},  {-76, 8, 9.5, 0.32, 0.1},   {-88, 8, 9.5, 0.32, 0.14}, {-96, 8, 9.5, 0.32, 0.14},
        {-94, 8, 9.5, 0.32, 0.14}, {-84, 8, 9.5, 0.32, 0.14},  {-70, 8, 8.6, 0.32, 0.14}, {-60, 8.5, 7.3, 0.32, 0.14}};
    // The first and last keys are prescribed nearer than the rest, key 0 as low as the rig's
    // centre: looking level from there, the black sky would fill the upper half of the picture
    // and the bright patch round the rig the lower middle, under the credits. They look down
    // past the rig like the others; key 0, only 4.5 units away, further to the right, so that
    // the rig stands at the left edge with the dimmer floor beside it under the credits, and
    // only as far down as keeps the ball, which rides nearest the camera then, in the picture.
    const Vec3d centre(0.05, -1.25, -0.3);
    const Vec3d first(-2.475, -1.25, -4.06);
    const Vec3d last(-5.003, -2.07, -4.244);
    return build(centre, first, lookPast(first, centre, 0.40, 0.12), kMiddle, countOf(kMiddle), last,
                 LastKey::LooksAtCentre, lookPast(last, centre, 0.32, 0.2));
}
