/*
 * Builds a pendulum toy from parts that init shapes and update puts in place for a time in
 * milliseconds. update fetches the parts by index, derives the frame's measures from their radii
 * and poses every one of them on each call, so a frame follows from t alone and not from earlier
 * frames. init has to run first, and a part inserted among its add calls shifts the indices that
 * update relies on.
 */
#include "scenes/TicTacScene.h"

#include <cmath>

#include "scenes/SceneKit.h"

void TicTacScene::init(RendererSettings::Look look)
{
    SceneKit::loadFlight(m_path, look, "tictac.pth", "tictac-cut.pth");

    m_checker = std::make_unique<CheckerTexture>();
    m_checker->setOddColour(Vector3(0.3f, 0.3f, 0.8f));
    m_checker->setEvenColour(Vector3(0.6f, 0.6f, 0.6f));

    // The material takes a raw pointer from get(), so the texture has to be made before this line.
    const Material floor = SceneKit::material({0.3f, 0.3f, 0.8f}, 0.5f, 0.0f, 0.0f, 0.0f, m_checker.get(), 1.0f, 1.0f);
    const Material frame = SceneKit::material({0.5f, 0.5f, 0.5f}, 0.2f, 0.0f, 0.0f, 0.0f);
    const Material rod = SceneKit::material({0.3f, 0.3f, 0.3f}, 0.15f, 0.0f, 0.0f, 0.0f);
    const Material ball = SceneKit::material({0.5f, 0.02f, 0.2f}, 0.25f, 1.0f, 128.0f, 0.7f);

    addPlane(SceneKit::plane(floor));
    addCylinder(SceneKit::cylinder(frame, 0.07f, -0.5f, 0.5f));   // left foot
    addCylinder(SceneKit::cylinder(frame, 0.07f, -0.5f, 0.5f));   // right foot
    addCylinder(SceneKit::cylinder(frame, 0.07f, -1.0f, 1.0f));   // left upright
    addCylinder(SceneKit::cylinder(frame, 0.07f, -1.0f, 1.0f));   // right upright
    addCylinder(SceneKit::cylinder(frame, 0.07f, -1.7f, 1.7f));   // front top bar
    addCylinder(SceneKit::cylinder(frame, 0.07f, -1.7f, 1.7f));   // back top bar
    for (int i = 0; i < 4; ++i)                                   // rods: inner right, inner
        addCylinder(SceneKit::cylinder(rod, 0.07f, -0.2f, 1.5f)); // left, outer left, outer right
    for (int i = 0; i < 4; ++i)                                   // balls in the same order
        addSphere(SceneKit::sphere(ball, 0.25f, {0.0f, 0.0f, 0.0f}));

    addLight(SceneKit::light({0.0f, -2.0f, 4.0f}, {1.0f, 1.0f, 1.0f}, 1.0f, 0.1f));

    // A studio: a cool grey-blue wall brightest behind the set, falling off upwards.
    setBackdrop(Backdrop::Palette{{0.10f, 0.13f, 0.19f},
                                  {0.40f, 0.46f, 0.55f},
                                  {0.12f, 0.14f, 0.18f},
                                  {0.06f, 0.07f, 0.08f},
                                  0.25f,
                                  6.0f,
                                  10.0f,
                                  0.9f});
}

void TicTacScene::update(int32_t t)
{
    // The frame is laid out from the radii of its own parts.
    const float rf = world().cylinder(0)->radius();
    const float rb = world().cylinder(4)->radius();
    // Minus y is up. With both radii 0.07 this is 0.14 - 1.57 = -1.43, which is 2 * rb below the
    // uprights' top ends at -1.57.
    const float yp = 2.0f * rb - (rf + 1.5f);

    auto placeUpright = [](Primitive* p, const Vector3& position)
    {
        SceneKit::place(p, position);
        p->rotateAboutX(SceneKit::kHalfPi);
        p->commitTransform();
    };
    auto placeStill = [](Primitive* p, const Vector3& position)
    {
        SceneKit::place(p, position);
        p->commitTransform();
    };
    auto placeAlongX = [](Primitive* p, const Vector3& position)
    {
        SceneKit::place(p, position);
        p->rotateAboutY(SceneKit::kHalfPi);
        p->commitTransform();
    };

    placeStill(world().plane(0), {0.0f, 0.5f, 0.0f});
    // The floor is at y = 0.5, so a foot with its axis at 0.5 - rf just rests on it.
    placeStill(world().cylinder(0), {-1.5f, 0.5f - rf, 5.0f});
    placeStill(world().cylinder(1), {1.5f, 0.5f - rf, 5.0f});
    placeUpright(world().cylinder(2), {-1.5f, -0.5f - rf, 5.0f});
    placeUpright(world().cylinder(3), {1.5f, -0.5f - rf, 5.0f});
    // The bars lie 0.14 in front of and behind the uprights' axes; as both radii are 0.07, they
    // touch the uprights without cutting into them.
    placeAlongX(world().cylinder(4), {0.0f, yp, 5.0f - 2.0f * rb});
    placeAlongX(world().cylinder(5), {0.0f, yp, 5.0f + 2.0f * rb});
    // The rod's long end reaches -1.43 + 1.5 = 0.07, inside the ball of radius 0.25 around y = 0.
    // Centres 0.5 apart make neighbouring balls touch at rest.
    placeUpright(world().cylinder(6), {0.25f, yp, 5.0f});
    placeStill(world().sphere(0), {0.25f, 0.0f, 5.0f});
    placeUpright(world().cylinder(7), {-0.25f, yp, 5.0f});
    placeStill(world().sphere(1), {-0.25f, 0.0f, 5.0f});

    // One outer ball swings while the other hangs at rest.
    auto placeSwinging = [&](Primitive* rod, Primitive* ball, float pivotX, double theta)
    {
        SceneKit::place(rod, {pivotX, yp, 5.0f});
        rod->rotateAboutX(SceneKit::kHalfPi);
        rod->rotateAboutY(static_cast<float>(theta));
        rod->commitTransform();
        // Theta 0 gives the rest place (pivotX, 0). At the widest theta, 0.314, the left ball is
        // 1.3 * sin(0.314) = 0.40 further out, at x = -1.15, and raised to y = -0.06.
        placeStill(ball, {static_cast<float>(1.3 * std::sin(-theta) + pivotX),
                          static_cast<float>(1.3 * std::cos(-theta) - 1.3), 5.0f});
    };
    const int k = t % 3000;
    if (k < 1500)
    {
        // The factor is 2 * pi / 3000, so k from 0 to 1500 covers half a sine: out until 750, back
        // to 0 at 1500, where the other ball takes over without a jump.
        const double theta = 0.3141592653589793 * std::sin(0.0020943951023931952 * k);
        placeSwinging(world().cylinder(8), world().sphere(2), -0.75f, theta);
        placeUpright(world().cylinder(9), {0.75f, yp, 5.0f});
        placeStill(world().sphere(3), {0.75f, 0.0f, 5.0f});
    }
    else
    {
        // The minus sign turns the swing outwards for the right side, and subtracting 1500 starts
        // its half sine at 0.
        const double theta = -0.3141592653589793 * std::sin(0.0020943951023931952 * (k - 1500));
        placeUpright(world().cylinder(8), {-0.75f, yp, 5.0f});
        placeStill(world().sphere(2), {-0.75f, 0.0f, 5.0f});
        placeSwinging(world().cylinder(9), world().sphere(3), 0.75f, theta);
    }

    // The three unequal factors keep the light from running a simple circle; y stays between -2.83
    // and -2.17, above the bars at -1.43, and z between 3 and 7.
    const double psi = 0.0005 * t;
    world()
        .light(world().lightCount() - 1)
        ->setPosition(Vector3(static_cast<float>(2.0 * std::sin(1.1 * psi)),
                              static_cast<float>(std::sin(0.6 * psi) / 3.0 - 2.5),
                              static_cast<float>(2.0 * std::sin(1.5 * psi) + 5.0)));

    SceneKit::placeCamera(camera(), m_path, t);
}
