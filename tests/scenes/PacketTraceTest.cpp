/*
 * Holds the packet tracer to the scalar one bit for bit, first over whole frames of the scenes and
 * then kernel by kernel. The frame test renders two copies of a scene with two renderers that
 * differ only in packet tracing, and compares the samples left in their grids and the quads drawn.
 * The kernel checks build small inputs, run a packet routine over arrays of them and repeat the
 * work one item at a time with the scalar routine as reference. Counters along the way make sure
 * that the cases of interest occurred, since two tracers also agree on an empty picture. Eye rays
 * need the eye set on the primitives beforehand.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "assets/CheckerTexture.h"
#include "assets/ImageTexture.h"
#include "raytracer/PacketIntersection.h"
#include "raytracer/PacketLanes.h"
#include "raytracer/PacketTexture.h"
#include "raytracer/PacketWorld.h"
#include "raytracer/RayTracer.h"
#include "raytracer/SampleGrid.h"
#include "raytracer/TracePool.h"
#include "raytracer/SceneRenderer.h"
#include "tests/raytracer/SceneTestSupport.h"
#include "tests/scenes/SceneProbe.h"
#include "tests/support/EveryInstructionSet.h"

namespace
{

// Colours of the points the frame traced, with their grid indices (the grid keeps every row).
std::vector<float> tracedSamples(const FrameRenderer& renderer)
{
    // Four floats per traced point: its index, then the three components of its colour. The index
    // is kept so that two frames with equal colours at different points still compare as
    // different.
    std::vector<float> v;
    const SampleGrid& grid = renderer.grid();
    // A grid of w cells has w + 1 points in a row, hence the divisor below: with w = 203, index
    // 205 is column 1 of row 1.
    const int32_t w = grid.width();
    for (int32_t i = 0; i < SampleGrid::pointCount(w, grid.height()); ++i)
    {
        Vector3 c;
        // The frame number picks out the points traced in this frame; a point for which traced()
        // is false adds nothing, so the length of the result varies with the frame.
        if (grid.traced(i % (w + 1), i / (w + 1), renderer.frameNumber(), c))
            v.insert(v.end(), {static_cast<float>(i), c.x, c.y, c.z});
    }
    return v;
}

class PacketAgainstScalar : public ::testing::TestWithParam<std::string>
{
};

// Every scene over its whole flight: the packet tracer's samples and quads are the scalar
// tracer's (which traces on one thread), bit for bit, on one worker and on two, in both looks
// (the remastered one with its backdrop, seen directly and in the mirrors, and textures
// sampled bilinearly).
TEST_P(PacketAgainstScalar, SamplesAndQuadsAreTheScalarTracers)
{
    const std::string name = GetParam();
    // Classic runs on one and on two workers, remastered on two only.
    for (const auto& [workers, look] :
         {std::pair{1, RendererSettings::Look::Classic}, std::pair{2, RendererSettings::Look::Classic},
          std::pair{2, RendererSettings::Look::Remastered}})
    {
        // Declared before the renderers that are given its address, so it is destroyed after them.
        TracePool pool(workers);
        // Each renderer plays its own copy of the scene, so nothing that rendering leaves in one
        // copy can reach the other tracer.
        std::unique_ptr<Scene> packets = probe::makeScene(name);
        std::unique_ptr<Scene> scalar = probe::makeScene(name);
        const RendererSettings settings{.finestBlockPixels = 1, .firstBlockPixels = 4, .look = look};
        SceneRenderer packetRenderer(settings);
        SceneRenderer scalarRenderer(settings);
        for (SceneRenderer* r : {&packetRenderer, &scalarRenderer})
        {
            // Both settings come before the first frame: tracedSamples() reads the whole grid
            // after rendering, which needs the samples of all rows still there.
            r->renderer().setTracePool(&pool);
            r->renderer().keepEverySample(true);
        }
        // The only difference between the two renderers. The other one is left at its default, and
        // the ray counts at the end confirm that this default is packets.
        scalarRenderer.renderer().setPacketTracing(false);
        QuadRecordingDisplay a, b;
        // Neither side is a multiple of the first block's 4 pixels (203 = 50 * 4 + 3, 151 = 37 * 4
        // + 3), so blocks cut off by the right and bottom edges are compared too.
        a.configure(203, 151, 0.8f, 32, false);
        b.configure(203, 151, 0.8f, 32, false);
        // 21 frames, the last at exactly 31000 ms. The renderers live through all of them, so
        // whatever they carry from one frame to the next is under test as well.
        for (int32_t t = 0; t <= 31000; t += 1550)
        {
            SCOPED_TRACE(name + " at " + std::to_string(t) + " ms on " + std::to_string(workers) + " workers" +
                         (look == RendererSettings::Look::Remastered ? ", remastered" : ""));
            // The display appends the quads it is given, so without this the lists would still
            // hold the previous frame's.
            a.gradients.clear();
            b.gradients.clear();
            packetRenderer.render(a, *packets, t);
            scalarRenderer.render(b, *scalar, t);
            const std::vector<float> sa = tracedSamples(packetRenderer.renderer());
            const std::vector<float> sb = tracedSamples(scalarRenderer.renderer());
            // Must be fatal: the loop below indexes both vectors by the length of the first.
            ASSERT_EQ(sa.size(), sb.size());
            size_t firstDifferent = sa.size();
            // Stops at the first float that differs, so a broken frame gives one message instead
            // of thousands. Comparing bytes tells 0.0 from -0.0 and lets equal NaNs pass, which ==
            // would not.
            for (size_t i = 0; i < sa.size() && firstDifferent == sa.size(); ++i)
                if (std::memcmp(&sa[i], &sb[i], sizeof(float)) != 0)
                    firstDifferent = i;
            // Dividing by 4 and multiplying again goes back to the start of the sample's group of
            // four, where its grid index is: a difference at float 10 reports the index stored at
            // float 8. With no difference the value is -1.
            EXPECT_EQ(firstDifferent, sa.size())
                << "sample " << (firstDifferent < sa.size() ? sa[firstDifferent / 4 * 4] : -1.0f);
            ASSERT_EQ(a.gradients.size(), b.gradients.size());
            for (size_t q = 0; q < a.gradients.size(); ++q)
            {
                const QuadRecordingDisplay::Quad& qa = a.gradients[q];
                const QuadRecordingDisplay::Quad& qb = b.gradients[q];
                // Quads are compared by position in the list, so the order of drawing has to agree
                // as well as the shapes and corner colours.
                ASSERT_TRUE(qa.x == qb.x && qa.y == qb.y && qa.w == qb.w && qa.h == qb.h && sameColour(qa.c0, qb.c0) &&
                            sameColour(qa.c1, qb.c1) && sameColour(qa.c2, qb.c2) && sameColour(qa.c3, qb.c3))
                    << "quad " << q;
            }
        }
        // Without these two counts the test would also pass if both renderers took the same path
        // and the scalar tracer were compared with itself.
        EXPECT_GT(packetRenderer.renderer().packetRayCount(), 0);
        EXPECT_EQ(scalarRenderer.renderer().packetRayCount(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(AllScenes, PacketAgainstScalar,
                         ::testing::Values("sheep", "candy", "music", "tictac", "pills", "balance"));

// --- the kernels against the scalar routines, ray by ray ---

// Unit direction towards (x, y, z).
Vector3 unit(float x, float y, float z)
{
    // The vector must not be zero, as its length is the divisor; the callers here pass z = 1.
    const float n = std::sqrt(x * x + y * y + z * z);
    return Vector3(x / n, y / n, z / n);
}

// A world with every kind, turned and placed off the axes, and a cylinder the eye looks
// along so that caps, sides and both-cap cases all occur.
class MixedWorld : public OpenScene
{
public:
    // The order of adding matters to the checks, which address primitives by number: spheres are 0
    // to 2, the floor is 3 and the cylinders are 4 and 5. A primitive added or moved here changes
    // those numbers and the expected count of 6.
    MixedWorld()
    {
        Sphere* s = newSphere(Vector3(0.4f, -0.2f, 4.0f), 0.8f, plainMaterial(Vector3(1, 0, 0)));
        addSphere(s);
        addSphere(newSphere(Vector3(-1.0f, 0.5f, 6.0f), 1.5f, plainMaterial(Vector3(0, 1, 0))));
        // Beyond the light as seen from the scene: shadow rays pass the light, then hit it.
        addSphere(newSphere(Vector3(3.0f, -4.5f, 0.0f), 1.0f, plainMaterial(Vector3(1, 1, 1))));
        Plane* floorPlane = new Plane();
        floorPlane->setMaterial(plainMaterial(Vector3(0, 0, 1)));
        floorPlane->rotateAboutZ(0.1f);
        floorPlane->setPosition(Vector3(0.0f, 1.0f, 0.0f));
        // Comes after the turn and the position, so that the committed transform includes both;
        // the cylinders below follow the same order.
        floorPlane->commitTransform();
        addPlane(floorPlane);
        Cylinder* upright = new Cylinder();
        upright->setMaterial(plainMaterial(Vector3(1, 1, 0)));
        upright->setRadius(0.4f);
        upright->setExtent(-0.7f, 0.9f);
        upright->rotateAboutX(1.2f);
        upright->rotateAboutY(0.3f);
        upright->setPosition(Vector3(1.2f, 0.1f, 5.0f));
        upright->commitTransform();
        addCylinder(upright);
        // Left unturned, so its axis, the local z, runs along the view's depth: it spans z = 2.5
        // to 3.5, in front of an eye at z = -0.3.
        Cylinder* along = new Cylinder();
        along->setMaterial(plainMaterial(Vector3(0, 1, 1)));
        along->setRadius(0.5f);
        along->setExtent(-0.5f, 0.5f);
        along->setPosition(Vector3(-0.8f, -0.6f, 3.0f));
        along->commitTransform();
        addCylinder(along);
        addLight(newLight(Vector3(2.0f, -3.0f, 1.0f), Vector3(1, 1, 1), 1.0f));
    }
};

// Declared ahead so that the tests can pass them by address, to be run again for another
// instruction set. They return void, as the ASSERT macros require, and a failed ASSERT leaves only
// the check it is in.
void checkNearestHitsAndShadows();
void checkCameraRays();
void checkTextureColours();
void checkCameraDirections();

TEST(PacketKernelTest, NearestHitsAndShadowsMatchTheScalarRoutinesOnEveryInstructionSet)
{
    onEveryInstructionSet(&checkNearestHitsAndShadows);
}

TEST(PacketKernelTest, CameraRaysInPacketsHaveTheColoursOfTraceOnEveryInstructionSet)
{
    onEveryInstructionSet(&checkCameraRays);
}

TEST(PacketKernelTest, TexturesSampledOnLanesGiveTheColoursOfSampleOnEveryInstructionSet)
{
    onEveryInstructionSet(&checkTextureColours);
}

TEST(PacketKernelTest, CameraDirectionsOfManyPointsAreEachPointsOnEveryInstructionSet)
{
    onEveryInstructionSet(&checkCameraDirections);
}

void checkNearestHitsAndShadows()
{
    MixedWorld scene;
    const Vector3 eye(0.1f, -0.05f, -0.3f);
    // nearestFromEye() below is given directions but no origin, so the eye has to reach it through
    // the world. It is set on all primitives before the packet world is built from them.
    for (int32_t i = 0; i < scene.world().primitiveCount(); ++i)
        scene.world().primitive(i)->setRayOrigin(eye);
    const World& world = scene.world();
    PacketWorld packet;
    packet.build(world);
    ASSERT_EQ(packet.primitiveCount(), 6);

    // 3721 rays, one more than a multiple of 4 and of 8, so the last vector is only partly filled.
    // The directions span -0.6 to 0.6 in x and y for z = 1, in steps of 0.02.
    constexpr int32_t kRays = 61 * 61;
    std::vector<float> dx, dy, dz;
    for (int32_t v = 0; v < 61; ++v)
    {
        for (int32_t u = 0; u < 61; ++u)
        {
            const Vector3 d = unit(-0.6f + 0.02f * static_cast<float>(u), -0.6f + 0.02f * static_cast<float>(v), 1.0f);
            dx.push_back(d.x);
            dy.push_back(d.y);
            dz.push_back(d.z);
        }
    }
    // Padding, so that a whole vector that starts before kRays still ends inside the arrays. hit
    // and t take their size from dx and get the same room; the results past kRays are not looked
    // at.
    for (int32_t i = 0; i < PacketKernels::kMaxLanes; ++i)
    {
        dx.push_back(0.0f);
        dy.push_back(0.0f);
        dz.push_back(1.0f);
    }
    std::vector<int32_t> hit(dx.size());
    std::vector<float> t(dx.size());
    PacketKernels::nearestFromEye(packet, dx.data(), dy.data(), dz.data(), kRays, hit.data(), t.data());

    std::vector<int32_t> kinds(6, 0); // hits per primitive
    std::vector<float> ox, oy, oz, lx, ly, lz, dist;
    std::vector<int32_t> shaded;
    std::vector<bool> expectShadow;
    int32_t pastTheLight = 0;
    for (int32_t i = 0; i < kRays; ++i)
    {
        const Ray ray{eye, Vector3(dx[i], dy[i], dz[i])};
        Primitive* nearest = nullptr;
        float distance = 0.0f;
        // The last argument marks a ray from the eye, matching the origin set on the primitives
        // above.
        const bool found = RayTracer::findNearest(world, ray, nearest, distance, true);
        if (!found)
        {
            // -1 stands for a miss. Such a ray has no point to light, so it adds no shadow ray,
            // and from here on shadow rays are numbered by hits rather than by camera rays.
            ASSERT_EQ(hit[i], -1) << "ray " << i;
            continue;
        }
        ASSERT_GE(hit[i], 0) << "ray " << i;
        // The packet world numbers primitives kind by kind: 0 to 2 are spheres, 3 is the plane, 4
        // and 5 are cylinders, so index 5 becomes cylinder 1.
        Primitive* byIndex = hit[i] < 3   ? static_cast<Primitive*>(world.sphere(hit[i]))
                             : hit[i] < 4 ? static_cast<Primitive*>(world.plane(hit[i] - 3))
                                          : static_cast<Primitive*>(world.cylinder(hit[i] - 4));
        ASSERT_EQ(byIndex, nearest) << "ray " << i;
        ASSERT_EQ(std::memcmp(&t[i], &distance, sizeof(float)), 0) << "ray " << i;
        ++kinds[hit[i]];

        // The shadow ray is worked out once and given to both routines, so a mismatch can come
        // only from the shadow tests themselves.
        const Vector3 point = eye.plus(ray.direction.scaled(distance));
        Light* light = world.light(0);
        const Vector3 d = light->position().minus(point);
        const float dSq = d.dot(d);
        const Vector3 toLight = d.scaled(1.0f / std::sqrt(dSq));
        ox.push_back(point.x);
        oy.push_back(point.y);
        oz.push_back(point.z);
        lx.push_back(toLight.x);
        ly.push_back(toLight.y);
        lz.push_back(toLight.z);
        // The squared distance to the light, despite the short name: both routines take it in that
        // form.
        dist.push_back(dSq);
        // The primitive the point lies on, as an index for the kernel; isShadowed() gets the same
        // primitive as a pointer.
        shaded.push_back(hit[i]);
        expectShadow.push_back(RayTracer::isShadowed(world, nearest, point, light, toLight, dSq));
        float tFar = 0.0f;
        // Counts rays that meet sphere 2 at or beyond the light: with the light 5 away and the
        // sphere hit at 6, 36 is not below 25. A shadow test that ignored the light's distance
        // would darken such points wrongly.
        if (world.sphere(2)->intersect(Ray{point, toLight}, tFar) && !(tFar * tFar < dSq))
            ++pastTheLight;
    }
    EXPECT_GT(pastTheLight, 0) << "no shadow ray meets a primitive only beyond its light";
    // Primitive 2 is left out because no camera ray reaches it: it sits far up beside the eye,
    // outside the 0.6 slope of the outermost rays.
    for (int32_t k : {0, 1, 3, 4, 5})
        EXPECT_GT(kinds[k], 0) << "primitive " << k << " was never the nearest";

    // Taken before the padding goes in, so the copies of ray 0 added below are never compared.
    const int32_t n = static_cast<int32_t>(ox.size());
    for (int32_t i = 0; i < PacketKernels::kMaxLanes; ++i)
    {
        ox.push_back(ox[0]);
        oy.push_back(oy[0]);
        oz.push_back(oz[0]);
        lx.push_back(lx[0]);
        ly.push_back(ly[0]);
        lz.push_back(lz[0]);
        dist.push_back(dist[0]);
        shaded.push_back(shaded[0]);
    }
    std::vector<int32_t> shadow(ox.size());
    PacketKernels::shadowed(packet, ox.data(), oy.data(), oz.data(), lx.data(), ly.data(), lz.data(), dist.data(),
                            shaded.data(), n, shadow.data());
    int32_t inShadow = 0;
    for (int32_t i = 0; i < n; ++i)
    {
        // Any non-zero value means shadowed, so it is the truth of the flag that is compared, not
        // its number.
        ASSERT_EQ(shadow[i] != 0, expectShadow[i]) << "shadow ray " << i;
        inShadow += shadow[i] != 0;
    }
    // Both outcomes have to occur, or a kernel with one constant answer would pass.
    EXPECT_GT(inShadow, 0);
    EXPECT_LT(inShadow, n);
}

void checkCameraRays()
{
    MixedWorld scene;
    const Vector3 eye(0.1f, -0.05f, -0.3f);
    for (int32_t i = 0; i < scene.world().primitiveCount(); ++i)
        scene.world().primitive(i)->setRayOrigin(eye);
    scene.world().primitive(0)->material().reflectivity = 0.5f; // a mirror among them
    Material& shiny = scene.world().primitive(1)->material();   // and a highlight
    shiny.specular = 0.6f;
    shiny.shininess = 12.5f;
    shiny.specularColour = Vector3(0.9f, 0.8f, 0.7f);
    // Textures of every kind the lanes sample, one worn by two primitives at other scales;
    // the floor's checks go beyond 2^24 in the distance, where samples go one at a time.
    ImageTexture nearest, bilinear;
    for (ImageTexture* image : {&nearest, &bilinear})
    {
        std::vector<uint32_t> texels(15);
        // Gives the two images different texels: for i = 1 the first holds 0x02040608 and the
        // second 0x02FB06F7, so sampling the wrong image shows up.
        for (uint32_t i = 0; i < 15; ++i)
            texels[i] = 0x01020304u * (i + 1) ^ (image == &bilinear ? 0x00FF00FFu : 0u);
        image->setImage(3, 5, std::move(texels));
    }
    bilinear.setBilinear(true);
    CheckerTexture checks;
    checks.setOddColour(Vector3(0.2f, 0.3f, 0.9f));
    // The material stores the texture's address, not a copy, so the textures are locals of this
    // check and stay alive through all tracing below.
    const auto wear = [&scene](int32_t primitive, Texture* texture, float scaleU, float scaleV)
    {
        Material& m = scene.world().primitive(primitive)->material();
        m.texture = texture;
        m.textureScaleU = scaleU;
        m.textureScaleV = scaleV;
    };
    wear(1, &nearest, 7.3f, -2.1f);
    wear(3, &checks, 3.0e6f, 2.5f);
    wear(4, &bilinear, 5.7f, 3.3f);
    wear(5, &nearest, -1.0f, 11.0f);
    // Leaves one unlit primitive among the lit ones, so rays in the same packet can need different
    // shading.
    scene.world().primitive(5)->setLit(false);
    scene.addLight(newLight(Vector3(-3.0f, -2.0f, 0.5f), Vector3(0.7f, 0.9f, 1.0f), 0.8f, 0.05f));
    // 41 by 37 directions, 1517 in all, again not a multiple of 4, 8 or 16. No padding is added
    // here: traceCameraRays() gets the exact count.
    std::vector<Vector3> directions;
    for (int32_t v = 0; v < 37; ++v)
        for (int32_t u = 0; u < 41; ++u)
            directions.push_back(
                unit(-0.6f + 0.03f * static_cast<float>(u), -0.6f + 0.033f * static_cast<float>(v), 1.0f));
    std::vector<Vector3> colours(directions.size());
    FrameRenderer renderer;
    renderer.traceCameraRays(scene.world(), eye, directions.data(), static_cast<int32_t>(directions.size()),
                             colours.data());
    // Each direction must have been counted as a packet ray once; a renderer that quietly fell
    // back to tracing singly would otherwise be compared with the scalar tracer and pass.
    EXPECT_EQ(renderer.packetRayCount(), static_cast<int64_t>(directions.size()));
    int32_t lit = 0;
    for (size_t i = 0; i < directions.size(); ++i)
    {
        Vector3 expected;
        RayTracer::trace(scene.world(), expected, Ray{eye, directions[i]}, true);
        ASSERT_TRUE(sameColour(colours[i], expected)) << "ray " << i;
        // Adds 1 for a ray that is not black, to rule out agreement on a wholly dark picture.
        lit += expected.x + expected.y + expected.z > 0.0f;
    }
    EXPECT_GT(lit, 0);
}

// A texture sampled one point at a time: a colour from the coordinates' bits.
class BitsTexture : public Texture
{
public:
    // Hands the coordinates back as the colour, so a lane that passes on a changed or swapped u or
    // v is caught. Only sample() is overridden; the table of cases below expects the inherited
    // sampling kind to be PerSample.
    void sample(float u, float v, Vector3& out) const override { out = Vector3(u, v, u * v); }
};

void checkTextureColours()
{
    // Halves (to even), whole numbers, the edges of the ranges the lanes handle (2^23, 2^24),
    // beyond them (2^24 + 2, past 32 bits), negatives, zeros, the smallest values, infinities
    // and NaN; and whole numbers whose quotient by a side, taken through the side's rounded
    // reciprocal, comes out one too small (41 for 41) or one too large (12582914 for 3).
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<float> coordinates = {
        0.0f,       -0.0f,       0.5f,        1.5f,        2.5f,         -0.5f,    -1.5f,      2.4999998f,
        3.0f,       4.5f,        14.5f,       1000.5f,     0.49999997f,  1.0e-45f, 8388607.5f, 8388608.0f,
        8388609.0f, 16777215.0f, 16777216.0f, 16777218.0f, -16777218.0f, 3.0e9f,   5.0e9f,     1.0e30f,
        inf,        -inf,        nan,         7.25f,       -9.75f,       33.5f,    41.0f,      12582914.0f};
    std::vector<float> u, v;
    // All 32 * 32 = 1024 pairs, each once. Starting v at i moves a given value to another lane
    // from row to row: with 8 lanes, coordinate 0 is in lane 0 for i = 0 and in lane 7 for i = 1.
    // Plain j would keep it in the same lane throughout.
    for (size_t i = 0; i < coordinates.size(); ++i)
        for (size_t j = 0; j < coordinates.size(); ++j)
        {
            u.push_back(coordinates[i]);
            v.push_back(coordinates[(i + j) % coordinates.size()]);
        }
    const int32_t count = static_cast<int32_t>(u.size());
    for (int32_t i = 0; i < PacketKernels::kMaxLanes; ++i)
    {
        u.push_back(0.0f);
        v.push_back(0.0f);
    }

    const auto image = [](ImageTexture& t, int32_t width, int32_t height, bool blend)
    {
        std::vector<uint32_t> texels(static_cast<size_t>(width) * static_cast<size_t>(height));
        // The product wraps modulo 2^32, and as the multiplier is odd no two texels of an image
        // are equal, so a neighbouring texel fetched by mistake has another value.
        for (int32_t i = 0; i < width * height; ++i)
            texels[static_cast<size_t>(i)] = 0x9E3779B9u * static_cast<uint32_t>(i + 1);
        t.setImage(width, height, std::move(texels));
        t.setBilinear(blend);
    };
    ImageTexture oddSize, primeSide, oneTexel, blended, wide;
    image(oddSize, 3, 7, false);
    image(primeSide, 41, 3, false);
    image(oneTexel, 1, 1, false);
    image(blended, 5, 2, true);
    image(wide, 70000, 1, false); // wider than the lanes' arithmetic covers: sampled one by one
    CheckerTexture checks;
    checks.setOddColour(Vector3(0.25f, 0.5f, 0.75f));
    checks.setEvenColour(Vector3(1.0f, 0.0f, 0.125f));
    BitsTexture bits;
    const struct
    {
        const char* name;
        const Texture* texture;
        // The kind the texture itself reports. The 70000 texel image still says Nearest: its
        // width, not its kind, is what sends it to single samples.
        Texture::Sampling::Kind kind;
    } cases[] = {
        {"3 x 7, nearest", &oddSize, Texture::Sampling::Kind::Nearest},
        {"41 x 3, nearest", &primeSide, Texture::Sampling::Kind::Nearest},
        {"1 x 1, nearest", &oneTexel, Texture::Sampling::Kind::Nearest},
        {"5 x 2, bilinear", &blended, Texture::Sampling::Kind::Bilinear},
        {"70000 x 1, nearest", &wide, Texture::Sampling::Kind::Nearest},
        {"checker", &checks, Texture::Sampling::Kind::Checker},
        {"sampled one at a time", &bits, Texture::Sampling::Kind::PerSample},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const PacketWorld::TextureData data{c.texture, c.texture->sampling()};
        // Checked before sampling, so that a texture reporting another kind cannot pass without
        // the intended path being run.
        ASSERT_EQ(data.sampling.kind, c.kind);
        std::vector<float> r(u.size()), g(u.size()), b(u.size());
        PacketKernels::textureColours(data, u.data(), v.data(), count, r.data(), g.data(), b.data());
        for (int32_t i = 0; i < count; ++i)
        {
            Vector3 expected;
            c.texture->sample(u[i], v[i], expected);
            const float got[3] = {r[i], g[i], b[i]};
            const float want[3] = {expected.x, expected.y, expected.z};
            ASSERT_EQ(std::memcmp(got, want, sizeof(got)), 0)
                << "u = " << u[i] << ", v = " << v[i] << ": " << r[i] << " " << g[i] << " " << b[i] << " for "
                << expected.x << " " << expected.y << " " << expected.z;
        }
    }
}

void checkCameraDirections()
{
    SampleGrid grid;
    // 97 by 61 cells, so points run from 0 to 97 across and 0 to 61 down, both ends included.
    ASSERT_TRUE(grid.configure(97, 61, 1.37, 0.81));
    Matrix3 camera;
    // A true rotation (rows of length 1, at right angles) with a single zero entry, so that nearly
    // all products count and a mixed-up row or column changes the result.
    const float turn[9] = {0.8f, -0.36f, 0.48f, 0.6f, 0.48f, -0.64f, 0.0f, 0.8f, 0.6f};
    std::copy(turn, turn + 9, camera.m);
    // Points over the whole grid, corners and edges among them, in counts that leave every
    // remainder after whole vectors.
    std::vector<int32_t> xs, ys;
    for (int32_t i = 0; i < 97 * 3; ++i)
    {
        // 37 has no factor in common with 98, nor 11 with 62, so the 291 points visit all columns
        // and all rows, and neighbours in a vector lie far apart: point 3 is column 13, row 33.
        xs.push_back(i * 37 % 98);
        ys.push_back(i * 11 % 62);
    }
    for (int32_t count : {0, 1, 3, 7, 8, 15, 16, 17, 33, 97 * 3})
    {
        // One slot more than asked for, filled with -7 as a marker. Unlike the other checks this
        // leaves no room for a whole vector: directions() has to stop exactly at count.
        std::vector<float> dx(static_cast<size_t>(count) + 1, -7.0f), dy(dx), dz(dx);
        grid.directions(xs.data(), ys.data(), count, camera, dx.data(), dy.data(), dz.data());
        for (int32_t i = 0; i < count; ++i)
        {
            Vector3 local, expected;
            grid.direction(xs[i], ys[i], local);
            camera.transform(local, expected);
            ASSERT_TRUE(sameColour(Vector3(dx[i], dy[i], dz[i]), expected)) << "point " << i << " of " << count;
        }
        // For a count of 0 the marker is the first slot, so an empty request must write nothing at
        // all.
        EXPECT_EQ(dx[count], -7.0f) << "written past " << count << " points";
    }
}

TEST(PacketKernelTest, RunsWithAVectorInstructionSet)
{
    const std::string target = PacketKernels::targetName();
    EXPECT_FALSE(target.empty());
    // If the scalar fallback were the target, the kernel checks could agree without any vector
    // code having run.
    EXPECT_NE(target, "SCALAR");
}

} // namespace
