/*
 * Walks a scene through its window and turns what the camera sees into shares of frames, which are
 * then printed. The measuring makes two passes, one at 30 frames a second for size, framing,
 * rings, focus and views, and a finer one for the flares alone. In both, the scene is updated to a
 * moment before a SceneGeometry is built from it, so that both stand at the same time. Frame
 * counts stay whole numbers until the end, where they are divided by the number of frames they
 * were taken over.
 */
#include "tools/artcheck/ShotReport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "geometry/Cylinder.h"
#include "geometry/Sphere.h"
#include "raytracer/Scene.h"
#include "tools/artcheck/FlareFlicker.h"
#include "tools/artcheck/SceneGeometry.h"
#include "tools/artcheck/ShotFraming.h"
#include "tools/artcheck/ViewVariety.h"

namespace
{

// The subject's centre in the world: the mean of its spheres' centres and its cylinders' middles.
Vector3 subjectCentre(const Scene& scene, const std::vector<int>& notSubject)
{
    Vector3 sum(0.0f, 0.0f, 0.0f);
    int parts = 0;
    for (int i = 0; i < scene.world().sphereCount(); ++i)
    {
        const Sphere* s = scene.world().sphere(i);
        Vector3 centre;
        s->rotation().transform(s->centre(), centre);
        sum = sum.plus(centre.plus(s->position()));
        ++parts;
    }
    for (int i = 0; i < scene.world().cylinderCount(); ++i)
    {
        if (std::find(notSubject.begin(), notSubject.end(), i) != notSubject.end())
            continue;
        const Cylinder* c = scene.world().cylinder(i);
        // Elements 2, 5 and 8 of the rotation give the cylinder's own z axis in the world, and the
        // middle lies along it by the mean of zMin and zMax: from -1 to 3 it is 1 from the
        // position.
        const Vector3 axis(c->rotation().m[2], c->rotation().m[5], c->rotation().m[8]);
        sum = sum.plus(c->position().plus(axis.scaled(0.5f * (c->zMin() + c->zMax()))));
        ++parts;
    }
    // With no parts the zero vector is returned, which avoids a division by zero.
    return parts ? sum.scaled(1.0f / parts) : sum;
}

} // namespace

// The numbers are places in the world's sphere and cylinder lists, so a part added before them in
// a scene shifts them: six spheres come before the sheep, which makes its body 6.
ShotReport::Focus ShotReport::focus(const char* scene)
{
    const std::string name(scene);
    // SheepWorld's spheres: globe, crown, four fruits, then the sheep: body, four legs, head,
    // two eyes.
    if (name == "sheep")
        return {{6, 7, 8, 9, 10, 11, 12, 13}, {}};
    // Music's first cylinder is the disc under the notes.
    if (name == "music")
        return {{}, {0}};
    return {};
}

ShotReport::Figures ShotReport::measure(Scene& scene, const char* name, int32_t windowEnd,
                                        const std::vector<int>& notSubject, bool verbose)
{
    const Focus focusParts = focus(name);
    Figures f;
    int sized = 0, wide = 0, centred = 0, ringOver = 0, bigRing = 0, seen = 0;
    int late = 0, whole = 0, middle = 0, third = 0, headroom = 0, ringOverLate = 0, focusWhole = 0;
    double seenWidth = 0.0;
    ViewVariety variety;
    for (int32_t k = 0;; ++k)
    {
        // The time is worked out from the frame number, not by adding 33 ms, so the rounding does
        // not build up: frames 1, 2 and 3 fall at 33, 66 and 100 ms, and frame 30 at exactly 1000.
        const int32_t t = static_cast<int32_t>((static_cast<int64_t>(k) * 1000) / kFramesPerSecond);
        if (t > windowEnd)
            break;
        scene.update(t);
        const SceneGeometry view(scene);
        const SceneGeometry::Box outline = view.subjectOutline(scene, notSubject);
        // Width and rings take the clipped box, but the tests for whole, centred and headroom take
        // the raw outline, since clipping would hide how far the subject runs past the edge.
        const SceneGeometry::Box box = SceneGeometry::clipped(outline);
        const std::vector<ShotFraming::Disc> rings = ShotFraming::ghostRings(view.visibleGlows(scene));
        const double width = ShotFraming::widthShare(box);
        ++f.frames;
        if (t >= kSizedFrom)
        {
            ++sized;
            wide += width >= kWideEnough;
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
        // Starts true so that a scene whose focus has no spheres is not listed as hidden; Music's
        // disc, a cylinder, is therefore not tested for being seen.
        bool focusSeen = true;
        if (!focusParts.spheres.empty())
        {
            focusSeen = ShotFraming::seen(scene, view, focusParts.spheres);
            if (focusSeen)
            {
                ++seen;
                seenWidth += ShotFraming::widthShare(
                    SceneGeometry::clipped(view.outline(scene, focusParts.spheres, focusParts.cylinders)));
            }
        }
        bool focusIsWhole = true;
        if (t >= kFramedFrom)
        {
            ++late;
            whole += ShotFraming::whole(outline);
            middle += ShotFraming::centredIn(outline);
            third += ShotFraming::onThird(outline);
            headroom += ShotFraming::hasHeadroom(outline);
            ringOverLate += isOver;
            if (!focusParts.empty())
            {
                focusIsWhole = ShotFraming::whole(view.outline(scene, focusParts.spheres, focusParts.cylinders));
                focusWhole += focusIsWhole;
                if (!focusIsWhole)
                {
                    if (f.focusCutFirst < 0)
                        f.focusCutFirst = t;
                    f.focusCutLast = t;
                }
            }
        }
        // Every 30th frame falls on a whole second, so the views are sampled once a second, with
        // times that rise as ViewVariety::add requires.
        if (t % 1000 == 0)
        {
            Matrix3 camera;
            Quaternion q = scene.camera().getOrientation();
            q.toMatrix(camera);
            variety.add(t, scene.camera().getPosition(), Vector3(camera.m[2], camera.m[5], camera.m[8]),
                        subjectCentre(scene, notSubject));
        }
        if (verbose && t % 1000 == 0)
        {
            std::printf("  %s %6d ms: lights", name, t);
            for (int i = 0; i < scene.world().lightCount(); ++i)
            {
                double x = 0.0, y = 0.0;
                const bool ahead = view.project(scene.world().light(i)->position(), x, y);
                const SceneGeometry::Sight sight = view.lightSight(scene, i);
                std::printf(" %s%s (%+.2f %+.2f)", i ? ", " : "",
                            sight == SceneGeometry::Sight::Seen
                                ? "seen"
                                : (sight == SceneGeometry::Sight::Hidden ? "hidden" : "out"),
                            ahead ? x : 0.0, ahead ? y : 0.0);
            }
            std::printf("\n");
        }
        if (verbose && t % 1000 == 0)
            std::printf(
                "  %s %6d ms: width %5.1f %%, centre %+.2f %+.2f, outline %+.2f..%+.2f by %+.2f..%+.2f, %s%s%s%s%s\n",
                name, t, 100.0 * width, outline.valid ? 0.5 * (outline.minX + outline.maxX) : 0.0,
                outline.valid ? 0.5 * (outline.minY + outline.maxY) : 0.0, outline.minX, outline.maxX, outline.minY,
                outline.maxY, ShotFraming::whole(outline) ? "whole " : "cut ", isCentred ? "centred " : "",
                isOver ? "ring over subject " : "", isRing ? "big ring in picture " : "",
                !focusSeen ? "focus hidden " : (!focusIsWhole ? "focus cut" : ""));
    }
    // A window that ends before kSizedFrom has no sized frames and counts as wide enough
    // throughout.
    f.wideEnough = sized ? static_cast<double>(wide) / sized : 1.0;
    // The frame at 0 ms is counted for any windowEnd of 0 or more, which keeps this divisor above
    // zero.
    f.centred = static_cast<double>(centred) / f.frames;
    f.ringOver = static_cast<double>(ringOver) / f.frames;
    f.bigRing = static_cast<double>(bigRing) / f.frames;
    f.focusSeen = focusParts.spheres.empty() ? 1.0 : static_cast<double>(seen) / f.frames;
    f.focusWidth = seen ? seenWidth / seen : 0.0;
    if (late > 0)
    {
        f.whole = static_cast<double>(whole) / late;
        f.middle = static_cast<double>(middle) / late;
        f.third = static_cast<double>(third) / late;
        f.headroom = static_cast<double>(headroom) / late;
        f.ringOverLate = static_cast<double>(ringOverLate) / late;
        f.focusWhole = focusParts.empty() ? 1.0 : static_cast<double>(focusWhole) / late;
    }
    f.setUps = variety.setUps();
    f.repeated = variety.repeated();

    // The flares get a pass of their own because a blackout shorter than the 33 ms between frames
    // could fall between two of them. It starts again at 0, so scene.update has to accept a time
    // earlier than the one before.
    FlareFlicker flicker(scene.world().lightCount());
    for (int32_t t = 0; t <= windowEnd; t += kFlickerStep)
    {
        scene.update(t);
        const SceneGeometry view(scene);
        for (int i = 0; i < scene.world().lightCount(); ++i)
            flicker.add(i, t, view.lightSight(scene, i));
    }
    f.blackouts = flicker.blackouts();
    f.flashes = flicker.flashes();
    for (const FlareFlicker::Event& e : flicker.events())
        f.flickerTimes.push_back(e.from);
    return f;
}

void ShotReport::print(const char* name, const Figures& f)
{
    // The 3 s and 15 % are typed into the text, as are the 2 s and 40 % below, so they have to be
    // changed along with the constants.
    std::printf("%-8s shots over %d frames | subject width from 3 s min %5.1f %% (at %6d ms), %5.1f %% of frames "
                "at 15 %% or more | whole and centred %5.1f %% | ghost ring over subject %5.1f %% | big ring in "
                "picture %5.1f %%",
                name, f.frames, 100.0 * f.narrowest, f.narrowestAt, 100.0 * f.wideEnough, 100.0 * f.centred,
                100.0 * f.ringOver, 100.0 * f.bigRing);
    // Left out when there is nothing to tell: a scene without focus spheres has 1 and 0 here,
    // while a focus that is not seen at all has 0 and is printed.
    if (f.focusSeen < 1.0 || f.focusWidth > 0.0)
        std::printf(" | focus seen %5.1f %% (mean width %4.1f %%)", 100.0 * f.focusSeen, 100.0 * f.focusWidth);
    std::printf("\n%-8s from 2 s: whole %5.1f %% | centre in the middle 40 %% %5.1f %%, on a third %5.1f %% | "
                "headroom %5.1f %% | ring over subject %5.1f %% | focus whole %5.1f %%",
                name, 100.0 * f.whole, 100.0 * f.middle, 100.0 * f.third, 100.0 * f.headroom, 100.0 * f.ringOverLate,
                100.0 * f.focusWhole);
    if (f.focusCutFirst >= 0)
        std::printf(" (cut from %d to %d ms)", f.focusCutFirst, f.focusCutLast);
    std::printf(" | flare blackouts %d, flashes %d", f.blackouts, f.flashes);
    // At most six times are listed. The first opens the bracket, which is closed below only if
    // there was one, and eight times would end in an ellipsis.
    for (size_t i = 0; i < f.flickerTimes.size() && i < 6; ++i)
        std::printf("%s%d", i == 0 ? " (at ms " : ", ", f.flickerTimes[i]);
    if (!f.flickerTimes.empty())
        std::printf("%s)", f.flickerTimes.size() > 6 ? ", ..." : "");
    std::printf(" | set-ups %d, views repeated %5.1f %%\n", f.setUps, 100.0 * f.repeated);
}
