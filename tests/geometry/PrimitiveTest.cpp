/*
 * Checks what the shapes share: the transform, the material and the base class's default answers,
 * together with texture lookup through a material and the values a light stores. Rotations build
 * up in the primitive's matrix as they are called, each multiplied on the right, and
 * commitTransform then makes the inverse match. Matrices are listed row by row, and a point is
 * turned by multiplying the matrix with a column vector.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/Light.h"
#include "geometry/Material.h"
#include "geometry/Primitive.h"

namespace
{

constexpr float kHalfPi = 1.5707964f;

// Remembers the coordinates it was sampled at.
class RecordingTexture : public Texture
{
public:
    // Mutable because sample is const yet has to leave a record for the test to read.
    mutable float lastU = -1.0f;
    mutable float lastV = -1.0f;
    void sample(float u, float v, Vector3& out) const override
    {
        lastU = u;
        lastV = v;
        out = Vector3(0.25f, 0.5f, 0.75f);
    }
};

// Compares as many elements as the list holds, so a full check needs nine values and a longer list
// would run past the matrix. The default tolerance is needed for quarter turns, since the cosine
// of a rounded half pi is not exactly 0.
void expectMatrixNear(const Matrix3& a, std::initializer_list<float> expected, float tol = 1e-6f)
{
    int i = 0;
    for (float e : expected)
    {
        EXPECT_NEAR(a.m[i], e, tol) << "element " << i;
        ++i;
    }
}

} // namespace

TEST(PrimitiveTest, NewPrimitiveHasIdentityTransformAndDefaultMaterial)
{
    Primitive p;
    EXPECT_TRUE(p.castsShadow());
    EXPECT_TRUE(p.lit());
    // Tolerance 0 asks for an exact identity. No commitTransform has run, so the inverse must be
    // set up by construction too.
    expectMatrixNear(p.rotation(), {1, 0, 0, 0, 1, 0, 0, 0, 1}, 0.0f);
    expectMatrixNear(p.inverseRotation(), {1, 0, 0, 0, 1, 0, 0, 0, 1}, 0.0f);
    EXPECT_EQ(p.position().x, 0.0f);
    EXPECT_EQ(p.position().y, 0.0f);
    EXPECT_EQ(p.position().z, 0.0f);
    EXPECT_EQ(p.material().texture, nullptr);
    EXPECT_EQ(p.material().textureScaleU, 1.0f);
    EXPECT_EQ(p.material().textureScaleV, 1.0f);
}

TEST(PrimitiveTest, BaseOperationsMissAndLeaveTheirOutputsAlone)
{
    Primitive p;
    Ray ray{Vector3(0.0f, 0.0f, -5.0f), Vector3(0.0f, 0.0f, 1.0f)};
    float t = 123.0f;
    EXPECT_FALSE(p.intersect(ray, t));
    p.setRayOrigin(ray.origin);
    EXPECT_FALSE(p.intersectFromOrigin(ray, t));
    // Values that no normal and no usual colour would have, so a write by either call below would
    // show.
    Vector3 out(7.0f, 8.0f, 9.0f);
    p.normalAt(Vector3(0.0f, 0.0f, 0.0f), out);
    p.surfaceColour(out);
    EXPECT_EQ(out.x, 7.0f);
    EXPECT_EQ(out.y, 8.0f);
    EXPECT_EQ(out.z, 9.0f);
}

TEST(PrimitiveTest, SetMaterialCopiesEveryField)
{
    RecordingTexture texture;
    // The compared numbers all differ, so a field copied into the wrong place is noticed.
    Material m;
    m.colour = Vector3(0.1f, 0.2f, 0.3f);
    m.specularColour = Vector3(0.4f, 0.5f, 0.6f);
    m.ambient = 0.7f;
    m.specular = 0.8f;
    m.shininess = 9.0f;
    m.reflectivity = 0.25f;
    m.texture = &texture;
    m.textureScaleU = 3.0f;
    m.textureScaleV = 4.0f;
    Primitive p;
    p.setMaterial(m);
    const Material* copy = &p.material();
    EXPECT_EQ(copy->colour.z, 0.3f);
    EXPECT_EQ(copy->specularColour.x, 0.4f);
    EXPECT_EQ(copy->ambient, 0.7f);
    EXPECT_EQ(copy->specular, 0.8f);
    EXPECT_EQ(copy->shininess, 9.0f);
    EXPECT_EQ(copy->reflectivity, 0.25f);
    // Only the pointer is copied, so a texture has to outlive the primitives that use it.
    EXPECT_EQ(copy->texture, &texture);
    EXPECT_EQ(copy->textureScaleU, 3.0f);
    EXPECT_EQ(copy->textureScaleV, 4.0f);
}

TEST(PrimitiveTest, RotateAboutYQuarterTurnAndItsInverse)
{
    Primitive p;
    p.rotateAboutY(kHalfPi);
    expectMatrixNear(p.rotation(), {0, 0, -1, 0, 1, 0, 1, 0, 0});
    // The turn shows in rotation() at once, but the inverse is read only after this call. For a
    // pure rotation it equals the transpose, hence the swapped r and c below.
    p.commitTransform();
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(p.inverseRotation().m[3 * r + c], p.rotation().m[3 * c + r], 1e-6f);
}

TEST(PrimitiveTest, RotationsTurnAboutTheObjectsOwnAxes)
{
    // rotateAboutX then rotateAboutY must give Rx * Ry (right-multiplication), which differs
    // from Ry * Rx.
    Primitive p;
    p.rotateAboutX(kHalfPi);
    p.rotateAboutY(kHalfPi);
    // Rx(90) = [1,0,0; 0,0,1; 0,-1,0], Ry(90) = [0,0,-1; 0,1,0; 1,0,0];
    // Rx * Ry = [0,0,-1; 1,0,0; 0,-1,0].
    expectMatrixNear(p.rotation(), {0, 0, -1, 1, 0, 0, 0, -1, 0});

    // The same turns in the other order: the first row is now (0, 1, 0) instead of (0, 0, -1).
    Primitive q;
    q.rotateAboutY(kHalfPi);
    q.rotateAboutX(kHalfPi);
    // Ry * Rx = [0,1,0; 0,0,1; 1,0,0].
    expectMatrixNear(q.rotation(), {0, 1, 0, 0, 0, 1, 1, 0, 0});
}

TEST(PrimitiveTest, RotateAboutZQuarterTurn)
{
    Primitive p;
    p.rotateAboutZ(kHalfPi);
    // The first column is (0, -1, 0): the object's x axis now points along world -y.
    expectMatrixNear(p.rotation(), {0, 1, 0, -1, 0, 0, 0, 0, 1});
}

TEST(PrimitiveTest, OppositeRotationsCancel)
{
    Primitive p;
    p.rotateAboutZ(0.4f);
    // Has to be a copy; a reference would follow the two turns and compare the matrix with itself.
    // The earlier turn about z makes the start something other than the identity.
    const Matrix3 before = p.rotation();
    p.rotateAboutX(0.83f);
    p.rotateAboutX(-0.83f);
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(p.rotation().m[i], before.m[i], 1e-6f);
}

TEST(MaterialTest, ColourAtWithoutTextureIsTheBaseColour)
{
    Material m;
    m.colour = Vector3(0.3f, 0.6f, 0.9f);
    // A scale this large would show in the result if the coordinates had an influence without a
    // texture.
    m.textureScaleU = 50.0f;
    for (float u : {-3.0f, 0.0f, 0.5f, 100.0f})
    {
        Vector3 out;
        m.colourAt(u, -u, out);
        EXPECT_EQ(out.x, 0.3f);
        EXPECT_EQ(out.y, 0.6f);
        EXPECT_EQ(out.z, 0.9f);
    }
}

TEST(MaterialTest, ColourAtScalesTheCoordinatesForTheTexture)
{
    RecordingTexture texture;
    Material m;
    m.colour = Vector3(1.0f, 1.0f, 1.0f);
    m.texture = &texture;
    m.textureScaleU = 128.0f;
    m.textureScaleV = 128.0f;
    Vector3 out;
    m.colourAt(0.25f, 0.75f, out);
    // 0.25 * 128 = 32 and 0.75 * 128 = 96 are exact in floating point, so no tolerance is needed.
    EXPECT_EQ(texture.lastU, 32.0f);
    EXPECT_EQ(texture.lastV, 96.0f);
    EXPECT_EQ(out.y, 0.5f);
}

TEST(LightTest, ConstructorClearsOnlyTheShadowCacheAndSettersStore)
{
    Light light;
    // The one value read before any setter has run; the others are read only after they have been
    // set.
    EXPECT_EQ(light.shadowCache(), nullptr);
    light.setPosition(Vector3(1.0f, -2.0f, 3.0f));
    light.setColour(Vector3(0.5f, 0.25f, 1.0f));
    light.setIntensity(0.8f);
    light.setAttenuation(0.02f);
    EXPECT_EQ(light.position().y, -2.0f);
    EXPECT_EQ(light.colour().y, 0.25f);
    EXPECT_EQ(light.intensity(), 0.8f);
    EXPECT_EQ(light.attenuation(), 0.02f);
}
