#pragma once

#include <cstdint>
#include <vector>

class Scene;

// A scene's shots over its whole window, frame by frame at 30 frames a second, from the world
// after update (ShotFraming): the subject's width from 3 s on, the share of frames with the
// subject whole and centred in the middle third, with a ghost ring over the subject, with a big
// ring in the picture, and, where the scene names a focus (SheepWorld's sheep), with the focus
// seen.
class ShotReport
{
public:
    static constexpr int32_t kFramesPerSecond = 30;
    static constexpr int32_t kSizedFrom = 3000; // ms from which the subject's width counts
    static constexpr double kWideEnough = 0.15; // share of the picture's width

    struct Figures
    {
        int frames = 0;
        double narrowest = 1.0; // smallest width share from kSizedFrom on
        int32_t narrowestAt = 0;
        double wideEnough = 0.0; // share of the frames from kSizedFrom on at kWideEnough or more
        double centred = 0.0;    // share of frames whole and centred
        double ringOver = 0.0;   // share of frames with a ghost ring over the subject
        double bigRing = 0.0;    // share of frames with a big ring in the picture
        double focusSeen = 0.0;  // share of frames with the focus seen (1 without a focus)
        double focusWidth = 0.0; // the focus's mean width share while seen
    };

    // The spheres that make a scene's focus, by scene name (SheepWorld's sheep, body first);
    // none for the other scenes.
    static std::vector<int> focus(const char* scene);

    // Measures the scene from 0 to windowEnd ms; the subject is every sphere and every cylinder
    // but notSubject. With verbose, one line a second.
    static Figures measure(Scene& scene, const char* name, int32_t windowEnd, const std::vector<int>& notSubject,
                           bool verbose);

    // Prints the figures as one line.
    static void print(const char* name, const Figures& figures);
};
