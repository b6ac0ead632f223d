/*
 * Sets up the lollipop in init and places it in update. The floor, stick and ball get the same
 * pose on every call; only the lights and the camera move with t. Update picks primitives by their
 * order of adding within a kind, and lights from the end of their list, so the two methods must
 * change together.
 */
#include "scenes/CandyScene.h"

#include <cmath>

#include "scenes/SceneKit.h"

void CandyScene::init(RendererSettings::Look look)
{
    SceneKit::loadFlight(m_path, look, "candy1.pth", "candy-cut.pth");

    m_marble = std::make_unique<ImageTexture>();
    m_marble->loadTGA("marb009.tga");
    m_wood = std::make_unique<ImageTexture>();
    m_wood->loadTGA("wood057.tga");
    m_candy = std::make_unique<ImageTexture>();
    m_candy->loadTGA("multi001.tga");

    const Vector3 blue(0.3f, 0.3f, 0.8f);
    addPlane(SceneKit::plane(SceneKit::material(blue, 0.2f, 0.0f, 0.0f, 0.8f, m_marble.get(), 64.0f, 64.0f)));
    addCylinder(SceneKit::cylinder(SceneKit::material(blue, 0.4f, 0.0f, 0.0f, 0.0f, m_wood.get(), 128.0f, 128.0f), 0.1f,
                                   -1.0f, 1.0f));
    addSphere(SceneKit::sphere(SceneKit::material(blue, 0.4f, 0.3f, 38.4f, 0.7f, m_candy.get(), 256.0f, 256.0f), 0.5f,
                               {0.0f, 0.0f, 0.0f}));

    addLight(SceneKit::light({2.0f, -2.0f, -2.0f}, {1.0f, 0.8f, 1.0f}, 1.0f, 0.1f));
    addLight(SceneKit::light({-2.0f, -2.0f, 2.0f}, {1.0f, 1.0f, 0.8f}, 1.0f, 0.1f));

    // Warm pastels: pink overhead, cream at the horizon, for the marble to mirror.
    setBackdrop(Backdrop::Palette{
        {0.72f, 0.42f, 0.55f}, {0.95f, 0.84f, 0.72f}, {0.55f, 0.36f, 0.42f}, {0.05f, 0.04f, 0.02f}, 0.2f});
}

void CandyScene::update(int32_t t)
{
    const double phi = 0.0005 * t;

    Primitive* floor = world().plane(0);
    SceneKit::place(floor, {0.0f, 1.0f, 0.0f});
    floor->commitTransform();

    Primitive* stick = world().cylinder(0);
    // The stick's extent of -1 to 1, stood upright, reaches from the floor at y = 1 to the ball's
    // centre at y = -1, so its upper end lies inside the ball.
    SceneKit::place(stick, {0.0f, 0.0f, 0.0f});
    stick->rotateAboutX(SceneKit::kHalfPi);
    stick->commitTransform();

    Primitive* ball = world().sphere(0);
    SceneKit::place(ball, {0.0f, -1.0f, 0.0f});
    ball->commitTransform();

    world()
        .light(world().lightCount() - 2)
        ->setPosition(Vector3(static_cast<float>(3.0 * std::sin(phi + SceneKit::kPi)), -2.0f,
                              static_cast<float>(3.0 * std::cos(1.7 * phi + SceneKit::kPi))));
    // The unequal factors make the light weave instead of circling; its path repeats after phi =
    // 10 pi, about 63 seconds.
    world()
        .light(world().lightCount() - 1)
        ->setPosition(Vector3(static_cast<float>(3.0 * std::sin(1.4 * phi)), -2.0f,
                              static_cast<float>(3.0 * std::cos(1.2 * phi))));

    SceneKit::placeCamera(camera(), m_path, t);
}
