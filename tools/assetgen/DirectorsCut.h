#pragma once

#include "tools/assetgen/CameraFlights.h"
#include "tools/assetgen/FlightPlan.h"

// The remastered look's own camera flights, one per scene: shots composed round a subject,
// each a move from one mark to the next, eased in and out, the marks on the music's phrases.
// Unlike the classic flights nothing is prescribed: the first keys are these flights' own.
class DirectorsCut
{
public:
    // Where the camera is at a moment of the scene: seconds from the scene's start, the point it
    // frames and its orbit round that point (CameraFlights::Orbit).
    struct Mark
    {
        double seconds;
        Vec3d centre;
        CameraFlights::Orbit orbit;
    };

    static FlightPlan sheep();   // "sheep-cut.pth"
    static FlightPlan candy();   // "candy-cut.pth"
    static FlightPlan music();   // "music-cut.pth"
    static FlightPlan tictac();  // "tictac-cut.pth"
    static FlightPlan pills();   // "pills-cut.pth"
    static FlightPlan balance(); // "balance-cut.pth"

    // The pose between marks at a time: centre and orbit blended from the mark before to the
    // mark after by an ease in and out (smoothstep) over the move; the last mark's pose after it.
    static Mark at(const Mark* marks, int count, double seconds);

    // Keys every 2 s through the marks' poses (key i at 2 i s) up to two keys past the last mark,
    // holding there, then keys never reached on screen: turning back towards the start, and a
    // last key that starts the looping path at rest in key 0's pose
    // (FlightPlan::leadLastKeyIntoFirst).
    static FlightPlan fly(const Mark* marks, int count);
};
