#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "assets/CheckerTexture.h"
#include "assets/ImageTexture.h"
#include "display/FrameCompositor.h"
#include "raytracer/TracePool.h"
#include "raytracer/RayTracer.h"
#include "tests/raytracer/SceneTestSupport.h"
#include "tests/scenes/SceneProbe.h"

namespace
{

// Everything a frame leaves behind: the gradient quads in drawing order, the picture, the
// colours of the points traced (when the grid keeps every row) and how many were traced.
struct Frame
{
    std::vector<QuadRecordingDisplay::Quad> quads;
    std::vector<float> pixels;
    std::vector<float> samples;
    int64_t traced = 0;
    int32_t rowsTracedTwice = 0; // rows between bands that both bands traced on their own
    size_t bandQuads = 0;        // quads the scene recorded per band (0 when filled into the picture)
    int32_t workers = 0;         // the workers the frame was traced on
};

bool sameQuad(const QuadRecordingDisplay::Quad& a, const QuadRecordingDisplay::Quad& b)
{
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h && sameColour(a.c0, b.c0) && sameColour(a.c1, b.c1) &&
           sameColour(a.c2, b.c2) && sameColour(a.c3, b.c3);
}

// Renders the scene at each time in turn and keeps every frame; keepEveryRow keeps a colour
// for every point the frame traced.
std::vector<Frame> renderFrames(const std::string& name, TracePool& pool, int32_t width, int32_t height,
                                int32_t initialBlock, const std::vector<int32_t>& times, bool keepEveryRow = false,
                                bool fillByRows = false)
{
    std::unique_ptr<Scene> scene = probe::makeScene(name);
    SceneFrames drawing({.finestBlockPixels = 1, .firstBlockPixels = initialBlock, .lensFlares = true});
    drawing.tracer().setTracePool(&pool);
    QuadRecordingDisplay display;
    display.fillByRows = fillByRows;
    display.configure(width, height, 0.8f, 32, false);
    drawing.tracer().keepEverySample(keepEveryRow);
    std::vector<Frame> frames;
    for (int32_t t : times)
    {
        display.gradients.clear();
        display.clear(Vector3(0.0f, 0.0f, 0.0f));
        const int64_t tracedBefore = drawing.tracer().tracedSampleCount();
        drawing.renderer.render(display, *scene, t);
        Frame f;
        f.traced = drawing.tracer().tracedSampleCount() - tracedBefore;
        f.rowsTracedTwice = drawing.tracer().grid().rowsTracedTwice();
        f.quads = display.gradients;
        for (int32_t y = 0; y < height; ++y)
        {
            for (int32_t x = 0; x < width; ++x)
            {
                const Vector3 p = display.pixel(x, y);
                f.pixels.insert(f.pixels.end(), {p.x, p.y, p.z});
            }
        }
        // Points this frame traced, with their colours.
        for (int32_t y = 0; y <= height; ++y)
        {
            for (int32_t x = 0; x <= width; ++x)
            {
                Vector3 c;
                if (drawing.tracer().grid().traced(x, y, drawing.tracer().frameNumber(), c))
                    f.samples.insert(f.samples.end(), {static_cast<float>(x + y * (width + 1)), c.x, c.y, c.z});
            }
        }
        for (const QuadList& band : drawing.renderer.bandQuads())
            f.bandQuads += band.quads().size();
        f.workers = drawing.tracer().lastFrameWorkers();
        frames.push_back(std::move(f));
    }
    return frames;
}

bool sameFloats(const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

struct SizeCase
{
    int32_t width;
    int32_t height;
    int32_t initialBlock;
};

class ThreadCountIdentity : public ::testing::TestWithParam<std::tuple<std::string, SizeCase>>
{
};

// The same frames, quad for quad and bit for bit, and the same points traced with the same
// colours, for any number of workers; sizes that are not multiples of the block size included.
// Workers trace rows of their own: only a row between two bands that two workers took is traced
// twice, as far as both bands need its points. The picture is the same again when the workers
// fill the quads into it band by band.
TEST_P(ThreadCountIdentity, FramesDoNotDependOnTheWorkerCount)
{
    const std::string name = std::get<0>(GetParam());
    const SizeCase size = std::get<1>(GetParam());
    const std::vector<int32_t> times = {0, 4100, 9700, 15500, 21300, 27900, 30900};

    TracePool one(1);
    const std::vector<Frame> reference =
        renderFrames(name, one, size.width, size.height, size.initialBlock, times, true);
    for (const Frame& f : reference)
    {
        ASSERT_FALSE(f.quads.empty());
        EXPECT_EQ(f.workers, 1);
        EXPECT_EQ(f.bandQuads, f.quads.size()) << "every quad went through the band lists";
        EXPECT_GT(f.traced, 0);
    }

    for (int32_t workers : {1, 2, 3, 4})
    {
        TracePool pool(workers);
        const std::vector<Frame> frames =
            renderFrames(name, pool, size.width, size.height, size.initialBlock, times, true);
        for (size_t i = 0; i < times.size(); ++i)
        {
            SCOPED_TRACE(name + " at " + std::to_string(times[i]) + " ms on " + std::to_string(workers) + " workers");
            const Frame& a = reference[i];
            const Frame& b = frames[i];
            EXPECT_EQ(b.workers, workers);
            EXPECT_EQ(b.bandQuads, b.quads.size()) << "every quad went through the band lists";
            if (workers == 1)
            {
                EXPECT_EQ(b.rowsTracedTwice, 0);
            }
            EXPECT_GE(b.traced, a.traced) << "points traced";
            EXPECT_LE(b.traced - a.traced, int64_t{b.rowsTracedTwice} * (size.width + 1)) << "points traced twice";
            ASSERT_EQ(a.quads.size(), b.quads.size());
            size_t firstDifferent = a.quads.size();
            for (size_t q = 0; q < a.quads.size() && firstDifferent == a.quads.size(); ++q)
                if (!sameQuad(a.quads[q], b.quads[q]))
                    firstDifferent = q;
            EXPECT_EQ(firstDifferent, a.quads.size()) << "quads differ from this one on";
            EXPECT_TRUE(sameFloats(a.samples, b.samples)) << "sample grid differs";
            EXPECT_TRUE(sameFloats(a.pixels, b.pixels)) << "picture differs";
        }
        const std::vector<Frame> filled =
            renderFrames(name, pool, size.width, size.height, size.initialBlock, times, false, true);
        for (size_t i = 0; i < times.size(); ++i)
        {
            SCOPED_TRACE(name + " at " + std::to_string(times[i]) + " ms on " + std::to_string(workers) +
                         " workers, filled by rows");
            EXPECT_TRUE(filled[i].quads.empty() && filled[i].bandQuads == 0) << "no quad drawn or recorded";
            EXPECT_TRUE(sameFloats(reference[i].pixels, filled[i].pixels)) << "picture differs";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AllScenes, ThreadCountIdentity,
                         ::testing::Combine(::testing::Values("sheep", "candy", "music", "tictac", "pills", "balance"),
                                            ::testing::Values(SizeCase{333, 250, 8}, SizeCase{161, 119, 4})),
                         [](const ::testing::TestParamInfo<ThreadCountIdentity::ParamType>& info)
                         {
                             const SizeCase s = std::get<1>(info.param);
                             return std::get<0>(info.param) + "_" + std::to_string(s.width) + "x" +
                                    std::to_string(s.height);
                         });

// A display that composes the gradient quads into an 8-bit image, as the composed presenter
// does, and offers that image to renderers that fill it band by band (unless told not to: then
// every quad comes through drawGradientQuad, in drawing order).
class ComposingDisplay : public QuadRecordingDisplay
{
public:
    FrameCompositor image;
    bool offersCanvas = true;
    QuadCanvas* quadCanvas() override { return offersCanvas ? &image : nullptr; }
    void configure(int32_t width, int32_t height, float viewScale, int32_t bitsPerPixel, bool fullscreen) override
    {
        QuadRecordingDisplay::configure(width, height, viewScale, bitsPerPixel, fullscreen);
        image.resize(width, height);
    }
    void clear(const Vector3& colour) override
    {
        QuadRecordingDisplay::clear(colour);
        image.clear(colour);
    }
    void drawGradientQuad(int32_t x, int32_t y, int32_t w, int32_t h, const Vector3* c0, const Vector3* c1,
                          const Vector3* c2, const Vector3* c3) override
    {
        QuadRecordingDisplay::drawGradientQuad(x, y, w, h, c0, c1, c2, c3);
        image.fillGradientQuad(x, y, w, h, *c0, *c1, *c2, *c3);
    }
    FrameCompositor* compositor() override { return &image; }
};

class ComposedBands : public ::testing::TestWithParam<std::string>
{
};

// Workers that fill the composed image band by band, each clipped to its own rows, and one
// thread that does the same, leave the bytes one thread leaves drawing every quad in order
// (where neighbouring bands' quads overlap on their shared row, the lower band's quads are drawn
// last).
TEST_P(ComposedBands, BandsFilledByWorkersGiveTheImageOfOneThread)
{
    const std::string name = GetParam();
    for (const SizeCase& size : {SizeCase{333, 250, 8}, SizeCase{161, 119, 4}, SizeCase{640, 480, 4}})
    {
        std::vector<std::vector<uint8_t>> reference;
        for (int32_t workers : {0, 1, 2, 3}) // 0: one thread drawing every quad, the reference
        {
            TracePool pool(std::max(workers, 1));
            std::unique_ptr<Scene> scene = probe::makeScene(name);
            SceneFrames frames({.finestBlockPixels = 1, .firstBlockPixels = size.initialBlock, .lensFlares = false});
            frames.tracer().setTracePool(&pool);
            ComposingDisplay display;
            display.offersCanvas = workers > 0;
            display.configure(size.width, size.height, 0.8f, 32, false);
            int32_t frame = 0;
            for (int32_t t : {0, 7300, 16100, 30900})
            {
                SCOPED_TRACE(name + " " + std::to_string(size.width) + "x" + std::to_string(size.height) + " at " +
                             std::to_string(t) + " ms on " + std::to_string(workers) + " workers");
                display.gradients.clear();
                display.clear(Vector3(0.2f, 0.1f, 0.3f));
                frames.renderer.render(display, *scene, t);
                ASSERT_TRUE(display.image.hasQuads());
                const std::vector<uint8_t> bytes(display.image.pixels(),
                                                 display.image.pixels() + size_t{4} * size.width * size.height);
                if (workers == 0)
                {
                    EXPECT_FALSE(display.gradients.empty());
                    reference.push_back(bytes);
                    continue;
                }
                EXPECT_TRUE(display.gradients.empty()) << "the workers filled the image themselves";
                EXPECT_TRUE(bytes == reference[frame]) << "composed image differs";
                ++frame;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AllScenes, ComposedBands,
                         ::testing::Values("sheep", "candy", "music", "tictac", "pills", "balance"));

// The composed image of a scene's frame at t on a display of that size, traced with n x n
// samples per pixel on the pool.
// With `scene` and `frames`, the frame is that scene's drawn by those, after whatever they drew
// before; otherwise a new scene of that name's, by a new renderer.
std::vector<uint8_t> composedFrame(const std::string& name, TracePool& pool, int32_t width, int32_t height, int32_t n,
                                   int32_t t, size_t* quadsDrawn = nullptr, Scene* scene = nullptr,
                                   SceneFrames* frames = nullptr)
{
    std::unique_ptr<Scene> ownScene;
    std::unique_ptr<SceneFrames> ownFrames;
    if (scene == nullptr)
    {
        ownScene = probe::makeScene(name);
        scene = ownScene.get();
        ownFrames = std::make_unique<SceneFrames>();
        frames = ownFrames.get();
    }
    frames->tracer().setTracePool(&pool);
    frames->settings = RendererSettings{.finestBlockPixels = 1, .lensFlares = false, .supersample = n};
    ComposingDisplay display;
    display.configure(width, height, 0.8f, 32, false);
    display.clear(Vector3(0.2f, 0.1f, 0.3f));
    frames->renderer.render(display, *scene, t);
    if (quadsDrawn != nullptr)
        *quadsDrawn = display.gradients.size();
    return std::vector<uint8_t>(display.image.pixels(), display.image.pixels() + size_t{4} * width * height);
}

class SupersampledFrames : public ::testing::TestWithParam<std::string>
{
};

// A frame traced with 2 x 2 samples per pixel is the frame traced at twice the size each way
// with every 2 x 2 block averaged (each channel's mean, rounded half up), on one worker or
// several, before and after frames with one sample per pixel; a display that does not compose
// its picture gets the one-sample frame.
TEST_P(SupersampledFrames, EqualTheAverageOfTheFrameTracedAtTwiceTheSize)
{
    const std::string name = GetParam();
    for (const auto& [width, height] : {std::pair{160, 120}, std::pair{161, 91}})
    {
        for (int32_t t : {0, 16100})
        {
            SCOPED_TRACE(name + " " + std::to_string(width) + "x" + std::to_string(height) + " at " +
                         std::to_string(t) + " ms");
            TracePool one(1);
            const std::vector<uint8_t> fine = composedFrame(name, one, 2 * width, 2 * height, 1, t);
            std::vector<uint8_t> average(size_t{4} * width * height);
            for (int32_t y = 0; y < height; ++y)
                for (int32_t x = 0; x < width; ++x)
                    for (int32_t k = 0; k < 4; ++k)
                    {
                        const size_t top = (size_t{2} * y * 2 * width + 2 * x) * 4 + k;
                        const size_t bottom = top + size_t{2} * width * 4;
                        const int32_t sum = fine[top] + fine[top + 4] + fine[bottom] + fine[bottom + 4];
                        average[(static_cast<size_t>(y) * width + x) * 4 + k] = static_cast<uint8_t>((sum + 2) / 4);
                    }
            const std::vector<uint8_t> single = composedFrame(name, one, width, height, 1, t);
            EXPECT_NE(single, average) << "the average should smooth some edge";
            for (int32_t workers : {1, 2, 3})
            {
                // One renderer, its frames in turn supersampled, not, and supersampled again.
                TracePool pool(workers);
                std::unique_ptr<Scene> scene = probe::makeScene(name);
                SceneFrames frames;
                for (int32_t n : {2, 1, 2})
                {
                    size_t quads = 0;
                    EXPECT_TRUE(composedFrame(name, pool, width, height, n, t, &quads, scene.get(), &frames) ==
                                (n == 2 ? average : single))
                        << workers << " workers, " << n << "x" << n << " samples";
                    if (n == 2)
                    {
                        EXPECT_EQ(quads, 0u) << "a supersampled frame reaches the display only as its averaged image";
                    }
                }
            }

            // No compositor: the quads of the one-sample frame.
            std::vector<QuadRecordingDisplay::Quad> quads[2];
            for (int32_t n : {1, 2})
            {
                std::unique_ptr<Scene> scene = probe::makeScene(name);
                SceneFrames frames({.finestBlockPixels = 1, .lensFlares = false, .supersample = n});
                frames.tracer().setTracePool(&one);
                QuadRecordingDisplay display;
                display.configure(width, height, 0.8f, 32, false);
                frames.renderer.render(display, *scene, t);
                quads[n - 1] = display.gradients;
            }
            ASSERT_EQ(quads[0].size(), quads[1].size());
            for (size_t i = 0; i < quads[0].size(); ++i)
                ASSERT_TRUE(sameQuad(quads[0][i], quads[1][i])) << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(ThreeScenes, SupersampledFrames, ::testing::Values("candy", "music", "balance"));

// --- the pool ---

struct Tally
{
    std::vector<std::atomic<int32_t>> runs;
    std::vector<std::atomic<int32_t>> workerOf;
    int32_t workers;
    std::atomic<bool> badWorker{false};
    explicit Tally(int32_t tasks, int32_t w) : runs(tasks), workerOf(tasks), workers(w) {}
};

void count(void* context, int32_t worker, int32_t task)
{
    Tally& t = *static_cast<Tally*>(context);
    if (worker < 0 || worker >= t.workers)
        t.badWorker = true;
    t.runs[task].fetch_add(1);
    t.workerOf[task] = worker;
}

TEST(TracePoolTest, RunsEveryTaskExactlyOnceOnAKnownWorker)
{
    for (int32_t workers : {1, 2, 3, 4})
    {
        TracePool pool(workers);
        EXPECT_EQ(pool.workerCount(), workers);
        for (int32_t tasks : {0, 1, 2, 7, 64, 301})
        {
            for (int round = 0; round < 3; ++round)
            {
                Tally tally(tasks, workers);
                pool.run(tasks, &count, &tally);
                for (int32_t i = 0; i < tasks; ++i)
                    ASSERT_EQ(tally.runs[i].load(), 1)
                        << "task " << i << " of " << tasks << " on " << workers << " workers";
                EXPECT_FALSE(tally.badWorker.load());
            }
        }
    }
}

// Frames as the renderer runs them: workers woken ahead of a frame (once, twice, or with no run
// following), runs back to back while they still look for work, runs after they have gone to
// sleep, and a pool destroyed while its workers look for work or sleep; every task once, on a
// known worker, each run with all its workers taking part when its tasks wait for each other.
TEST(TracePoolTest, WokenLookingOrAsleepWorkersRunEveryTaskOnce)
{
    for (int32_t workers : {2, 3})
    {
        for (int32_t pattern = 0; pattern < 4; ++pattern)
        {
            TracePool pool(workers);
            for (int32_t frame = 0; frame < 6; ++frame)
            {
                if (pattern == 1 || (pattern == 2 && frame % 2 == 0))
                    pool.wake();
                if (pattern == 2)
                    pool.wake(); // twice: the second finds them awake
                if (pattern == 3 && frame == 3)
                    std::this_thread::sleep_for(std::chrono::nanoseconds(2 * TracePool::kWakeSpinNs));
                // Each of the first `workers` tasks waits until that many have started: only
                // every worker joining the run lets it end.
                std::atomic<int32_t> started{0};
                Tally tally(40, workers);
                pool.forEach(40,
                             [&](int32_t task, int32_t worker)
                             {
                                 if (task < workers)
                                 {
                                     started.fetch_add(1);
                                     while (started.load() < workers)
                                         std::this_thread::yield();
                                 }
                                 count(&tally, worker, task);
                             });
                for (int32_t i = 0; i < 40; ++i)
                    ASSERT_EQ(tally.runs[i].load(), 1) << "task " << i;
                EXPECT_FALSE(tally.badWorker.load());
            }
            if (pattern == 1)
                pool.wake(); // destroyed while its workers look for a frame
        }
    }
}

TEST(TracePoolTest, CriticalPathCoversTheCallersShareOfEveryRun)
{
    for (int32_t workers : {1, 2, 3})
    {
        TracePool pool(workers);
        pool.setTaskTiming(true);
        Tally tally(400, workers);
        for (int round = 0; round < 5; ++round)
            pool.run(
                80,
                [](void* c, int32_t w, int32_t t)
                {
                    volatile double x = 1.0;
                    for (int i = 0; i < 20000; ++i)
                        x = x * 1.0000001 + 1e-9;
                    count(c, w, t);
                },
                &tally);
        const TracePool::Timing timing = pool.timing();
        EXPECT_GT(timing.callerTaskNs, 0);
        EXPECT_GE(timing.criticalPathNs, timing.callerTaskNs);
        EXPECT_GE(timing.taskNs, timing.criticalPathNs);
        // The bound lies between a perfect split and one worker doing everything.
        EXPECT_GE(timing.boundNs, timing.taskNs / workers);
        EXPECT_LE(timing.boundNs, timing.taskNs);
        if (workers == 1)
        {
            EXPECT_EQ(timing.criticalPathNs, timing.callerTaskNs);
            EXPECT_EQ(timing.boundNs, timing.taskNs);
        }
    }
}

TEST(TracePoolTest, NoWorkerCountMeansOnePerHardwareThread)
{
    TracePool pool(0);
    EXPECT_EQ(pool.workerCount(), TracePool::hardwareWorkerCount());
    EXPECT_GE(TracePool::hardwareWorkerCount(), 1);
}

// A process held to fewer processors than the machine has (taskset, a container's cpuset) gets
// a worker per processor it may use, not one per processor of the machine.
TEST(TracePoolTest, OneWorkerPerProcessorTheThreadMayRunOn)
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    ASSERT_EQ(sched_getaffinity(0, sizeof(allowed), &allowed), 0);
    int first = 0;
    while (!CPU_ISSET(first, &allowed))
        ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof(one), &one), 0);
    const int32_t heldToOne = TracePool::hardwareWorkerCount();
    TracePool pool(0);
    const int32_t poolWorkers = pool.workerCount();
    ASSERT_EQ(sched_setaffinity(0, sizeof(allowed), &allowed), 0);
    EXPECT_EQ(heldToOne, 1);
    EXPECT_EQ(poolWorkers, 1);
    EXPECT_EQ(TracePool::hardwareWorkerCount(), CPU_COUNT(&allowed));
}

// --- one world for every worker ---

// The settings the small worlds below are drawn with.
const RendererSettings kNoFlares{.lensFlares = false};

// A lit sphere in front of a wall, a second sphere casting a shadow on the wall.
class ShadowScene : public OpenScene
{
public:
    ShadowScene()
    {
        ball = newSphere(Vector3(0.0f, 0.0f, 5.0f), 1.0f, plainMaterial(Vector3(1.0f, 0.2f, 0.2f), 0.1f));
        addSphere(ball);
        addPlane(newWall(8.0f, plainMaterial(Vector3(0.5f, 0.5f, 0.9f), 0.1f)));
        light = newLight(Vector3(0.0f, 0.0f, -5.0f), Vector3(1.0f, 1.0f, 1.0f), 1.0f);
        addLight(light);
    }
    Sphere* ball;
    Light* light;
};

// Workers only read the world: a frame traced in packets on several workers leaves the
// primitives' per-hit state and the lights' shadow caches as they were, while the scalar
// tracer, on one thread, writes them (a wall point lies in the ball's shadow).
TEST(ParallelTraceTest, PacketFramesLeaveTheWorldUntouched)
{
    TracePool pool(3);
    ShadowScene scene;
    SceneFrames frames(kNoFlares);
    scene.light->setPosition(Vector3(3.0f, 0.0f, 0.0f)); // the ball's shadow falls beside it
    frames.tracer().setTracePool(&pool);
    QuadRecordingDisplay display;
    display.configure(48, 36, 0.8f, 32, false);
    Vector3 unused;
    scene.ball->normalAt(Vector3(7.0f, 8.0f, 9.0f), unused); // a normal no frame's hit gives
    const Vector3 before = scene.ball->hitNormal();
    frames.renderer.render(display, scene, 0);
    EXPECT_GT(frames.tracer().packetRayCount(), 0);
    EXPECT_EQ(scene.light->shadowCache(), nullptr);
    EXPECT_TRUE(sameColour(scene.ball->hitNormal(), before));
    const std::vector<QuadRecordingDisplay::Quad> packets = display.gradients;

    frames.tracer().setPacketTracing(false);
    display.gradients.clear();
    frames.renderer.render(display, scene, 0);
    EXPECT_EQ(scene.light->shadowCache(), scene.ball);
    EXPECT_FALSE(sameColour(scene.ball->hitNormal(), before));
    ASSERT_EQ(display.gradients.size(), packets.size());
    for (size_t q = 0; q < packets.size(); ++q)
        ASSERT_TRUE(sameQuad(display.gradients[q], packets[q])) << "quad " << q;
}

// Kinds the packet tracer does not know, and textures without an image (whose failure report
// must come from the calling thread), keep the frame on one thread.
TEST(ParallelTraceTest, UnknownKindsAndEmptyTexturesStayOnOneThread)
{
    {
        ShadowScene scene;
        EXPECT_TRUE(scene.world().texturesSharable());
        CheckerTexture checker;
        scene.ball->material().texture = &checker;
        EXPECT_TRUE(scene.world().texturesSharable());
        ImageTexture empty;
        scene.ball->material().texture = &empty;
        EXPECT_FALSE(scene.world().texturesSharable());
        scene.ball->material().texture = nullptr;
    }
    {
        ShadowScene scene;
        EdgeScreen* screen = new EdgeScreen();
        scene.addPrimitive(screen);
        EXPECT_FALSE(scene.world().onlyKnownKinds());
        TracePool pool(2);
        SceneFrames frames(kNoFlares);
        frames.tracer().setTracePool(&pool);
        QuadRecordingDisplay display;
        display.configure(32, 24, 0.8f, 32, false);
        frames.renderer.render(display, scene, 0);
        const int64_t traced = frames.tracer().tracedSampleCount();
        EXPECT_GT(traced, 0);
        EXPECT_EQ(screen->m_primaryTests, traced) << "the scene's own screen saw every camera ray";
        EXPECT_EQ(frames.tracer().lastFrameWorkers(), 1);
    }
}

TEST(ParallelTraceTest, EveryWorkerCountTracesTheSamePictureOfASmallWorld)
{
    // Several frames: the workers' shadow caches carry over between frames.
    std::vector<std::vector<QuadRecordingDisplay::Quad>> reference;
    for (int32_t workers : {1, 2, 3})
    {
        TracePool pool(workers);
        ShadowScene scene;
        SceneFrames frames(kNoFlares);
        frames.tracer().setTracePool(&pool);
        QuadRecordingDisplay display;
        display.configure(45, 37, 0.8f, 32, false);
        for (int frame = 0; frame < 3; ++frame)
        {
            scene.ball->setPosition(Vector3(0.3f * static_cast<float>(frame), 0.0f, 5.0f));
            scene.ball->commitTransform();
            display.gradients.clear();
            frames.renderer.render(display, scene, frame * 40);
            if (workers == 1)
            {
                reference.push_back(display.gradients);
                continue;
            }
            ASSERT_EQ(display.gradients.size(), reference[frame].size());
            for (size_t q = 0; q < display.gradients.size(); ++q)
                ASSERT_TRUE(sameQuad(display.gradients[q], reference[frame][q]))
                    << "quad " << q << " of frame " << frame << " on " << workers << " workers";
        }
    }
}

} // namespace

namespace
{

// A frame traced with traceFrame, its bands issued in order and the flares drawn after them,
// is the frame render draws: the same quads, flares and picture, on one worker or several.
TEST(ParallelTraceTest, TraceFrameRecordsWhatRenderDraws)
{
    for (int32_t workers : {1, 2, 3})
    {
        TracePool pool(workers);
        std::unique_ptr<Scene> drawn = probe::makeScene("candy");
        std::unique_ptr<Scene> traced = probe::makeScene("candy");
        QuadRecordingDisplay a, b;
        for (QuadRecordingDisplay* d : {&a, &b})
            d->configure(150, 113, 0.8f, 32, false);
        SceneFrames drawnFrames({.firstBlockPixels = 4, .lensFlares = true});
        SceneFrames tracedFrames({.firstBlockPixels = 4, .lensFlares = true});
        for (SceneFrames* f : {&drawnFrames, &tracedFrames})
            f->tracer().setTracePool(&pool);
        size_t flares = 0;
        // Candy's lights are in view while the camera draws back in the first seconds.
        for (int32_t t : {0, 2000, 12000, 25000})
        {
            SCOPED_TRACE(std::to_string(t) + " ms on " + std::to_string(workers) + " workers");
            for (QuadRecordingDisplay* d : {&a, &b})
            {
                d->gradients.clear();
                d->textured.clear();
                d->clear(Vector3(0.0f, 0.0f, 0.0f));
            }
            drawnFrames.renderer.render(a, *drawn, t);
            tracedFrames.renderer.traceFrame(b, *traced, t);
            EXPECT_TRUE(b.gradients.empty()) << "traceFrame draws nothing";
            size_t recorded = 0;
            for (const QuadList& band : tracedFrames.renderer.bandQuads())
            {
                band.issue(b);
                recorded += band.quads().size();
            }
            tracedFrames.renderer.drawLensFlares(b);
            EXPECT_EQ(recorded, b.gradients.size());
            ASSERT_EQ(a.gradients.size(), b.gradients.size());
            for (size_t q = 0; q < a.gradients.size(); ++q)
                ASSERT_TRUE(sameQuad(a.gradients[q], b.gradients[q])) << "quad " << q;
            ASSERT_EQ(a.textured.size(), b.textured.size());
            flares += a.textured.size();
            for (size_t q = 0; q < a.textured.size(); ++q)
            {
                EXPECT_EQ(a.textured[q].x, b.textured[q].x);
                EXPECT_EQ(a.textured[q].y, b.textured[q].y);
                EXPECT_EQ(a.textured[q].w, b.textured[q].w);
                EXPECT_EQ(a.textured[q].texture, b.textured[q].texture);
            }
            for (int32_t y = 0; y < 113; y += 7)
                for (int32_t x = 0; x < 150; x += 5)
                    ASSERT_TRUE(sameColour(a.pixel(x, y), b.pixel(x, y))) << x << "," << y;
        }
        EXPECT_GT(flares, 0u) << "a flare is in view at some time";
    }
}

} // namespace
