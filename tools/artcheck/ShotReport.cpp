/*
 * Steps a scene through its window at a fixed rate, counts the frames that meet each framing test,
 * and turns the counts into shares for one printed line. Each step updates the scene first, then
 * builds a fresh view, from which the outline, the rings and the focus test are taken. Most shares
 * are over all frames, but the width figures cover only the later ones and the focus's mean width
 * only the frames where it is seen.
 */
#include "tools/artcheck/ShotReport.h"

#include <cstdio>
#include <string>

#include "raytracer/Scene.h"
#include "tools/artcheck/SceneGeometry.h"
#include "tools/artcheck/ShotFraming.h"

std::vector<int> ShotReport::focus(const char* scene)
{
    // SheepWorld's spheres: globe, crown, four fruits, then the sheep: body, four legs, head,
    // two eyes.
    if (std::string(scene) == "sheep")
        return {6, 7, 8, 9, 10, 11, 12, 13};
    return {};
}

ShotReport::Figures ShotReport::measure(Scene& scene, const char* name, int32_t windowEnd,
                                        const std::vector<int>& notSubject, bool verbose)
{
    const std::vector<int> focusSpheres = focus(name);
    Figures f;
    int sized = 0, wide = 0, centred = 0, ringOver = 0, bigRing = 0, seen = 0;
    double seenWidth = 0.0;
    for (int32_t k = 0;; ++k)
    {
        // Computed from the frame number, so rounding does not add up: 0, 33, 66, 100 ms. The
        // 64-bit product keeps a long window from overflowing.
        const int32_t t = static_cast<int32_t>((static_cast<int64_t>(k) * 1000) / kFramesPerSecond);
        if (t > windowEnd)
            break;
        scene.update(t);
        const SceneGeometry view(scene);
        // Both forms are needed: the unclipped outline shows whether the subject leaves the
        // picture, the clipped box how much of its width is seen.
        const SceneGeometry::Box outline = view.subjectOutline(scene, notSubject);
        const SceneGeometry::Box box = SceneGeometry::clipped(outline);
        const std::vector<ShotFraming::Disc> rings = ShotFraming::ghostRings(view.visibleGlows(scene));
        const double width = ShotFraming::widthShare(box);
        ++f.frames;
        if (t >= kSizedFrom)
        {
            ++sized;
            wide += width >= kWideEnough;
            // The strict comparison keeps the earliest of equal minima. A subject out of the
            // picture has width 0 and so becomes the minimum.
            if (width < f.narrowest)
            {
                f.narrowest = width;
                f.narrowestAt = t;
            }
        }
        const bool isCentred = ShotFraming::wholeAndCentred(outline);
        const bool isOver = ShotFraming::overBox(rings, box);
        const bool isRing = ShotFraming::bigRingInPicture(rings);
        centred += isCentred;
        ringOver += isOver;
        bigRing += isRing;
        // Stays true for a scene without a focus, so the verbose line does not call it hidden.
        bool focusSeen = true;
        if (!focusSpheres.empty())
        {
            focusSeen = ShotFraming::seen(scene, view, focusSpheres);
            if (focusSeen)
            {
                ++seen;
                seenWidth += ShotFraming::widthShare(SceneGeometry::clipped(view.outline(scene, focusSpheres, {})));
            }
        }
        // At 30 frames a second, every thirtieth frame falls exactly on a whole second, which
        // makes this one line a second.
        if (verbose && t % 1000 == 0)
            std::printf("  %s %6d ms: width %5.1f %%, centre %+.2f, %s%s%s%s\n", name, t, 100.0 * width,
                        box.valid ? 0.5 * (box.minX + box.maxX) : 0.0, isCentred ? "centred " : "",
                        isOver ? "ring over subject " : "", isRing ? "big ring in picture " : "",
                        focusSeen ? "" : "focus hidden");
    }
    // A window that ends before kSizedFrom has no sized frames and counts as fully wide enough,
    // with narrowest left at 1. The divisions by f.frames rely on windowEnd being at least 0, so
    // that frame 0 is counted.
    f.wideEnough = sized ? static_cast<double>(wide) / sized : 1.0;
    f.centred = static_cast<double>(centred) / f.frames;
    f.ringOver = static_cast<double>(ringOver) / f.frames;
    f.bigRing = static_cast<double>(bigRing) / f.frames;
    f.focusSeen = focusSpheres.empty() ? 1.0 : static_cast<double>(seen) / f.frames;
    f.focusWidth = seen ? seenWidth / seen : 0.0;
    return f;
}

// The texts "from 3 s" and "15 %" are written out here and must change together with kSizedFrom
// and kWideEnough.
void ShotReport::print(const char* name, const Figures& f)
{
    std::printf("%-8s shots over %d frames | subject width from 3 s min %5.1f %% (at %6d ms), %5.1f %% of frames "
                "at 15 %% or more | whole and centred %5.1f %% | ghost ring over subject %5.1f %% | big ring in "
                "picture %5.1f %%",
                name, f.frames, 100.0 * f.narrowest, f.narrowestAt, 100.0 * f.wideEnough, 100.0 * f.centred,
                100.0 * f.ringOver, 100.0 * f.bigRing);
    // Without a focus the figures are exactly 1 and 0, which drops this part; a focus that is
    // never seen still prints, as 0 %.
    if (f.focusSeen < 1.0 || f.focusWidth > 0.0)
        std::printf(" | focus seen %5.1f %% (mean width %4.1f %%)", 100.0 * f.focusSeen, 100.0 * f.focusWidth);
    std::printf("\n");
}
