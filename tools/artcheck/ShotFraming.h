#pragma once

#include <vector>

#include "tools/artcheck/SceneGeometry.h"

class Scene;

// How a shot frames its subject, from the world after update: the subject's width and place in
// the picture, whether a part of it is seen or hidden behind the rest of the world, and where
// the flares' ghost rings fall, over the subject or in the picture at all. Positions and sizes in
// SceneGeometry's view units (a 4:3 picture spans -0.5..0.5 across).
class ShotFraming
{
public:
    struct Disc
    {
        double x;
        double y;
        double radius;
    };

    // Ghosts in a flare's chain, as the flares draw them: ghost g (1 to 5) lies on the line from
    // the light through the picture's centre, at (1 - 0.4 g) times the light's place, a square
    // of 1 / kGhostSideDivisors[g - 1] of the 4:3 picture's width; the last is the big ring.
    static constexpr int kGhostCount = 5;
    static constexpr int kGhostSideDivisors[kGhostCount] = {10, 20, 12, 20, 3};

    // The rings of every glow's ghosts, in chain order (five per glow), each as far as its
    // bright part reaches (ghostRingReach()).
    static std::vector<Disc> ghostRings(const std::vector<SceneGeometry::Glow>& glows);

    // How far the ring of the ghost image ("flare3.tga") reaches from its centre, as a share of
    // the image's half side: from the middle row's edge inwards, the first texel at a fifth of
    // the row's brightest or more. 0 without the image.
    static double ghostRingReach();

    // True when a ring touches the box (a subject's bound).
    static bool overBox(const std::vector<Disc>& rings, const SceneGeometry::Box& box);

    // True when a big ring (the last ghost of a chain) reaches into the picture.
    static bool bigRingInPicture(const std::vector<Disc>& rings);

    // The box's share of the picture's width (0..1): of a clipped box, the width seen.
    static double widthShare(const SceneGeometry::Box& box)
    {
        return box.valid ? (box.maxX - box.minX) / (2.0 * SceneGeometry::kHalfWidth) : 0.0;
    }

    // True when an unclipped outline lies wholly in the picture with its centre in the middle
    // third across.
    static bool wholeAndCentred(const SceneGeometry::Box& outline);

    // True when an unclipped outline lies wholly in the picture.
    static bool whole(const SceneGeometry::Box& outline);

    // True when the outline's centre lies within the middle share (0..1) of the picture's width
    // and of its height.
    static constexpr double kMiddleShare = 0.4;
    static bool centredIn(const SceneGeometry::Box& outline, double share = kMiddleShare);

    // True when the outline's centre stands on one of the picture's vertical thirds (within
    // kThirdReach of the width from the line) and within the middle 40 % of its height.
    static constexpr double kThirdReach = 0.07;
    static bool onThird(const SceneGeometry::Box& outline);

    // True when the outline's top lies at least kHeadroom of the picture's height below its top
    // edge.
    static constexpr double kHeadroom = 0.05;
    static bool hasHeadroom(const SceneGeometry::Box& outline);

    // True when the camera sees the centre of the first of the listed spheres: inside the
    // picture, and no primitive but the listed spheres on the sight line before it.
    static bool seen(Scene& scene, const SceneGeometry& view, const std::vector<int>& spheres);
};
