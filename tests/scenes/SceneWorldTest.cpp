// Each scene's world as built by init: the primitives in their order of addition, with shape,
// material and texture, the flags, and the lights.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assets/CheckerTexture.h"
#include "assets/ImageTexture.h"
#include "tests/scenes/SceneProbe.h"

namespace
{

// The geometry a part must have, in local coordinates. kind decides which fields count; the
// helpers below fill the others with zeros, and they are not compared.
struct Shape
{
    char kind;      // 'S' sphere, 'C' cylinder, 'P' plane
    float radius;   // sphere and cylinder
    // Local to the primitive: the sheep's spheres carry their place here, while the candy ball has
    // the origin and gets its place from update.
    Vector3 centre; // sphere
    float zMin;     // cylinder
    float zMax;
};

struct Look
{
    Vector3 colour;
    float ambient;
    float specular;
    float shininess;
    float reflectivity;
    // Doubles as the choice of check: 0 wants a null texture, a negative value a CheckerTexture, a
    // positive one an ImageTexture of this size.
    int textureWidth; // 0: no texture; -1: the checkerboard
    int textureHeight;
    float scaleU;
    float scaleV;
};

struct Part
{
    Shape shape;
    Look look;
};

struct LightSpec
{
    Vector3 position;
    Vector3 colour;
    float intensity;
    float attenuation;
};

// One test parameter: a scene's name with its parts and lights, both in order of addition, because
// entry i is compared with primitive(i) or light(i).
struct World
{
    const char* scene;
    std::vector<Part> parts;
    std::vector<LightSpec> lights;
};

Shape sphere(float r, Vector3 c)
{
    return {'S', r, c, 0, 0};
}
Shape cylinder(float r, float z0, float z1)
{
    return {'C', r, {0, 0, 0}, z0, z1};
}
Shape plane()
{
    return {'P', 0, {0, 0, 0}, 0, 0};
}
// The scales are set even without a texture, since they are compared there too: the mirror disc of
// pills has a null texture but scales of 128.
Look plain(Vector3 c, float amb, float specular, float shin, float refl, float su = 1, float sv = 1)
{
    return {c, amb, specular, shin, refl, 0, 0, su, sv};
}
// One scale s serves both u and v. The colour is still needed, as it is checked on textured parts
// too.
Look textured(Vector3 c, float amb, float specular, float shin, float refl, int w, int h, float s)
{
    return {c, amb, specular, shin, refl, w, h, s, s};
}

// Spells the expected worlds out as numbers and does not read them from the scenes, so a value
// changed in a scene's init has to be changed here as well.
std::vector<World> worlds()
{
    const Look globe = plain({0.1f, 0.8f, 0.2f}, 0.5f, 0, 0, 0);
    const Look trunk = plain({0.8f, 0.4f, 0.2f}, 0.5f, 0, 0, 0);
    const Look crown = plain({0, 0.5f, 0}, 0.5f, 0, 0, 0);
    const Look fruit = plain({0.8f, 0.1f, 0.1f}, 0.5f, 1, 128, 0.5f);
    const Look wool = plain({0.8f, 0.8f, 0.7f}, 0.5f, 0, 0, 0);
    const Look eye = plain({0.1f, 0.1f, 0.2f}, 0.5f, 1, 128, 0.5f);
    const Vector3 blue(0.3f, 0.3f, 0.8f);
    const Look ink = plain({0.05f, 0.05f, 0.05f}, 0.4f, 1, 128, 0.7f);
    const Look frame = plain({0.5f, 0.5f, 0.5f}, 0.2f, 0, 0, 0);
    const Look rod = plain({0.3f, 0.3f, 0.3f}, 0.15f, 0, 0, 0);
    const Look ball = plain({0.5f, 0.02f, 0.2f}, 0.25f, 1, 128, 0.7f);
    const Look pillBlue = plain({0.2f, 0.2f, 0.8f}, 0.2f, 1, 128, 0.7f);
    const Look pillYellow = plain({0.8f, 0.8f, 0.2f}, 0.2f, 1, 128, 0.7f);
    const Look pillPurple = plain({0.8f, 0.2f, 0.8f}, 0.2f, 1, 128, 0.7f);
    // Same colour as pillYellow but another look: ambient is 0.3 against 0.2, with no specular
    // part and no reflectivity, so the two can't be merged.
    const Look yellow = plain({0.8f, 0.8f, 0.2f}, 0.3f, 0, 0, 0);
    const Look green = plain({0.2f, 0.8f, 0.2f}, 0.3f, 0, 0, 0);
    const Look axleBlue = plain({0.2f, 0.2f, 0.8f}, 0.3f, 0, 0, 0);

    // Parts stand in the order init adds them, across the kinds. That order also sets the indexes
    // within a kind that the animation tests use: in balance the ball is ninth in the list but is
    // sphere(0), and the axle after it is cylinder(7).
    return {
        {"sheep",
         {{sphere(1, {0, 0, 0}), globe},
          {cylinder(0.15f, -1.4f, -0.45f), trunk},
          {sphere(0.3f, {1, -1, 0}), crown},
          {sphere(0.05f, {1.25f, -0.85f, 0}), fruit},
          {sphere(0.05f, {0.72f, -1.15f, 0}), fruit},
          {sphere(0.05f, {1.1f, -0.85f, -0.25f}), fruit},
          {sphere(0.05f, {0.95f, -0.85f, 0.25f}), fruit},
          {sphere(0.1f, {0, -1.1f, 0}), wool},
          {sphere(0.02f, {-0.05f, -1.01f, -0.05f}), wool},
          {sphere(0.02f, {0.05f, -1.01f, -0.05f}), wool},
          {sphere(0.02f, {0.05f, -1.01f, 0.05f}), wool},
          {sphere(0.02f, {-0.05f, -1.01f, 0.05f}), wool},
          {sphere(0.065f, {0.13f, -1.15f, 0}), wool},
          {sphere(0.01f, {0.19f, -1.155f, -0.02f}), eye},
          {sphere(0.01f, {0.19f, -1.155f, 0.02f}), eye}},
         {{{0, -2, 4}, {1, 1, 0.8f}, 1, 0.1f}, {{0, -2, 4}, {1, 1, 1}, 0.3f, 0.1f}}},
        {"candy",
         {{plane(), textured(blue, 0.2f, 0, 0, 0.8f, 128, 128, 64)},
          {cylinder(0.1f, -1, 1), textured(blue, 0.4f, 0, 0, 0, 96, 96, 128)},
          {sphere(0.5f, {0, 0, 0}), textured(blue, 0.4f, 0.3f, 38.4f, 0.7f, 144, 144, 256)}},
         {{{2, -2, -2}, {1, 0.8f, 1}, 1, 0.1f}, {{-2, -2, 2}, {1, 1, 0.8f}, 1, 0.1f}}},
        {"music",
         {{plane(), textured(blue, 0.2f, 0, 0, 0, 309, 73, 64)},
          {cylinder(0.5f, -0.1f, 0.1f), textured(blue, 0.4f, 0, 0, 0, 200, 200, 128)},
          {sphere(0.1f, {0, 0, 0}), ink},
          {cylinder(0.02f, -0.25f, 0.25f), ink},
          {sphere(0.1f, {0, 0, 0}), ink},
          {cylinder(0.02f, -0.25f, 0.25f), ink},
          {cylinder(0.02f, -0.25f, 0.25f), ink}},
         {{{1, -1, -1}, {1, 1, 1}, 1, 0.1f}}},
        {"tictac",
         {{plane(), {blue, 0.5f, 0, 0, 0, -1, -1, 1, 1}},
          {cylinder(0.07f, -0.5f, 0.5f), frame},
          {cylinder(0.07f, -0.5f, 0.5f), frame},
          {cylinder(0.07f, -1, 1), frame},
          {cylinder(0.07f, -1, 1), frame},
          {cylinder(0.07f, -1.7f, 1.7f), frame},
          {cylinder(0.07f, -1.7f, 1.7f), frame},
          {cylinder(0.07f, -0.2f, 1.5f), rod},
          {cylinder(0.07f, -0.2f, 1.5f), rod},
          {cylinder(0.07f, -0.2f, 1.5f), rod},
          {cylinder(0.07f, -0.2f, 1.5f), rod},
          {sphere(0.25f, {0, 0, 0}), ball},
          {sphere(0.25f, {0, 0, 0}), ball},
          {sphere(0.25f, {0, 0, 0}), ball},
          {sphere(0.25f, {0, 0, 0}), ball}},
         {{{0, -2, 4}, {1, 1, 1}, 1, 0.1f}}},
        {"pills",
         {{plane(), plain({0.7f, 0.5f, 0.3f}, 0.2f, 0, 0, 0)},
          {cylinder(0.8f, -0.01f, 0.01f), plain({0.1f, 0.1f, 0.1f}, 0.2f, 0, 0, 1, 128, 128)},
          {cylinder(0.1f, -0.3f, 0.3f), pillBlue},
          {sphere(0.1f, {0, 0, 0}), pillBlue},
          {sphere(0.1f, {0, 0, 0}), pillBlue},
          {cylinder(0.1f, -0.3f, 0.3f), pillYellow},
          {sphere(0.1f, {0, 0, 0}), pillYellow},
          {sphere(0.1f, {0, 0, 0}), pillYellow},
          {cylinder(0.1f, -0.3f, 0.3f), pillPurple},
          {sphere(0.1f, {0, 0, 0}), pillPurple},
          {sphere(0.1f, {0, 0, 0}), pillPurple}},
         {{{2, -2, -2}, {1, 1, 1}, 1, 0.1f}}},
        {"balance",
         {{plane(), plain({0.7f, 0.9f, 0.7f}, 0.2f, 0, 0, 1, 128, 128)},
          {cylinder(0.05f, -1, 1), yellow},
          {cylinder(0.05f, -1, 1), yellow},
          {cylinder(0.03f, 0, 1.5f), green},
          {cylinder(0.03f, 0, 1.5f), green},
          {cylinder(0.35f, -0.1f, 0.1f), textured({0.8f, 0.2f, 0.2f}, 0.3f, 1, 128, 0.4f, 96, 96, 128)},
          {cylinder(0.06f, 0, 0.8f), green},
          {cylinder(0.05f, -0.1f, 0.8f), axleBlue},
          {sphere(0.15f, {0, 0, 0}), plain({0.8f, 0.8f, 0.8f}, 0.3f, 1, 128, 0.5f)},
          {cylinder(0.02f, -0.18f, 0.18f), axleBlue}},
         {{{2, -2, -2}, {1, 1, 1}, 1, 0.1f}}},
    };
}

class SceneWorld : public ::testing::TestWithParam<World>
{
};

// Walks the world and the expected list side by side. For each part the kind is settled first,
// through dynamic_cast, then the geometry, and last the material, which the three kinds share. The
// ASSERT lines end the test where going on would use a null pointer or an index out of range.
TEST_P(SceneWorld, PrimitivesInOrderOfAdditionWithShapeAndMaterial)
{
    const World& expected = GetParam();
    auto scene = probe::makeScene(expected.scene);
    ASSERT_TRUE(scene);
    ASSERT_EQ(scene->world().primitiveCount(), static_cast<int>(expected.parts.size()));

    // Next index in each kind's list and, after the loop, the number of parts seen of that kind.
    // The world's own counts must match, so an extra entry in a list fails too.
    int spheres = 0, planes = 0, cylinders = 0;
    for (size_t i = 0; i < expected.parts.size(); ++i)
    {
        SCOPED_TRACE("primitive " + std::to_string(i));
        const Part& part = expected.parts[i];
        Primitive* p = scene->world().primitive(i);
        // The kind lists keep the same relative order as the list of all primitives.
        switch (part.shape.kind)
        {
        case 'S':
        {
            const Sphere* s = dynamic_cast<const Sphere*>(p);
            ASSERT_NE(s, nullptr);
            // Compares pointers, so the sphere list must hold this very object and not an equal
            // one. The ++ happens once, as ASSERT_EQ evaluates its arguments once.
            ASSERT_EQ(scene->world().sphere(spheres++), p);
            EXPECT_FLOAT_EQ(s->radius(), part.shape.radius);
            EXPECT_FLOAT_EQ(s->radiusSq(), part.shape.radius * part.shape.radius);
            EXPECT_VEC_NEAR(s->centre(), part.shape.centre.x, part.shape.centre.y, part.shape.centre.z, 0.0f);
            EXPECT_TRUE(p->castsShadow());
            break;
        }
        case 'C':
        {
            const Cylinder* c = dynamic_cast<const Cylinder*>(p);
            ASSERT_NE(c, nullptr);
            ASSERT_EQ(scene->world().cylinder(cylinders++), p);
            EXPECT_FLOAT_EQ(c->radius(), part.shape.radius);
            EXPECT_FLOAT_EQ(c->radiusSq(), part.shape.radius * part.shape.radius);
            EXPECT_FLOAT_EQ(c->zMin(), part.shape.zMin);
            EXPECT_FLOAT_EQ(c->zMax(), part.shape.zMax);
            EXPECT_TRUE(p->castsShadow());
            break;
        }
        // 'P' lands here, with no geometry to compare: a plane is told by its type and, unlike the
        // other two kinds, must not cast a shadow.
        default:
            ASSERT_NE(dynamic_cast<const Plane*>(p), nullptr);
            ASSERT_EQ(scene->world().plane(planes++), p);
            EXPECT_FALSE(p->castsShadow());
            break;
        }
        EXPECT_TRUE(p->lit());

        const Material& m = p->material();
        const Look& look = part.look;
        EXPECT_VEC_NEAR(m.colour, look.colour.x, look.colour.y, look.colour.z, 0.0f);
        // The specular colour is white on each part, so Look has no field for it.
        EXPECT_VEC_NEAR(m.specularColour, 1.0f, 1.0f, 1.0f, 0.0f);
        EXPECT_FLOAT_EQ(m.ambient, look.ambient);
        EXPECT_FLOAT_EQ(m.specular, look.specular);
        EXPECT_FLOAT_EQ(m.shininess, look.shininess);
        EXPECT_FLOAT_EQ(m.reflectivity, look.reflectivity);
        EXPECT_FLOAT_EQ(m.textureScaleU, look.scaleU);
        EXPECT_FLOAT_EQ(m.textureScaleV, look.scaleV);
        if (look.textureWidth == 0)
        {
            EXPECT_EQ(m.texture, nullptr);
        }
        else if (look.textureWidth < 0)
        {
            const CheckerTexture* checker = dynamic_cast<const CheckerTexture*>(m.texture);
            // dynamic_cast gives null both for a missing texture and for one of another class, so
            // this covers the two cases.
            ASSERT_NE(checker, nullptr);
            EXPECT_VEC_NEAR(checker->oddColour(), 0.3f, 0.3f, 0.8f, 0.0f);
            EXPECT_VEC_NEAR(checker->evenColour(), 0.6f, 0.6f, 0.6f, 0.0f);
        }
        else
        {
            // The image is told apart by its size; it must have loaded.
            const ImageTexture* image = dynamic_cast<const ImageTexture*>(m.texture);
            ASSERT_NE(image, nullptr);
            // Image sizes differ within a scene: candy has 128, 96 and 144 square, music 309 x 73
            // and 200 x 200. Two images swapped inside one scene would therefore show.
            EXPECT_EQ(static_cast<int>(image->width()), look.textureWidth);
            EXPECT_EQ(static_cast<int>(image->height()), look.textureHeight);
            EXPECT_NE(image->pixels(), nullptr);
        }
    }
    EXPECT_EQ(scene->world().sphereCount(), spheres);
    EXPECT_EQ(scene->world().planeCount(), planes);
    EXPECT_EQ(scene->world().cylinderCount(), cylinders);
}

// Order matters most in sheep, whose two lights start at the same point with the same attenuation
// and differ in colour and in intensity, 1 against 0.3.
TEST_P(SceneWorld, LightsInOrderWithTheirInitialSettings)
{
    const World& expected = GetParam();
    auto scene = probe::makeScene(expected.scene);
    ASSERT_EQ(scene->world().lightCount(), static_cast<int>(expected.lights.size()));
    for (size_t i = 0; i < expected.lights.size(); ++i)
    {
        SCOPED_TRACE("light " + std::to_string(i));
        const LightSpec& l = expected.lights[i];
        const Light* light = scene->world().light(i);
        EXPECT_VEC_NEAR(light->position(), l.position.x, l.position.y, l.position.z, 0.0f);
        EXPECT_VEC_NEAR(light->colour(), l.colour.x, l.colour.y, l.colour.z, 0.0f);
        EXPECT_FLOAT_EQ(light->intensity(), l.intensity);
        EXPECT_FLOAT_EQ(light->attenuation(), l.attenuation);
        // No frame has been rendered yet, so the cache must still be empty.
        EXPECT_EQ(light->shadowCache(), nullptr);
    }
}

// Pins the split between the two calls: init sets shapes, looks and lights and leaves the
// transforms at the identity, and update does the placing. Moving parts are therefore not where
// they belong until update has run once.
TEST_P(SceneWorld, InitLeavesEveryPrimitiveUnmovedUntilTheFirstUpdate)
{
    auto scene = probe::makeScene(GetParam().scene);
    for (int i = 0; i < scene->world().primitiveCount(); ++i)
    {
        const Primitive* p = scene->world().primitive(i);
        for (int k = 0; k < 9; ++k)
            EXPECT_EQ(p->rotation().m[k], (k % 4 == 0) ? 1.0f : 0.0f) << "primitive " << i;
        EXPECT_VEC_NEAR(p->position(), 0.0f, 0.0f, 0.0f, 0.0f);
    }
    // The camera path is loaded and prepared: the camera has not been placed yet.
    EXPECT_VEC_NEAR(scene->camera().getPosition(), 0.0f, 0.0f, 0.0f, 0.0f);
}

// The lambda names each run after its scene instead of a number. gtest accepts letters, digits and
// underscores there, and the names have to be unique within the suite.
INSTANTIATE_TEST_SUITE_P(AllScenes, SceneWorld, ::testing::ValuesIn(worlds()),
                         [](const ::testing::TestParamInfo<World>& info) { return std::string(info.param.scene); });

} // namespace
