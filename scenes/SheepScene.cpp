/*
 * Builds a small still world once, then moves its lights and camera with the time. init fills the
 * camera path and adds the primitives where they stay, with minus y as up; update takes a time in
 * milliseconds. update fetches the trunk and the lights by index, so it needs init to have run and
 * depends on the order in which init adds them.
 */
#include "scenes/SheepScene.h"

#include <cmath>

#include "scenes/SceneKit.h"

void SheepScene::init(RendererSettings::Look look)
{
    SceneKit::loadFlight(m_path, look, "sheep.pth", "sheep-cut.pth");

    const Material globe = SceneKit::material({0.1f, 0.8f, 0.2f}, 0.5f, 0.0f, 0.0f, 0.0f);
    const Material trunk = SceneKit::material({0.8f, 0.4f, 0.2f}, 0.5f, 0.0f, 0.0f, 0.0f);
    const Material crown = SceneKit::material({0.0f, 0.5f, 0.0f}, 0.5f, 0.0f, 0.0f, 0.0f);
    const Material fruit = SceneKit::material({0.8f, 0.1f, 0.1f}, 0.5f, 1.0f, 128.0f, 0.5f);
    const Material wool = SceneKit::material({0.8f, 0.8f, 0.7f}, 0.5f, 0.0f, 0.0f, 0.0f);
    const Material eye = SceneKit::material({0.1f, 0.1f, 0.2f}, 0.5f, 1.0f, 128.0f, 0.5f);

    addSphere(SceneKit::sphere(globe, 1.0f, {0.0f, 0.0f, 0.0f}));
    // The globe of radius 1 hides the end at 0.45, and the end at 1.4 nearly reaches the crown's
    // centre, sqrt(2) = 1.41 from the origin.
    addCylinder(SceneKit::cylinder(trunk, 0.15f, -1.4f, -0.45f));
    addSphere(SceneKit::sphere(crown, 0.3f, {1.0f, -1.0f, 0.0f}));
    addSphere(SceneKit::sphere(fruit, 0.05f, {1.25f, -0.85f, 0.0f}));
    addSphere(SceneKit::sphere(fruit, 0.05f, {0.72f, -1.15f, 0.0f}));
    addSphere(SceneKit::sphere(fruit, 0.05f, {1.1f, -0.85f, -0.25f}));
    addSphere(SceneKit::sphere(fruit, 0.05f, {0.95f, -0.85f, 0.25f}));
    addSphere(SceneKit::sphere(wool, 0.1f, {0.0f, -1.1f, 0.0f}));
    // The legs' centres lie about 1.012 from the globe's centre, so with radius 0.02 they sink
    // slightly into its surface and leave no gap.
    addSphere(SceneKit::sphere(wool, 0.02f, {-0.05f, -1.01f, -0.05f}));
    addSphere(SceneKit::sphere(wool, 0.02f, {0.05f, -1.01f, -0.05f}));
    addSphere(SceneKit::sphere(wool, 0.02f, {0.05f, -1.01f, 0.05f}));
    addSphere(SceneKit::sphere(wool, 0.02f, {-0.05f, -1.01f, 0.05f}));
    addSphere(SceneKit::sphere(wool, 0.065f, {0.13f, -1.15f, 0.0f}));
    addSphere(SceneKit::sphere(eye, 0.01f, {0.19f, -1.155f, -0.02f}));
    addSphere(SceneKit::sphere(eye, 0.01f, {0.19f, -1.155f, 0.02f}));

    addLight(SceneKit::light({0.0f, -2.0f, 4.0f}, {1.0f, 1.0f, 0.8f}, 1.0f, 0.1f));
    addLight(SceneKit::light({0.0f, -2.0f, 4.0f}, {1.0f, 1.0f, 1.0f}, 0.3f, 0.1f));

    // A dusk sky: deep blue overhead, violet towards a faint glow on the horizon.
    setBackdrop(Backdrop::Palette{
        {0.06f, 0.07f, 0.26f}, {0.26f, 0.15f, 0.36f}, {0.07f, 0.04f, 0.14f}, {0.16f, 0.09f, 0.12f}, 0.12f});
}

void SheepScene::update(int32_t t)
{
    const double phi = 0.0005 * t;

    // The trunk leans from inside the globe up to the crown.
    Primitive* trunk = world().cylinder(0);
    SceneKit::place(trunk, {0.0f, 0.0f, 0.0f});
    // Rotations do not commute: the first stands the cylinder's z axis along y, the second then
    // tilts it by 45 degrees.
    trunk->rotateAboutX(SceneKit::kHalfPi);
    trunk->rotateAboutY(SceneKit::kQuarterPi);
    trunk->commitTransform();

    // Adding pi negates both sine and cosine, so the two lights face each other across the origin.
    // One turn takes 2 * pi / 0.0005, about 12566 ms.
    const double opposite = phi + SceneKit::kPi;
    world()
        .light(world().lightCount() - 2)
        ->setPosition(Vector3(static_cast<float>(3.0 * std::sin(opposite)),
                              static_cast<float>(3.0 * std::cos(opposite)),
                              static_cast<float>(3.0 * std::sin(opposite))));
    world()
        .light(world().lightCount() - 1)
        ->setPosition(Vector3(static_cast<float>(3.0 * std::sin(phi)), static_cast<float>(3.0 * std::cos(phi)),
                              static_cast<float>(3.0 * std::sin(phi))));

    SceneKit::placeCamera(camera(), m_path, t);
}
