/*
 * Builds the see-saw once in init and poses all of it afresh from the time t in update, so a pose
 * does not depend on the frames before. The methods are tied by position: update and
 * filterTextures find a primitive by its index within its kind, which is the order of the add
 * calls. World y points down, so the floor is at y = 0 and heights above it are negative.
 */
#include "scenes/BallsFallsScene.h"

#include <cmath>

#include "geometry/Matrix3.h"
#include "scenes/SceneKit.h"

void BallsFallsScene::init(RendererSettings::Look look)
{
    SceneKit::loadFlight(m_path, look, "ballsfalls.pth", "balance-cut.pth");

    m_wheel = std::make_unique<ImageTexture>();
    // The filtered levels are built from the loaded picture, so loading goes first; the material
    // below takes a bare pointer, so the texture must exist before it.
    m_wheel->loadTGA("red011.tga");
    m_wheel->makeFilteredLevels();

    const Material floor = SceneKit::material({0.7f, 0.9f, 0.7f}, 0.2f, 0.0f, 0.0f, 1.0f, nullptr, 128.0f, 128.0f);
    const Material yellow = SceneKit::material({0.8f, 0.8f, 0.2f}, 0.3f, 0.0f, 0.0f, 0.0f);
    const Material green = SceneKit::material({0.2f, 0.8f, 0.2f}, 0.3f, 0.0f, 0.0f, 0.0f);
    const Material wheel = SceneKit::material({0.8f, 0.2f, 0.2f}, 0.3f, 1.0f, 128.0f, 0.4f, m_wheel.get(),
                                              kWheelTextureScale, kWheelTextureScale);
    const Material blue = SceneKit::material({0.2f, 0.2f, 0.8f}, 0.3f, 0.0f, 0.0f, 0.0f);
    const Material silver = SceneKit::material({0.8f, 0.8f, 0.8f}, 0.3f, 1.0f, 128.0f, 0.5f);

    addPlane(SceneKit::plane(floor));
    addCylinder(SceneKit::cylinder(yellow, 0.05f, -1.0f, 1.0f));       // left rail
    addCylinder(SceneKit::cylinder(yellow, 0.05f, -1.0f, 1.0f));       // right rail
    addCylinder(SceneKit::cylinder(green, 0.03f, 0.0f, 1.5f));         // left post
    addCylinder(SceneKit::cylinder(green, 0.03f, 0.0f, 1.5f));         // right post
    addCylinder(SceneKit::cylinder(wheel, kWheelRadius, -0.1f, 0.1f)); // wheel
    addCylinder(SceneKit::cylinder(green, 0.06f, 0.0f, 0.8f));         // wheel post
    addCylinder(SceneKit::cylinder(blue, 0.05f, -0.1f, 0.8f));         // swinging rod
    addSphere(SceneKit::sphere(silver, 0.15f, {0.0f, 0.0f, 0.0f}));    // ball
    addCylinder(SceneKit::cylinder(blue, 0.02f, -0.18f, 0.18f));       // axle

    addLight(SceneKit::light({2.0f, -2.0f, -2.0f}, {1.0f, 1.0f, 1.0f}, 1.0f, 0.1f));

    // Deep green-black with a faint glow along the horizon.
    setBackdrop(Backdrop::Palette{
        {0.03f, 0.10f, 0.06f}, {0.07f, 0.19f, 0.11f}, {0.03f, 0.08f, 0.05f}, {0.06f, 0.12f, 0.06f}, 0.1f});
}

void BallsFallsScene::filterTextures(const Vector3& eye, float samplesAtUnitDistance)
{
    const Vector3 toWheel = world().cylinder(kWheelIndex)->position().minus(eye);
    const float distance = std::sqrt(toWheel.dot(toWheel));
    // Texels per sample at the wheel's distance: the face has 128 / 0.35, about 366, texels per
    // unit, so from 2 units away with 512 samples at unit distance the value is 366 * 2 / 512,
    // about 1.43.
    m_wheel->setFilterLevel(ImageTexture::levelFor(kWheelTexelsPerUnit * distance / samplesAtUnitDistance));
}

void BallsFallsScene::update(int32_t t)
{
    const double tau = 0.001 * t;
    const double phi = 0.0005 * t;
    const double beta = 0.25 * std::sin(tau);                      // tilt of the rails
    const double rho = -0.7 * std::sin(tau);                       // the ball along them
    // This is cos(tau) / 3, a quarter period ahead of the tilt: the rod swings widest as the rails
    // pass level.
    const double gamma = std::sin(tau + 1.5707963267948966) / 3.0; // swing of the rod
    const float tilt = static_cast<float>(beta);

    Primitive* p = world().plane(0);
    SceneKit::place(p, {0.0f, 0.0f, 0.0f});
    p->commitTransform();

    p = world().cylinder(0);
    SceneKit::place(p, {-0.1f, -1.5f, 0.0f});
    p->rotateAboutX(tilt);
    p->commitTransform();

    p = world().cylinder(1);
    SceneKit::place(p, {0.1f, -1.5f, 0.0f});
    p->rotateAboutX(tilt);
    p->commitTransform();

    // The quarter turn stands the post up: its extent of 0 to 1.5 then runs from the floor to y =
    // -1.5, the height of the rails' axis.
    p = world().cylinder(2);
    SceneKit::place(p, {-0.18f, 0.0f, 0.0f});
    p->rotateAboutX(-SceneKit::kHalfPi);
    p->commitTransform();

    p = world().cylinder(3);
    SceneKit::place(p, {0.18f, 0.0f, 0.0f});
    p->rotateAboutX(-SceneKit::kHalfPi);
    p->commitTransform();

    p = world().cylinder(4);
    SceneKit::place(p, {0.15f, -0.75f, -0.95f});
    p->rotateAboutY(SceneKit::kHalfPi);
    // Takes effect on the wheel before the turn about y, so it spins the wheel about its own axis,
    // which the other turn lays along x.
    p->rotateAboutZ(static_cast<float>(-tau));
    p->commitTransform();

    p = world().cylinder(5);
    SceneKit::place(p, {0.31f, 0.0f, -0.95f});
    p->rotateAboutX(-SceneKit::kHalfPi);
    p->commitTransform();

    p = world().cylinder(6);
    SceneKit::place(
        p, {0.0f, static_cast<float>(0.27 * std::sin(-tau) - 1.5), static_cast<float>(0.03 - std::cos(-beta))});
    p->rotateAboutX(static_cast<float>(gamma + 1.5707963267948966));
    p->commitTransform();

    // The ball rides 0.17 above the rails' axis, rho along it from the centre.
    Matrix3 r;
    r.setIdentity();
    r.multiply(Matrix3::rotationAboutX(tilt));
    p = world().sphere(0);
    // The third column of r is the tilted rails' direction. 1.67 is the axis height 1.5 plus 0.17:
    // with a level rail 0.1 to either side, the ball's centre is sqrt(0.01 + 0.0289), about 0.197,
    // from each, close to the radii's sum of 0.15 + 0.05.
    SceneKit::place(p, {static_cast<float>(rho * r.m[2]), static_cast<float>(rho * r.m[5] - 1.67),
                        static_cast<float>(rho * r.m[8])});
    p->commitTransform();

    p = world().cylinder(7);
    SceneKit::place(p, {0.0f, -1.5f, 0.0f});
    p->rotateAboutY(SceneKit::kHalfPi);
    p->commitTransform();

    world()
        .light(world().lightCount() - 1)
        ->setPosition(Vector3(static_cast<float>(std::sin(1.4 * phi)), -2.0f, static_cast<float>(std::cos(1.2 * phi))));

    SceneKit::placeCamera(camera(), m_path, t);
}
