#pragma once

#include <cstdint>

#include "geometry/Light.h"
#include "geometry/Plane.h"
#include "geometry/Primitive.h"
#include "geometry/Transform.h"
#include "geometry/Vector3.h"
#include "raytracer/Backdrop.h"
#include "raytracer/RendererSettings.h"
#include "raytracer/World.h"

class Cylinder;
class Sphere;

// Base class of the demo's scenes: a world of spheres, planes and cylinders lit by point
// lights, seen through a camera, both animated as a function of time (update); in the
// remastered look, a backdrop where rays leave the world and textures that choose their
// filtering. A SceneRenderer draws its frames.
class Scene
{
public:
    Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // --- virtual operations, in slot order ---
    virtual ~Scene();
    // Builds the world, and the camera's flight for the look.
    virtual void init(RendererSettings::Look look);
    // The world and the camera at scene time timeMs (0 and on).
    virtual void update(int32_t timeMs);
    // In the remastered look, before every frame is traced (after update): textures with more
    // texels than the pixels they cover choose how filtered to be seen, from the eye's position
    // and how many of the frame's samples a world unit spans at distance 1 from it. The
    // classic look never asks, so its textures stay unfiltered.
    virtual void filterTextures(const Vector3& eye, float samplesAtUnitDistance)
    {
        (void)eye;
        (void)samplesAtUnitDistance;
    }

    // The world and the camera at timeMs: update(timeMs), or before the scene starts (a
    // negative time) the world running as ever and the camera on its way to the opening pose:
    // drawn back along the line of its opening move (at that move's speed near the start,
    // easing to at most kLeadInMs of it further back) and turned aside about the vertical,
    // panning onto the opening direction at kPanRadiansPerSecond round what the opening view is
    // centred on (the first object the middle of the opening view meets, not a floor), which
    // stays in the middle of the picture; where that view meets nothing or a floor, the camera
    // turns where it stands.
    void animate(int32_t timeMs);
    // The world's textures sampled and its rays' backdrop as the look has them: bilinear and
    // the scene's backdrop in the remastered look, nearest and black in the classic look.
    void dressFor(RendererSettings::Look look);

    World& world() { return m_world; }
    const World& world() const { return m_world; }
    // Where the scene is seen from: update and animate move it; a viewer may take it over.
    Transform& camera() { return m_camera; }
    const Transform& camera() const { return m_camera; }

protected:
    void addSphere(Sphere* sphere) { m_world.addSphere(sphere); }
    void addPlane(Plane* plane) { m_world.addPlane(plane); }
    void addCylinder(Cylinder* cylinder) { m_world.addCylinder(cylinder); }
    void addLight(Light* light) { m_world.addLight(light); }
    // A primitive of another kind (traced by the scalar tracer only).
    void addPrimitive(Primitive* primitive) { m_world.addPrimitive(primitive); }
    // What rays that leave the world meet in the remastered look (the classic look has black).
    void setBackdrop(const Backdrop::Palette& palette) { m_backdrop = Backdrop(palette); }

private:
    // The world at timeMs (negative: before the scene starts) seen from the opening move
    // continued back to that time.
    void leadIn(int32_t timeMs);
    // The part of the opening move the lead-in continues, how much of it at most, and the pan.
    static constexpr int32_t kOpeningMoveMs = 500;
    static constexpr float kLeadInMs = 3000.0f;
    static constexpr float kPanRadiansPerSecond = 0.03f;
    // How far ahead along forward from eye the object the view is centred on lies: the nearest
    // hit of the ray, at most kFarthestSubject away; 0 when it meets nothing or a plane.
    float subjectDistance(const Vector3& eye, const Vector3& forward);
    static constexpr float kFarthestSubject = 20.0f;

    Transform m_camera;
    World m_world;
    Backdrop m_backdrop;             // black until the scene gives it colours
    bool m_bilinearTextures = false; // the textures were last set to bilinear sampling
};
