#pragma once

#include <cstdint>
#include <vector>

#include "geometry/Light.h"
#include "geometry/Matrix3.h"
#include "geometry/Plane.h"
#include "geometry/Primitive.h"
#include "geometry/Ray.h"
#include "geometry/Transform.h"
#include "geometry/Vector3.h"
#include "raytracer/Backdrop.h"
#include "raytracer/AnatomyOverlay.h"
#include "raytracer/FrameRenderer.h"
#include "raytracer/LensFlares.h"
#include "raytracer/RendererSettings.h"
#include "raytracer/World.h"

class CameraOverride;
class Cylinder;
class Display;
class Sphere;

// Base class of the demo's scenes: a world of spheres, planes and cylinders lit by point
// lights, seen through a camera, drawn a frame at a time. The scene animates its world and
// camera (update); the work of a frame is done by its World, the RayTracer, its FrameRenderer
// and its LensFlares.
class Scene
{
public:
    Transform m_camera;

    Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // --- virtual operations, in slot order ---
    virtual ~Scene();
    virtual void init();
    // Draws one frame of the scene at the given time (ms), in steps: the world and camera at
    // that time, the trace into the display's picture, the remastered grade (in that look), the
    // picture presented, then the lens flares (when on). Before the scene starts (a negative
    // time) the world runs as ever and the camera is on its way to the opening pose: drawn back
    // along the line of its opening move (at that move's speed near the start, easing to at
    // most kLeadInMs of it further back) and turned aside about the vertical, panning onto the
    // opening direction at kPanRadiansPerSecond.
    virtual void render(Display& display, int32_t timeMs);
    virtual void update(int32_t timeMs);

    // --- a frame in two halves, for presenters that draw the quads themselves ---
    // Traces the frame at the given time into the renderer's sample grid and records every
    // gradient quad in bandQuads(), drawing nothing (the first frame still creates the flare
    // textures on the display). Issuing the bands' lists in order, then drawLensFlares(display)
    // if the settings ask for flares, draws what render draws.
    void traceFrame(Display& display, int32_t timeMs);
    // The lens flares for the camera of the last frame traced.
    void drawLensFlares(Display& display);
    const std::vector<QuadList>& bandQuads() const { return m_renderer->bandQuads(); }

    // --- settings and parts ---
    void setSettings(RendererSettings settings) { m_settings = settings; }
    const RendererSettings& settings() const { return m_settings; }
    World& world() { return m_world; }
    const World& world() const { return m_world; }
    // The renderer that draws this scene's frames: its own, unless it was lent one to share
    // with other scenes (which then keeps it alive as long as the scene draws).
    FrameRenderer& renderer() { return *m_renderer; }
    const FrameRenderer& renderer() const { return *m_renderer; }
    void shareRenderer(FrameRenderer& renderer) { m_renderer = &renderer; }
    // Something that may take the camera over after update has placed it (null: none, the
    // default), told this scene's index in play order.
    // How its frames show how they were made (AnatomyOverlay, drawn right after tracing when
    // the renderer keeps the anatomy); Off by default.
    void showAnatomy(AnatomyOverlay::Mode mode) { m_anatomyMode = mode; }
    void setCameraOverride(CameraOverride* override, int index)
    {
        m_cameraOverride = override;
        m_index = index;
    }
    const LensFlares& lensFlares() const { return m_flares; }
    // Camera to world, as of the last frame traced.
    const Matrix3& cameraMatrix() const { return m_cameraMatrix; }

    // --- ray tracer, on this scene's world ---
    // Colour seen along the ray; primary only for camera rays from this frame's camera position.
    void trace(Vector3& colour, const Ray& ray, bool primary);
    bool findNearest(const Ray& ray, Primitive*& hit, float& distance, bool primary);
    bool isShadowed(Primitive* shaded, const Vector3& point, Light* light, const Vector3& toLight, float distanceSq);

protected:
    void addSphere(Sphere* sphere) { m_world.addSphere(sphere); }
    void addPlane(Plane* plane) { m_world.addPlane(plane); }
    void addCylinder(Cylinder* cylinder) { m_world.addCylinder(cylinder); }
    void addLight(Light* light) { m_world.addLight(light); }
    // A primitive of another kind (traced by the scalar tracer only).
    void addPrimitive(Primitive* primitive) { m_world.addPrimitive(primitive); }
    // What rays that leave the world meet in the remastered look (the classic look has black).
    void setBackdrop(const Backdrop::Palette& palette) { m_backdrop = Backdrop(palette); }
    // In the remastered look, before every frame is traced (after update): textures with more
    // texels than the pixels they cover choose how filtered to be seen, from the eye's position
    // and how many of the frame's samples a world unit spans at distance 1 from it. The
    // classic look never asks, so its textures stay unfiltered.
    virtual void filterTextures(const Vector3& eye, float samplesAtUnitDistance)
    {
        (void)eye;
        (void)samplesAtUnitDistance;
    }

private:
    // The steps of a frame before the trace: the flares' textures (the first frame), the world
    // and camera at timeMs, the textures' sampling for the look, the world prepared for rays
    // from the camera.
    void prepareFrame(Display& display, int32_t timeMs);
    // The frame traced into the display's picture: supersampled into the picture it composes,
    // filled into its canvas band by band, or recorded and drawn band by band.
    void traceIntoPicture(Display& display);
    // The world at timeMs (negative: before the scene starts) seen from the opening move
    // continued back to that time.
    void leadIn(int32_t timeMs);
    // The part of the opening move the lead-in continues, how much of it at most, and the pan.
    static constexpr int32_t kOpeningMoveMs = 500;
    static constexpr float kLeadInMs = 3000.0f;
    static constexpr float kPanRadiansPerSecond = 0.03f;

    World m_world;
    RendererSettings m_settings;
    FrameRenderer m_ownRenderer;
    FrameRenderer* m_renderer = &m_ownRenderer;
    LensFlares m_flares;
    Backdrop m_backdrop;             // black until the scene gives it colours
    Matrix3 m_cameraMatrix;          // camera to world, rebuilt every frame
    Vector3 m_eye{0.0f, 0.0f, 0.0f}; // camera position of the last frame
    int32_t m_timeMs = 0;            // scene time of the last frame
    bool m_bilinearTextures = false; // the textures were last set to bilinear sampling
    CameraOverride* m_cameraOverride = nullptr;
    AnatomyOverlay::Mode m_anatomyMode = AnatomyOverlay::Mode::Off;
    int m_index = -1;
};
