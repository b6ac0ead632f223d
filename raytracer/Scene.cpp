/*
 * Poses a scene for a point in time and dresses its world for a look. Times from 0 on go straight
 * to update; negative ones go through leadIn, which samples update at two opening times and then
 * replaces the camera pose with one worked back from them. This needs update to set the pose from
 * its argument alone, since one frame calls it out of time order.
 */
#include "raytracer/Scene.h"

#include <cmath>

#include "core/Assert.h"
#include "geometry/Matrix3.h"
#include "geometry/Ray.h"
#include "raytracer/RayTracer.h"

Scene::Scene() = default;

Scene::~Scene() = default;

void Scene::init(RendererSettings::Look) {}

void Scene::update(int32_t) {}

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
    // The positions are copied because the next update moves the camera. The subject is measured
    // while the world stands at time 0, and update(timeMs) comes last so that the world is left at
    // the requested time.
    update(kOpeningMoveMs);
    const Vector3 ahead = m_camera.getPosition();
    update(0);
    const Vector3 start = m_camera.getPosition();
    const Quaternion facing = m_camera.getOrientation();
    Matrix3 opening;
    Quaternion(facing).toMatrix(opening);
    const Vector3 forward(opening.m[2], opening.m[5], opening.m[8]);
    const float subject = subjectDistance(start, forward);
    update(timeMs);
    const float before = static_cast<float>(-timeMs);
    // Counted in opening moves: 3000 ms before the start gives 3000 * 0.632 / 500, about 3.8, and
    // the limit is 6.
    const float back = kLeadInMs * (1.0f - std::exp(-before / kLeadInMs)) / static_cast<float>(kOpeningMoveMs);
    const Vector3 drawnBack = start.plus(start.minus(ahead).scaled(back));
    // What the opening view is centred on, from the drawn-back camera in the opening frame.
    const Vector3 centre = start.plus(forward.scaled(subject));
    const Vector3 d = centre.minus(drawnBack);
    const Vector3 seen(opening.m[0] * d.x + opening.m[3] * d.y + opening.m[6] * d.z,
                       opening.m[1] * d.x + opening.m[4] * d.y + opening.m[7] * d.z,
                       opening.m[2] * d.x + opening.m[5] * d.y + opening.m[8] * d.z);
    // Turned about the camera's vertical (its y axis): onto that centre, and on by the pan.
    const float aim = subject > 0.0f ? std::atan2(seen.x, seen.z) : 0.0f;
    // Quaternions take half the angle, and 0.0005 also turns milliseconds into seconds: 2000 ms
    // add 0.03 here, a pan of 0.06 radians.
    const float half = 0.5f * aim + 0.0005f * kPanRadiansPerSecond * before;
    const float c = std::cos(half);
    const float s = std::sin(half);
    // Multiplying on the right turns about the camera's own y axis, not the world's.
    const Quaternion turned(facing.w * c - facing.y * s, facing.x * c - facing.z * s, facing.y * c + facing.w * s,
                            facing.z * c + facing.x * s);
    m_camera.setOrientation(turned);
    if (subject <= 0.0f)
    {
        m_camera.setPosition(drawnBack);
        return;
    }
    // Round the centre, at the height and distance it had, so that it stays in the middle of
    // the picture however far the camera has turned.
    Matrix3 now;
    Quaternion(turned).toMatrix(now);
    // The centre in the turned camera's space, with x = 0: seen (3, 1, 4) becomes held (0, 1, 5).
    const Vector3 held(0.0f, seen.y, std::sqrt(seen.x * seen.x + seen.z * seen.z));
    m_camera.setPosition(centre.minus(Vector3(now.m[0] * held.x + now.m[1] * held.y + now.m[2] * held.z,
                                              now.m[3] * held.x + now.m[4] * held.y + now.m[5] * held.z,
                                              now.m[6] * held.x + now.m[7] * held.y + now.m[8] * held.z)));
}

float Scene::subjectDistance(const Vector3& eye, const Vector3& forward)
{
    Primitive* hit = nullptr;
    float distance = 0.0f;
    if (!RayTracer::findNearest(m_world, Ray{eye, forward}, hit, distance, false))
        return 0.0f;
    for (int32_t i = 0; i < m_world.planeCount(); ++i)
        if (hit == m_world.plane(i))
            return 0.0f;
    return distance < kFarthestSubject ? distance : kFarthestSubject;
}
