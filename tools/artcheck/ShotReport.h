#pragma once

#include <cstdint>
#include <vector>

class Scene;

// A scene's shots over its whole window, frame by frame at 30 frames a second, from the world
// after update (ShotFraming): the subject's width from 3 s on, the share of frames with the
// subject whole and centred in the middle third, with a ghost ring over the subject, with a big
// ring in the picture, and, where the scene names a focus (SheepWorld's sheep), with the focus
// seen. From kFramedFrom on (once the scene has faded in): the subject whole, its centre in the
// middle 40 % or on a third, with headroom, a ring over it, the focus whole (SheepWorld's sheep,
// Music's disc). Every 10 ms: the flares' blackouts and flashes (FlareFlicker). Every second:
// the set-ups held and the views repeated (ViewVariety).
class ShotReport
{
public:
    static constexpr int32_t kFramesPerSecond = 30;
    static constexpr int32_t kSizedFrom = 3000;  // ms from which the subject's width counts
    static constexpr double kWideEnough = 0.15;  // share of the picture's width
    static constexpr int32_t kFramedFrom = 2000; // ms from which the framing counts
    static constexpr int32_t kFlickerStep = 10;  // ms between the flicker's samples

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
        // From kFramedFrom on, shares of the frames:
        double whole = 0.0;         // subject whole in the picture
        double middle = 0.0;        // its centre in the middle 40 % of the width and the height
        double third = 0.0;         // its centre on a third
        double headroom = 0.0;      // its top below the top edge by ShotFraming::kHeadroom or more
        double ringOverLate = 0.0;  // a ghost ring over it
        double focusWhole = 1.0;    // the focus whole in the picture (1 without a focus)
        int32_t focusCutFirst = -1; // ms: the first and the last frame with the focus cut, or -1
        int32_t focusCutLast = -1;
        int blackouts = 0;
        int flashes = 0;
        std::vector<int32_t> flickerTimes; // ms: the start of each blackout and flash
        int setUps = 0;
        double repeated = 0.0;
    };

    // A scene's focus, by scene name: SheepWorld's sheep (its spheres, body first), Music's disc
    // (its cylinder); none for the other scenes.
    struct Focus
    {
        std::vector<int> spheres;
        std::vector<int> cylinders;
        bool empty() const { return spheres.empty() && cylinders.empty(); }
    };
    static Focus focus(const char* scene);

    // Measures the scene from 0 to windowEnd ms; the subject is every sphere and every cylinder
    // but notSubject. With verbose, one line a second.
    static Figures measure(Scene& scene, const char* name, int32_t windowEnd, const std::vector<int>& notSubject,
                           bool verbose);

    // Prints the figures as two lines.
    static void print(const char* name, const Figures& figures);
};
