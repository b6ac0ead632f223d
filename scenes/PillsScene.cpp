/*
 * Builds three capsules from plain cylinders and spheres in init and turns them in update, each at
 * its own speeds. The loop over the materials adds one cylinder and two spheres per pill after the
 * mirror's cylinder, so pill k (from 0) has cylinder k + 1 and spheres 2k and 2k + 1. The calls to
 * placePill rely on these numbers.
 */
#include "scenes/PillsScene.h"

#include <cmath>

#include "geometry/Matrix3.h"
#include "scenes/SceneKit.h"

void PillsScene::init(RendererSettings::Look look)
{
    SceneKit::loadFlight(m_path, look, "pills.pth", "pills-cut.pth");

    const Material floor = SceneKit::material({0.7f, 0.5f, 0.3f}, 0.2f, 0.0f, 0.0f, 0.0f);
    const Material mirror = SceneKit::material({0.1f, 0.1f, 0.1f}, 0.2f, 0.0f, 0.0f, 1.0f, nullptr, 128.0f, 128.0f);
    const Material pills[3] = {SceneKit::material({0.2f, 0.2f, 0.8f}, 0.2f, 1.0f, 128.0f, 0.7f),
                               SceneKit::material({0.8f, 0.8f, 0.2f}, 0.2f, 1.0f, 128.0f, 0.7f),
                               SceneKit::material({0.8f, 0.2f, 0.8f}, 0.2f, 1.0f, 128.0f, 0.7f)};

    addPlane(SceneKit::plane(floor));
    addCylinder(SceneKit::cylinder(mirror, 0.8f, -0.01f, 0.01f));
    for (const Material& m : pills)
    {
        addCylinder(SceneKit::cylinder(m, 0.1f, -0.3f, 0.3f));
        addSphere(SceneKit::sphere(m, 0.1f, {0.0f, 0.0f, 0.0f}));
        addSphere(SceneKit::sphere(m, 0.1f, {0.0f, 0.0f, 0.0f}));
    }

    addLight(SceneKit::light({2.0f, -2.0f, -2.0f}, {1.0f, 1.0f, 1.0f}, 1.0f, 0.1f));

    // A soft top light: warm amber overhead, brown at the horizon.
    setBackdrop(Backdrop::Palette{{0.66f, 0.43f, 0.18f},
                                  {0.30f, 0.17f, 0.08f},
                                  {0.12f, 0.07f, 0.03f},
                                  {0.06f, 0.04f, 0.02f},
                                  0.15f,
                                  6.0f,
                                  10.0f,
                                  0.9f});
}

void PillsScene::placePill(int body, int firstCap, const Vector3& centre, double a, double b)
{
    const float angleA = static_cast<float>(a);
    const float angleB = static_cast<float>(b);
    // r repeats the cylinder's two turns below in the same order, and its third column is where
    // they take the cylinder's z axis. Change both together, or the caps leave the ends.
    Matrix3 r;
    r.setIdentity();
    r.multiply(Matrix3::rotationAboutY(angleA));
    r.multiply(Matrix3::rotationAboutX(angleB));
    const Vector3 axis(r.m[2], r.m[5], r.m[8]);

    Primitive* cylinder = world().cylinder(body);
    SceneKit::place(cylinder, centre);
    cylinder->rotateAboutY(angleA);
    cylinder->rotateAboutX(angleB);
    cylinder->commitTransform();

    Primitive* cap = world().sphere(firstCap);
    // 0.3 is half the body's length as built in init. With both angles 0 the axis is (0, 0, 1), so
    // the first pill, centred on (-0.2, 0.2, 0), gets caps at z = -0.3 and 0.3.
    SceneKit::place(cap, centre.minus(axis.scaled(0.3f)));
    cap->commitTransform();
    cap = world().sphere(firstCap + 1);
    SceneKit::place(cap, centre.plus(axis.scaled(0.3f)));
    cap->commitTransform();
}

void PillsScene::update(int32_t t)
{
    const double phi = 0.0005 * t;

    Primitive* floor = world().plane(0);
    SceneKit::place(floor, {0.0f, 1.0f, 0.0f});
    floor->commitTransform();

    Primitive* mirror = world().cylinder(0);
    SceneKit::place(mirror, {0.0f, 1.0f, 0.0f});
    mirror->rotateAboutX(SceneKit::kHalfPi);
    mirror->commitTransform();

    // A pill reaches 0.3 + 0.1 from its centre at y = 0.2, so at any angle it goes no lower than y
    // = 0.6, clear of the mirror's top at 0.99.
    placePill(1, 0, {-0.2f, 0.2f, 0.0f}, 1.2 * phi, 1.5 * phi);
    placePill(2, 2, {0.2f, 0.2f, 0.2f}, -0.7 * phi, 1.4 * phi);
    placePill(3, 4, {0.2f, 0.2f, -0.2f}, 2.0 * phi, -0.2 * phi);

    world()
        .light(world().lightCount() - 1)
        ->setPosition(Vector3(static_cast<float>(std::sin(1.4 * phi)), -1.0f, static_cast<float>(std::cos(1.2 * phi))));

    SceneKit::placeCamera(camera(), m_path, t);
}
