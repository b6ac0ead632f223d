#pragma once

#include <cstdint>
#include <vector>

#include "geometry/Vector3.h"

// How varied a scene's views are, from where the camera stands round the subject, sampled at
// regular moments: the set-ups it holds (cells of kAzimuthStep of azimuth by kElevationStep of
// elevation round the subject, and of distance by factors of kDistanceFactor, in which the camera
// stays kHeld or longer at a time) and the share of moments whose view was already seen kLater or
// more before (the eye within kSameReach of the subject's distance and the view within kSameTurn).
class ViewVariety
{
public:
    static constexpr double kAzimuthStep = 45.0;   // degrees
    static constexpr double kElevationStep = 30.0; // degrees
    static constexpr double kDistanceFactor = 1.6;
    static constexpr int32_t kHeld = 4000;   // ms
    static constexpr int32_t kLater = 20000; // ms
    static constexpr double kSameReach = 0.1;
    static constexpr double kSameTurn = 8.0; // degrees

    // The camera at time t (increasing from call to call): its eye, its view direction (unit)
    // and the subject's centre.
    void add(int32_t t, const Vector3& eye, const Vector3& forward, const Vector3& subject);

    int setUps() const;
    double repeated() const;

private:
    struct Sample
    {
        int32_t t;
        Vector3 eye;
        Vector3 forward;
        int cell[3];
        double distance;
    };
    std::vector<Sample> m_samples;
};
