#pragma once

#include <vector>

#include "geometry/Matrix3.h"
#include "geometry/Vector3.h"

class Scene;

// What a scene's camera sees of its subject and its lights, worked out from the world after
// update rather than from pixels. Positions are in view units: x = right / forward and
// y = down / forward in camera space; a 4:3 picture spans -0.5..0.5 across and -0.4..0.4 down.
class SceneGeometry
{
public:
    static constexpr double kHalfWidth = 0.5;
    static constexpr double kHalfHeight = 0.4;

    struct Box
    {
        bool valid = false;
        double minX = 0, maxX = 0, minY = 0, maxY = 0;
        double height() const { return valid ? maxY - minY : 0.0; }
    };

    // A light's glow as the flares draw it: centred on the light, its bright part (where the
    // glow image is at a fifth of its peak or more) of this radius.
    struct Glow
    {
        double x;
        double y;
        double radius;
    };

    // The camera as the scene placed it in its last update.
    explicit SceneGeometry(const Scene& scene);

    // View position of a world point; false when it is not in front of the camera.
    bool project(const Vector3& world, double& x, double& y) const;

    // The picture's part covered by the subject: every sphere and every cylinder of the scene
    // but the cylinders listed (by index in the scene's cylinder list), clipped to the picture.
    Box subjectBox(const Scene& scene, const std::vector<int>& skipCylinders) const;

    // The subject's outline as subjectBox takes it, not clipped.
    Box subjectOutline(const Scene& scene, const std::vector<int>& skipCylinders) const;

    // The outline of the listed spheres and cylinders (by index in the scene's lists), not
    // clipped: it may reach past the picture.
    Box outline(const Scene& scene, const std::vector<int>& spheres, const std::vector<int>& cylinders) const;

    // The part of a box inside the picture; invalid when none is.
    static Box clipped(const Box& box);

    // The glows of the lights that get a flare: in front of the camera, inside the picture and
    // not hidden by any primitive.
    std::vector<Glow> visibleGlows(Scene& scene) const;

    // How the camera sees a light (by index): outside the picture (or behind the camera), inside
    // it but hidden by a primitive, or seen, drawing a flare.
    enum class Sight
    {
        OutOfPicture,
        Hidden,
        Seen
    };
    Sight lightSight(Scene& scene, int light) const;

    // How far the bright part of the glow image ("lightflare.tga") reaches from its centre, as a
    // share of the image's half side: the distance along the middle row to the first texel below
    // a fifth of the centre's brightness (sum of its channels). 0 without the image.
    static double glowBrightReach();

    // The subject's share of the picture's height (0..1).
    static double heightShare(const Box& subject) { return subject.height() / (2.0 * kHalfHeight); }

    // True when a glow reaches the subject's core, the middle half of its box in both directions.
    static bool glowOverCore(const Box& subject, const std::vector<Glow>& glows);

private:
    void include(Box& box, const Vector3& centre, float radius) const;
    void includePoint(Box& box, const Vector3& point) const;

    Matrix3 m_matrix; // camera to world
    Vector3 m_eye;
};
