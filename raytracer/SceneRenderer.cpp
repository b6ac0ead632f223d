/*
 * Draws a scene's frame by animating it, tracing it into the display's picture, finishing and
 * presenting that picture, and adding the flares. prepare has to run first: it stores the scene,
 * time, camera matrix and eye that the trace and the flares read afterwards. render goes through
 * all the steps, while traceFrame stops once the quads are recorded and leaves the drawing to its
 * caller.
 */
#include "raytracer/SceneRenderer.h"

#include "core/Assert.h"
#include "core/FrameStages.h"
#include "display/Display.h"
#include "display/View.h"
#include "geometry/CameraOverride.h"
#include "raytracer/Scene.h"

SceneRenderer::SceneRenderer(const RendererSettings& settings) : m_settings(settings) {}

void SceneRenderer::render(Display& display, Scene& scene, int32_t timeMs, int32_t sceneIndex)
{
    render(display, scene, timeMs, sceneIndex, m_settings);
}

void SceneRenderer::render(Display& display, Scene& scene, int32_t timeMs, int32_t sceneIndex,
                           const RendererSettings& settings)
{
    {
        // Preparing counts as trace time. The block ends this timer before traceIntoPicture starts
        // its own for the same stage.
        FrameStages::Timer timer(display.stageTimes(), FrameStages::Trace);
        prepare(display, scene, timeMs, sceneIndex, settings);
    }
    traceIntoPicture(display, settings);
    // Drawn before the grade, so in the remastered look the overlay is graded along with the
    // picture.
    if (m_anatomyMode != AnatomyOverlay::Mode::Off && m_renderer.keepsAnatomy())
        AnatomyOverlay::draw(display, m_renderer.anatomy(), m_anatomyMode);
    if (settings.remastered())
    {
        FrameStages::Timer timer(display.stageTimes(), FrameStages::Present);
        display.gradePicture();
    }
    display.presentPicture();
    if (settings.lensFlares)
        drawFlares(display, settings);
}

void SceneRenderer::traceFrame(Display& display, Scene& scene, int32_t timeMs, int32_t sceneIndex)
{
    prepare(display, scene, timeMs, sceneIndex, m_settings);
    m_renderer.traceRecorded(FrameRenderer::Frame{scene.world(), m_cameraMatrix, m_eye, m_settings, display});
}

void SceneRenderer::drawLensFlares(Display& display)
{
    drawFlares(display, m_settings);
}

void SceneRenderer::prepare(Display& display, Scene& scene, int32_t timeMs, int32_t sceneIndex,
                            const RendererSettings& settings)
{
    // Asked for before the scene is animated, so that the workers can get ready while this thread
    // does the steps below.
    m_renderer.wakeWorkers();
    if (!m_flares.hasTextures())
        m_flares.createTextures(display);
    scene.animate(timeMs);
    if (m_cameraOverride != nullptr)
    {
        // The override acts on the pose animate has just set, and the texture filtering, matrix
        // and eye below are read after it, so they all follow the final camera. The renderer and
        // the flares get the same zoom, or the flares would drift off the lights in the picture.
        m_cameraOverride->place(scene.camera(), sceneIndex);
        m_renderer.setViewZoom(m_cameraOverride->viewZoom());
        m_flares.setViewZoom(m_cameraOverride->viewZoom());
    }
    m_scene = &scene;
    m_timeMs = timeMs;
    scene.dressFor(settings.look);
    if (settings.remastered())
    {
        // The view plane at distance 1 spans the picture's width across twice its half-width.
        const double across = 2.0 * View::forSize(display.width(), display.height()).halfWidth();
        // Samples across the whole picture: a width of 1920 with supersample 2 gives 3840, and a
        // supersample of 0 or 1 counts as one sample per pixel.
        const int32_t samples = display.width() * (settings.supersample > 1 ? settings.supersample : 1);
        scene.filterTextures(scene.camera().getPosition(), static_cast<float>(samples / across));
    }
    scene.camera().getOrientation().toMatrix(m_cameraMatrix);
    m_eye = scene.camera().getPosition();
    scene.world().setRayOrigin(m_eye);
}

void SceneRenderer::traceIntoPicture(Display& display, const RendererSettings& settings)
{
    QUORVINAL_ASSERT(m_scene != nullptr);
    bool recorded = false;
    {
        FrameStages::Timer timer(display.stageTimes(), FrameStages::Trace);
        const FrameRenderer::Frame frame{m_scene->world(), m_cameraMatrix, m_eye, settings, display};
        // Several samples per pixel are averaged into a picture the display composes.
        FrameCompositor* picture = display.compositorToCover();
        // When traceSupersampled returns false the frame is not lost: it falls through to the
        // paths below, which trace it without averaging.
        if (settings.supersample > 1 && picture != nullptr && m_renderer.traceSupersampled(frame, *picture))
            return;
        // A display that holds its picture on the processor takes the quads band by band, from
        // the workers or from this thread; any other display draws the recorded bands in order.
        QuadCanvas* canvas = display.quadCanvas();
        FrameCompositor* image = canvas != nullptr ? display.compositorToCover() : nullptr;
        // When the canvas is the compositor itself, the compositor overload of traceInto is
        // chosen; another canvas takes the general one.
        if (image != nullptr && canvas == image)
            m_renderer.traceInto(frame, *image);
        else if (canvas != nullptr)
            m_renderer.traceInto(frame, *canvas);
        else
            recorded = m_renderer.traceRecorded(frame);
    }
    if (recorded)
    {
        // Issuing recorded quads is drawing, so it is timed as Present, after the trace timer has
        // ended with its block.
        FrameStages::Timer timer(display.stageTimes(), FrameStages::Present);
        for (const QuadList& band : bandQuads())
            band.issue(display);
    }
}

void SceneRenderer::drawFlares(Display& display, const RendererSettings& settings)
{
    QUORVINAL_ASSERT(m_scene != nullptr);
    // Scenes are told apart by address. The first frame also restarts the fading, because
    // m_flaredScene is still null.
    if (m_scene != m_flaredScene)
    {
        // Another world's lights: its flares start where they are, as a scene's first frame.
        m_flares.restartFading();
        m_flaredScene = m_scene;
    }
    if (settings.remastered())
        m_flares.drawEased(display, m_scene->world(), m_cameraMatrix, m_eye, m_timeMs);
    else
        m_flares.draw(display, m_scene->world(), m_cameraMatrix, m_eye);
}
