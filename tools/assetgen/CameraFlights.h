#pragma once

#include "tools/assetgen/FlightPlan.h"

// The six scenes' camera flights. Each starts exactly at the position its scene prescribes,
// ends at the prescribed last position, and in between orbits the scene's subject on keys
// given as azimuth, elevation and distance around the subject's centre, always looking at it
// (but for the last keys of candy and pills, never reached on screen, which lead the looping
// path into the first).
class CameraFlights
{
public:
    // A key around a centre: azimuth in degrees about the vertical (0 looks along +z from the
    // -z side, 90 looks along -x from the +x side), elevation in degrees above the centre
    // (towards -y), distance in world units. With an offset the key looks past the centre, to
    // the picture's right by offset times the distance, so that the centre shows about that
    // far (in view units, half the picture's width being 0.5) left of the middle. With a lift it
    // looks below the centre by lift times the distance, so that the centre shows about that far
    // above the middle.
    struct Orbit
    {
        double azimuth;
        double elevation;
        double distance;
        double offset = 0.0;
        double lift = 0.0;
    };

    static FlightPlan sheep();      // "sheep.pth", 19 keys
    static FlightPlan candy();      // "candy1.pth", 21 keys
    static FlightPlan music();      // "music.pth", 17 keys
    static FlightPlan tictac();     // "tictac.pth", 18 keys
    static FlightPlan pills();      // "pills.pth", 23 keys
    static FlightPlan ballsfalls(); // "ballsfalls.pth", 26 keys

    // Position of an orbit key around centre, and the point it looks at.
    static Vec3d orbitPosition(const Vec3d& centre, const Orbit& orbit);
    static Vec3d lookTarget(const Vec3d& centre, const Orbit& orbit);
    // The point to look at from eye for subject to show offset (view units) left of the middle
    // and lift (view units) above it.
    static Vec3d lookPast(const Vec3d& eye, const Vec3d& subject, double offset, double lift = 0.0);

private:
    // How the last key is turned: looking at the centre like every other key, or, where the
    // scene ends before the camera gets there, leading the looping path into key 0
    // (FlightPlan::leadLastKeyIntoFirst).
    enum class LastKey
    {
        LooksAtCentre,
        LeadsIntoFirst
    };

    // Key 0 at first looking at firstTarget, the orbit keys round centre looking at it, then
    // the last key, looking at lastTarget or leading into key 0.
    static FlightPlan build(const Vec3d& centre, const Vec3d& first, const Vec3d& firstTarget, const Orbit* middle,
                            int middleCount, const Vec3d& last, LastKey lastKey, const Vec3d& lastTarget);
};
