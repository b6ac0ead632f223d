#include "raytracer/Scene.h"

#include <cmath>

#include "core/Assert.h"
#include "raytracer/RayTracer.h"

Scene::Scene() = default;

Scene::~Scene() = default;

void Scene::init(RendererSettings::Look) {}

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

void Scene::animate(int32_t timeMs)
{
    if (timeMs < 0)
        leadIn(timeMs);
    else
        update(timeMs);
}

void Scene::dressFor(RendererSettings::Look look)
{
    const bool remastered = look == RendererSettings::Look::Remastered;
    if (remastered || m_bilinearTextures)
    {
        m_world.setBilinearTextures(remastered);
        m_bilinearTextures = remastered;
    }
    m_world.setBackdrop(remastered && !m_backdrop.isBlack() ? &m_backdrop : nullptr);
}

void Scene::leadIn(int32_t timeMs)
{
    QUORVINAL_ASSERT(timeMs < 0);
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
