#include "raytracer/Scene.h"

#include <cassert>
#include <cmath>

#include "display/Display.h"
#include "display/View.h"
#include "core/FrameStages.h"
#include "geometry/CameraOverride.h"
#include "raytracer/RayTracer.h"

Scene::Scene() = default;

Scene::~Scene() = default;

void Scene::init() {}

void Scene::update(int32_t) {}

void Scene::trace(Vector3& colour, const Ray& ray, bool primary)
{
    RayTracer::trace(m_world, colour, ray, primary);
}

bool Scene::findNearest(const Ray& ray, Primitive*& hit, float& distance, bool primary)
{
    return RayTracer::findNearest(m_world, ray, hit, distance, primary);
}

bool Scene::isShadowed(Primitive* shaded, const Vector3& point, Light* light, const Vector3& toLight, float distanceSq)
{
    return RayTracer::isShadowed(m_world, shaded, point, light, toLight, distanceSq);
}

void Scene::render(Display& display, int32_t timeMs)
{
    {
        FrameStages::Timer timer(display.stageTimes(), FrameStages::Trace);
        prepareFrame(display, timeMs);
    }
    traceIntoPicture(display);
    if (m_anatomyMode != AnatomyOverlay::Mode::Off && m_renderer->keepsAnatomy())
        AnatomyOverlay::draw(display, m_renderer->anatomy(), m_anatomyMode);
    if (m_settings.remastered())
    {
        FrameStages::Timer timer(display.stageTimes(), FrameStages::Present);
        display.gradePicture();
    }
    display.presentPicture();
    if (m_settings.lensFlares)
        drawLensFlares(display);
}

void Scene::traceIntoPicture(Display& display)
{
    bool recorded = false;
    {
        FrameStages::Timer timer(display.stageTimes(), FrameStages::Trace);
        const FrameRenderer::Frame frame{m_world, m_cameraMatrix, m_eye, m_settings, display};
        // Several samples per pixel are averaged into a picture the display composes.
        FrameCompositor* picture = display.compositorToCover();
        if (m_settings.supersample > 1 && picture != nullptr && m_renderer->traceSupersampled(frame, *picture))
            return;
        // A display that holds its picture on the processor takes the quads band by band, from
        // the workers or from this thread; any other display draws the recorded bands in order.
        QuadCanvas* canvas = display.quadCanvas();
        FrameCompositor* image = canvas != nullptr ? display.compositorToCover() : nullptr;
        if (image != nullptr && canvas == image)
            m_renderer->traceInto(frame, *image);
        else if (canvas != nullptr)
            m_renderer->traceInto(frame, *canvas);
        else
            recorded = m_renderer->traceRecorded(frame);
    }
    if (recorded)
    {
        FrameStages::Timer timer(display.stageTimes(), FrameStages::Present);
        for (const QuadList& band : bandQuads())
            band.issue(display);
    }
}

void Scene::traceFrame(Display& display, int32_t timeMs)
{
    prepareFrame(display, timeMs);
    m_renderer->traceRecorded(FrameRenderer::Frame{m_world, m_cameraMatrix, m_eye, m_settings, display});
}

void Scene::drawLensFlares(Display& display)
{
    if (m_settings.remastered())
        m_flares.drawEased(display, m_world, m_cameraMatrix, m_eye, m_timeMs);
    else
        m_flares.draw(display, m_world, m_cameraMatrix, m_eye);
}

void Scene::leadIn(int32_t timeMs)
{
    assert(timeMs < 0);
    update(kOpeningMoveMs);
    const Vector3 ahead = m_camera.getPosition();
    update(0);
    const Vector3 start = m_camera.getPosition();
    const Quaternion facing = m_camera.getOrientation();
    update(timeMs);
    const float before = static_cast<float>(-timeMs);
    const float back = kLeadInMs * (1.0f - std::exp(-before / kLeadInMs)) / static_cast<float>(kOpeningMoveMs);
    m_camera.setPosition(start.plus(start.minus(ahead).scaled(back)));
    // The opening orientation turned about the camera's vertical (its y axis).
    const float half = 0.0005f * kPanRadiansPerSecond * before;
    const float c = std::cos(half);
    const float s = std::sin(half);
    m_camera.setOrientation(Quaternion(facing.w * c - facing.y * s, facing.x * c - facing.z * s,
                                       facing.y * c + facing.w * s, facing.z * c + facing.x * s));
}

void Scene::prepareFrame(Display& display, int32_t timeMs)
{
    m_renderer->wakeWorkers();
    if (!m_flares.hasTextures())
        m_flares.createTextures(display);
    if (timeMs < 0)
        leadIn(timeMs);
    else
        update(timeMs);
    if (m_cameraOverride != nullptr)
    {
        m_cameraOverride->place(m_camera, m_index);
        m_renderer->setViewZoom(m_cameraOverride->viewZoom());
        m_flares.setViewZoom(m_cameraOverride->viewZoom());
    }
    m_timeMs = timeMs;
    if (m_settings.remastered() || m_bilinearTextures)
    {
        m_world.setBilinearTextures(m_settings.remastered());
        m_bilinearTextures = m_settings.remastered();
    }
    m_world.setBackdrop(m_settings.remastered() && !m_backdrop.isBlack() ? &m_backdrop : nullptr);
    if (m_settings.remastered())
    {
        // The view plane at distance 1 spans the picture's width across twice its half-width.
        const double across = 2.0 * View::forSize(display.width(), display.height()).halfWidth();
        const int32_t samples = display.width() * (m_settings.supersample > 1 ? m_settings.supersample : 1);
        filterTextures(m_camera.getPosition(), static_cast<float>(samples / across));
    }
    m_camera.getOrientation().toMatrix(m_cameraMatrix);
    m_eye = m_camera.getPosition();
    m_world.setRayOrigin(m_eye);
}
