/*
 * Builds a fixed scene once, then moves two of its spheres as a function of time. init adds the
 * objects, lights and camera and ends with update(0), so the scene is complete before any later
 * update. update finds the moving spheres by index, so the mirror must stay the first sphere added
 * and the coloured ones second and third. Positions come from absolute time, so frames may be
 * drawn in any order.
 */
#include "tools/render/TestWorld.h"

#include <cmath>

#include "scenes/SceneKit.h"

// The look is ignored: the world is the same for each one.
void TestWorld::init(RendererSettings::Look)
{
    m_floorTexture.setOddColour(Vector3(0.15f, 0.15f, 0.2f));
    m_floorTexture.setEvenColour(Vector3(0.9f, 0.9f, 0.85f));

    // The mirror: first sphere of the world.
    Sphere* mirrorSphere = SceneKit::sphere(SceneKit::material(Vector3(0.1f, 0.1f, 0.12f), 0.1f, 1.0f, 60.0f, 0.8f),
                                            1.0f, Vector3(0.0f, 0.0f, 0.0f));
    SceneKit::place(mirrorSphere, Vector3(0.0f, 0.0f, 0.0f));
    mirrorSphere->commitTransform();
    addSphere(mirrorSphere);
    // The two coloured spheres are placed by update.
    addSphere(SceneKit::sphere(SceneKit::material(Vector3(0.9f, 0.15f, 0.1f), 0.15f, 1.0f, 30.0f, 0.0f), 0.7f,
                               Vector3(0.0f, 0.0f, 0.0f)));
    addSphere(SceneKit::sphere(SceneKit::material(Vector3(0.15f, 0.3f, 0.95f), 0.15f, 0.0f, 1.0f, 0.0f), 0.6f,
                               Vector3(0.0f, 0.0f, 0.0f)));

    Plane* floorPlane =
        SceneKit::plane(SceneKit::material(Vector3(0.8f, 0.8f, 0.8f), 0.2f, 0.0f, 1.0f, 0.0f, &m_floorTexture));
    SceneKit::place(floorPlane, Vector3(0.0f, 1.0f, 0.0f));
    floorPlane->commitTransform();
    addPlane(floorPlane);

    // An upright cylinder (its axis turned from local Z to world Y) standing on the floor.
    Cylinder* pillar = SceneKit::cylinder(SceneKit::material(Vector3(0.12f, 0.5f, 0.18f), 0.15f, 1.0f, 20.0f, 0.0f),
                                          0.45f, -0.9f, 0.9f);
    // With y pointing down, the centre at 0.1 plus the half length 0.9 puts the lower cap at 1.0,
    // the floor's height.
    SceneKit::place(pillar, Vector3(1.3f, 0.1f, 2.6f));
    pillar->rotateAboutX(SceneKit::kHalfPi);
    pillar->commitTransform();
    addCylinder(pillar);

    addLight(SceneKit::light(Vector3(-4.0f, -5.0f, -3.0f), Vector3(1.0f, 1.0f, 0.95f), 0.9f, 0.0f));
    addLight(SceneKit::light(Vector3(3.5f, -3.0f, -2.0f), Vector3(1.0f, 0.8f, 0.6f), 0.6f, 0.0f));

    // Eye above the floor, in front of the mirror, looking slightly down (+y is down).
    const float tilt = 0.22f;
    // A unit quaternion takes half the angle: 0.22 rad, about 12.6 degrees, around x.
    camera().setOrientation(Quaternion(std::cos(tilt / 2.0f), std::sin(tilt / 2.0f), 0.0f, 0.0f));
    camera().setPosition(Vector3(0.0f, -1.4f, -6.0f));
    update(0);
}

void TestWorld::update(int32_t timeMs)
{
    // Radians from milliseconds: a full circle takes about 12.6 s.
    const float angle = static_cast<float>(timeMs) * 0.0005f;
    struct Orbit
    {
        int index;
        float radius;
        float phase;
        float height;
    };
    // Height plus the sphere's own radius is 1 for both (0.3 + 0.7, 0.4 + 0.6), so they rest on
    // the floor. At time 0 the first is near x = -1.97, the second near x = 2.03.
    const Orbit orbits[2] = {{1, 2.2f, 3.6f, 0.3f}, {2, 2.1f, -0.25f, 0.4f}};
    for (const Orbit& o : orbits)
    {
        Primitive* p = world().sphere(o.index);
        SceneKit::place(p,
                        Vector3(std::cos(o.phase + angle) * o.radius, o.height, std::sin(o.phase + angle) * o.radius));
        p->commitTransform();
    }
}
