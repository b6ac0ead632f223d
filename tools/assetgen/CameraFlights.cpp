#include "tools/assetgen/CameraFlights.h"

#include <cmath>

namespace {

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

FlightPlan CameraFlights::build(const Vec3d& centre, const Vec3d& first, const Orbit* middle,
                                int middleCount, const Vec3d& last)
{
    FlightPlan plan;
    plan.addLookAt(first, centre);
    for (int i = 0; i < middleCount; ++i)
        plan.addLookAt(orbitPosition(centre, middle[i]), centre);
    plan.addLookAt(last, centre);
    return plan;
}

// The globe with its tree and sheep: in close, round to the right and over the tree, back
// across the front to the sheep's tail, and out again to where the flight began.
FlightPlan CameraFlights::sheep()
{
    static const Orbit kMiddle[] = {
        {20, 10, 9.0}, {45, 15, 6.5}, {70, 22, 5.0}, {95, 30, 4.3}, {115, 36, 4.2},
        {125, 38, 4.6}, {110, 34, 5.2}, {75, 26, 5.6}, {30, 20, 5.4}, {-15, 18, 5.0},
        {-60, 24, 4.6}, {-100, 32, 4.4}, {-125, 36, 4.8}, {-130, 30, 5.6}, {-110, 22, 7.0},
        {-75, 15, 8.6}, {-35, 10, 10.4}};
    return build({0.3, -0.55, 0.0}, {0.0, -2.5, -12.0}, kMiddle, countOf(kMiddle),
                 {-1.617, -2.021, -11.465});
}

// The lollipop: down low over the marble to see its reflection, round the left side,
// then up to look down on the candy ball.
FlightPlan CameraFlights::candy()
{
    static const Orbit kMiddle[] = {
        {-10, 2, 8.0}, {-25, 8, 6.0}, {-45, 14, 4.6}, {-70, 18, 4.0}, {-95, 20, 3.8},
        {-120, 16, 3.9}, {-145, 10, 4.2}, {-165, 6, 4.6}, {-180, 8, 5.0}, {-190, 14, 5.2},
        {-195, 22, 5.0}, {-185, 30, 4.6}, {-170, 38, 4.4}, {-155, 42, 4.8}, {-140, 40, 5.6},
        {-130, 36, 6.6}, {-128, 34, 7.6}, {-132, 33, 8.4}, {-138, 32, 9.0}};
    return build({0.0, -0.6, 0.0}, {0.0, 0.0, -10.5}, kMiddle, countOf(kMiddle),
                 {-4.824, -5.738, 6.539});
}

// The notes over the disc: a slow descending circle, then up to look down on the disc.
FlightPlan CameraFlights::music()
{
    static const Orbit kMiddle[] = {
        {-45, 22, 6.5}, {-55, 26, 5.0}, {-68, 30, 3.8}, {-82, 28, 3.0}, {-96, 22, 2.6},
        {-110, 16, 2.5}, {-122, 14, 2.6}, {-134, 20, 2.8}, {-146, 30, 3.0}, {-156, 40, 3.2},
        {-166, 48, 3.4}, {-176, 50, 3.6}, {-186, 44, 3.6}, {-195, 38, 3.4}, {-201, 36, 3.2}};
    return build({0.05, 0.4, 0.0}, {-4.716, -2.266, -6.376}, kMiddle, countOf(kMiddle),
                 {1.105, -1.319, 2.233});
}

// The pendulum toy: from its left end round to the front, where the balls swing across
// the picture, a little to the right, back across the front, and away high behind the left.
FlightPlan CameraFlights::tictac()
{
    static const Orbit kMiddle[] = {
        {-60, 6, 5.6}, {-40, 10, 5.0}, {-18, 12, 4.6}, {5, 12, 4.4}, {28, 10, 4.4},
        {45, 10, 4.6}, {52, 14, 5.0}, {45, 18, 5.2}, {25, 22, 5.0}, {0, 25, 4.8},
        {-20, 24, 4.6}, {-40, 18, 4.6}, {-60, 14, 5.0}, {-85, 14, 6.0}, {-105, 16, 8.0},
        {-122, 20, 11.0}};
    return build({0.0, -0.6, 5.0}, {-6.246, -0.663, 3.712}, kMiddle, countOf(kMiddle),
                 {-10.337, -6.608, 14.878});
}

// The pills: a long descent from high in front, half round them, back, and close over
// the black mirror.
FlightPlan CameraFlights::pills()
{
    static const Orbit kMiddle[] = {
        {0, 28, 8.5}, {10, 28, 6.5}, {22, 26, 5.0}, {36, 22, 4.0}, {52, 18, 3.4},
        {70, 15, 3.0}, {90, 14, 2.8}, {110, 16, 2.7}, {128, 20, 2.7}, {140, 26, 2.8},
        {146, 32, 3.0}, {140, 38, 3.1}, {125, 42, 3.0}, {108, 44, 2.8}, {92, 42, 2.6},
        {78, 38, 2.5}, {68, 34, 2.5}, {64, 30, 2.6}, {68, 28, 2.7}, {75, 30, 2.7},
        {82, 31, 2.6}};
    return build({0.0, 0.25, 0.0}, {-1.499, -4.712, -9.738}, kMiddle, countOf(kMiddle),
                 {2.173, -1.171, -0.137});
}

// The see-saw and wheel: seen for two loops, so the flight closes on itself: the last key
// leads into the first as smoothly as any other pair.
FlightPlan CameraFlights::ballsfalls()
{
    static const Orbit kMiddle[] = {
        {-15, 6, 4.0}, {5, 10, 3.6}, {25, 14, 3.4}, {45, 18, 3.3}, {65, 20, 3.3},
        {85, 20, 3.4}, {105, 18, 3.6}, {122, 16, 3.8}, {136, 18, 3.9}, {146, 22, 3.9},
        {150, 26, 3.8}, {146, 30, 3.6}, {134, 32, 3.4}, {116, 30, 3.3}, {95, 26, 3.3},
        {72, 22, 3.4}, {50, 18, 3.6}, {28, 16, 3.8}, {6, 16, 4.0}, {-16, 18, 4.4},
        {-38, 20, 5.0}, {-58, 18, 5.6}, {-72, 14, 6.2}, {-70, 10, 6.5}};
    return build({0.05, -1.05, -0.35}, {-2.475, -1.25, -4.06}, kMiddle, countOf(kMiddle),
                 {-5.003, -2.07, -4.244});
}
