#pragma once

#include <cstdint>
#include <vector>

#include "geometry/Matrix3.h"
#include "geometry/Vector3.h"
#include "raytracer/AnatomyOverlay.h"
#include "raytracer/FrameRenderer.h"
#include "raytracer/LensFlares.h"
#include "raytracer/RendererSettings.h"

class CameraOverride;
class Display;
class Scene;

// The one owner of a scene's frame: it draws a frame of a scene at a time onto a display, in
// named steps: prepare (the scene's world and camera at that time, the camera override, the
// world dressed and its textures filtered for the look, the rays' origin), trace into the
// picture (its FrameRenderer, on its pool), the anatomy drawn in, the remastered grade, the
// picture presented, then the lens flares. It reads the run's settings every frame from the
// value it was given (whoever holds them keeps them alive and may change them between frames);
// a frame may be drawn with other settings (the glimpse behind a title card). One renderer
// draws any number of scenes, one frame after another (the demo's six share one: one sample
// grid, one set of worker lists, one pair of flare textures).
class SceneRenderer
{
public:
    // The index a scene outside any play order is drawn with (told to the camera override).
    static constexpr int32_t kNoIndex = -1;

    explicit SceneRenderer(const RendererSettings& settings);
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // The settings every frame is drawn with.
    const RendererSettings& settings() const { return m_settings; }
    // The renderer that traces the frames (its pool, its grid, its anatomy).
    FrameRenderer& renderer() { return m_renderer; }
    const FrameRenderer& renderer() const { return m_renderer; }
    // How the frames show how they were made (AnatomyOverlay, drawn right after tracing when
    // the renderer keeps the anatomy); Off by default.
    void showAnatomy(AnatomyOverlay::Mode mode) { m_anatomyMode = mode; }
    AnatomyOverlay::Mode anatomyMode() const { return m_anatomyMode; }
    // Something that may take the camera over after the scene's update has placed it (null:
    // none, the default), told the index of the scene a frame is drawn of.
    void setCameraOverride(CameraOverride* override) { m_cameraOverride = override; }

    // Draws one frame of the scene at scene time timeMs (negative: before it starts, see
    // Scene::animate), with settings() or with the settings given: prepare, trace into the
    // picture, anatomy, grade (remastered), present, flares (when the settings ask for them).
    // sceneIndex: the scene's place in play order, for the camera override.
    void render(Display& display, Scene& scene, int32_t timeMs, int32_t sceneIndex = kNoIndex);
    void render(Display& display, Scene& scene, int32_t timeMs, int32_t sceneIndex, const RendererSettings& settings);

    // --- a frame in two halves, for presenters that draw the quads themselves ---
    // Traces the frame at timeMs into the renderer's sample grid and records every gradient
    // quad in bandQuads(), drawing nothing (the first frame still creates the flare textures on
    // the display). Issuing the bands' lists in order, then drawLensFlares(display) if the
    // settings ask for flares, draws what render draws.
    void traceFrame(Display& display, Scene& scene, int32_t timeMs, int32_t sceneIndex = kNoIndex);
    // The lens flares for the scene and camera of the last frame traced.
    void drawLensFlares(Display& display);
    const std::vector<QuadList>& bandQuads() const { return m_renderer.bandQuads(); }

    const LensFlares& lensFlares() const { return m_flares; }
    // Camera to world, as of the last frame traced.
    const Matrix3& cameraMatrix() const { return m_cameraMatrix; }

private:
    // The steps of a frame before the trace: the flares' textures (the first frame), the world
    // and camera at timeMs, the camera override, the world dressed and its textures filtered
    // for the look, the camera matrix and the rays' origin.
    void prepare(Display& display, Scene& scene, int32_t timeMs, int32_t sceneIndex, const RendererSettings& settings);
    // The frame traced into the display's picture: supersampled into the picture it composes,
    // filled into its canvas band by band, or recorded and drawn band by band.
    void traceIntoPicture(Display& display, const RendererSettings& settings);
    // The flares of the last frame traced, as the look draws them.
    void drawFlares(Display& display, const RendererSettings& settings);

    const RendererSettings& m_settings;
    FrameRenderer m_renderer;
    LensFlares m_flares;
    AnatomyOverlay::Mode m_anatomyMode = AnatomyOverlay::Mode::Off;
    CameraOverride* m_cameraOverride = nullptr;
    // The frame last traced: its scene, camera to world, camera position and scene time.
    const Scene* m_scene = nullptr;
    const Scene* m_flaredScene = nullptr; // the scene the flares last followed
    Matrix3 m_cameraMatrix;
    Vector3 m_eye{0.0f, 0.0f, 0.0f};
    int32_t m_timeMs = 0;
};
