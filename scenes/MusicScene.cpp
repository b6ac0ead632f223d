/*
 * Lays out two notes, a disc and a sheet of music in init and poses them in update from the time
 * t. The notes and the disc stay where they are; the floor's picture, the light and the camera
 * move. Spheres and cylinders are counted separately in the order added: cylinder 0 is the disc, 1
 * and 2 are the stems and 3 the beam, while spheres 0 and 1 are the heads.
 */
#include "scenes/MusicScene.h"

#include <cmath>

#include "scenes/SceneKit.h"

void MusicScene::init(RendererSettings::Look look)
{
    SceneKit::loadFlight(m_path, look, "music.pth", "music-cut.pth");

    m_staff = std::make_unique<ImageTexture>();
    m_staff->loadTGA("music023.tga");
    m_disc = std::make_unique<ImageTexture>();
    m_disc->loadTGA("comp013.tga");

    const Vector3 blue(0.3f, 0.3f, 0.8f);
    const Material ink = SceneKit::material({0.05f, 0.05f, 0.05f}, 0.4f, 1.0f, 128.0f, 0.7f);
    addPlane(SceneKit::plane(SceneKit::material(blue, 0.2f, 0.0f, 0.0f, 0.0f, m_staff.get(), 64.0f, 64.0f)));
    addCylinder(SceneKit::cylinder(SceneKit::material(blue, 0.4f, 0.0f, 0.0f, 0.0f, m_disc.get(), 128.0f, 128.0f), 0.5f,
                                   -0.1f, 0.1f));
    addSphere(SceneKit::sphere(ink, 0.1f, {0.0f, 0.0f, 0.0f}));
    addCylinder(SceneKit::cylinder(ink, 0.02f, -0.25f, 0.25f));
    addSphere(SceneKit::sphere(ink, 0.1f, {0.0f, 0.0f, 0.0f}));
    addCylinder(SceneKit::cylinder(ink, 0.02f, -0.25f, 0.25f));
    addCylinder(SceneKit::cylinder(ink, 0.02f, -0.25f, 0.25f));

    addLight(SceneKit::light({1.0f, -1.0f, -1.0f}, {1.0f, 1.0f, 1.0f}, 1.0f, 0.1f));

    // An old score: sepia along the horizon, paper white above it.
    setBackdrop(Backdrop::Palette{{0.86f, 0.81f, 0.68f},
                                  {0.50f, 0.41f, 0.28f},
                                  {0.30f, 0.22f, 0.14f},
                                  {0.05f, 0.04f, 0.02f},
                                  0.1f,
                                  6.0f,
                                  10.0f,
                                  0.9f});
}

void MusicScene::update(int32_t t)
{
    const double phi = 0.0005 * t;

    // The floor slides along x: its plane stays, its picture scrolls.
    Primitive* floor = world().plane(0);
    SceneKit::place(floor, {static_cast<float>(phi), 1.0f, 0.0f});
    floor->commitTransform();

    Primitive* disc = world().cylinder(0);
    SceneKit::place(disc, {0.0f, 0.8f, 0.0f});
    disc->rotateAboutX(SceneKit::kHalfPi);
    disc->commitTransform();

    Primitive* firstHead = world().sphere(0);
    SceneKit::place(firstHead, {-0.25f, 0.5f, 0.0f});
    firstHead->commitTransform();

    Primitive* firstStem = world().cylinder(1);
    // The stem stands 0.07 to the side of its head's centre and spans y = 0.05 to 0.55, so its
    // lower end is sunk in the head of radius 0.1.
    SceneKit::place(firstStem, {-0.18f, 0.3f, 0.0f});
    firstStem->rotateAboutX(SceneKit::kHalfPi);
    firstStem->commitTransform();

    Primitive* secondHead = world().sphere(1);
    SceneKit::place(secondHead, {0.25f, 0.4f, 0.0f});
    secondHead->commitTransform();

    Primitive* secondStem = world().cylinder(2);
    SceneKit::place(secondStem, {0.32f, 0.2f, 0.0f});
    secondStem->rotateAboutX(SceneKit::kHalfPi);
    secondStem->commitTransform();

    // The beam joins the stems' upper ends, slanted by a fifteenth of a half turn.
    Primitive* beam = world().cylinder(3);
    // The stems' tops are at (-0.18, 0.05) and (0.32, -0.05), a rise of 0.1 over 0.5, which the
    // slant below roughly matches.
    SceneKit::place(beam, {0.065f, 0.01f, 0.0f});
    // The order matters: the slant takes effect before this turn lays the beam along x. The other
    // way round, turning about x would leave a beam along x unslanted.
    beam->rotateAboutY(SceneKit::kHalfPi);
    beam->rotateAboutX(0.20943952f);
    beam->commitTransform();

    // With x equal to z the light stays in one upright diagonal plane, going round once in 2 pi /
    // 0.0005 ms, about 12.6 seconds.
    world()
        .light(world().lightCount() - 1)
        ->setPosition(Vector3(static_cast<float>(std::sin(phi)), static_cast<float>(0.3 * std::cos(phi)),
                              static_cast<float>(std::sin(phi))));

    SceneKit::placeCamera(camera(), m_path, t);
}
