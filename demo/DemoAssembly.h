#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "raytracer/AnatomyOverlay.h"
#include "demo/CreditsScroller.h"
#include "demo/DemoFonts.h"
#include "demo/ScenePlayer.h"
#include "demo/Timeline.h"
#include "demo/TimelineSchedule.h"
#include "raytracer/RendererSettings.h"
#include "raytracer/SceneRenderer.h"
#include "scenes/DemoScenes.h"

class CameraOverride;
class Display;
class FrameRenderer;
struct Vector3;
class Scene;
class TracePool;

// The demo put together once, for every program that shows it (the live demo, the frame and
// contact-sheet renderers, the tests and benchmarks): the six scenes in play order with the
// renderer settings, the fonts, the credits and the timeline, on one display. One
// SceneRenderer draws every scene's frames (one sample grid, one set of worker lists, traced on
// one pool), reading the run's settings (the owner's value) every frame; the timeline plays the scenes
// through the assembly.
//
// Start-up order: createFonts (needs the display's window), then createWorld (builds the
// scenes in play order, initialises them for the look, builds the credits). After that
// drawFrame(t) draws the frame of timeline time t. release (or the destructor) destroys the
// credits, then the scenes in reverse order.
class DemoAssembly : private ScenePlayer
{
public:
    static constexpr int32_t kSceneCount = TimelineSchedule::kSceneCount;
    static_assert(kSceneCount == DemoScenes::kCount, "the timeline has a place for every scene");
    // Credits roll at 0.7 lines per second.
    static constexpr float kCreditsSpeed = 0.7f;

    // Makes scene `index` (0 .. 5, play order; DemoScenes::make by default). A factory may
    // leave a place empty (null): nothing is drawn there.
    using SceneFactory = std::function<std::unique_ptr<Scene>(int32_t index)>;

    // soundSystem: the credits' lines on what plays the music, as the platform names it.
    // player: what draws the scenes' frames in the timeline instead of the assembly's renderer
    // (a stand-in that shows which scene the timeline asked for when); null: the renderer.
    // settings: the run's renderer settings, read every frame and not copied (the caller keeps
    // them for the assembly's life); setDetail writes its changes into them.
    DemoAssembly(Display& display, RendererSettings& settings, SoundSystemCredit soundSystem = {},
                 SceneFactory factory = SceneFactory(), ScenePlayer* player = nullptr);
    ~DemoAssembly();
    DemoAssembly(const DemoAssembly&) = delete;
    DemoAssembly& operator=(const DemoAssembly&) = delete;

    // Creates the five fonts on the display; false when one cannot be made (the display has
    // said why).
    bool createFonts();
    // Builds, configures and initialises the scenes, then the credits and the timeline.
    void createWorld();
    // Clears the display and draws the timeline's frame at t. When the display took a new size
    // (a resized window), the fonts and the credits are made again for it first.
    void drawFrame(int32_t t);
    // Destroys the credits, then the scenes from the last to the first.
    void release();

    Display& display() { return m_display; }
    // The renderer every scene draws with. fitGrid(display()) before the first frame says
    // whether a frame of the display's size fits in memory.
    FrameRenderer& renderer() { return m_frames.renderer(); }
    // What draws every scene's frames.
    SceneRenderer& sceneRenderer() { return m_frames; }
    // The finest block in pixels the scenes are drawn at (1, 2, 4 or 8) and the samples per
    // pixel each way (RendererSettings::supersample), and a change of them for every scene from
    // the next frame on, written into the owner's settings (block sizes other than those, or
    // fewer than 1 sample, are ignored).
    int32_t detail() const { return m_settings.finestBlockPixels; }
    int32_t supersample() const { return m_settings.supersample; }
    void setDetail(int32_t detailPixels, int32_t supersample = 1);
    // How the frames show how they were made (AnatomyOverlay), from the next frame on; with
    // `kept`, the renderer keeps each frame's anatomy (for the status line's figures) even when
    // nothing is shown. Off and not kept (the default) costs nothing.
    void showAnatomy(AnatomyOverlay::Mode mode, bool kept = false);
    AnatomyOverlay::Mode anatomyMode() const { return m_frames.anatomyMode(); }
    // Whether the last frame drawn traced a scene (and so has an anatomy, when kept).
    bool tracedLastFrame() const { return m_tracedLastFrame; }
    // Gives every scene something that may take its camera over after its path placed it
    // (null: none).
    void setCameraOverride(CameraOverride* override);
    // The box around scene k's own camera flight over its whole time (its path's poses every
    // kFlightStepMs); false, leaving min and max alone, when there is no such scene.
    static constexpr int32_t kFlightStepMs = 250;
    bool flightBox(int32_t k, Vector3& min, Vector3& max) const;
    // The scene whose world the timeline shows (or is about to show, under its title card) at
    // t: -1 before the first title card.
    static int32_t sceneAt(int32_t t);
    const DemoFonts& fonts() const { return m_fonts; }
    Scene* scene(int32_t index) const;
    const CreditsScroller* credits() const { return m_credits.get(); }

private:
    // The timeline's scenes: scene k's frame by the renderer, its glimpse (SceneGlimpse).
    void drawScene(int32_t k, int32_t sceneTimeMs) override;
    void drawGlimpse(int32_t k, int32_t sceneTimeMs) override;

    Display& m_display;
    RendererSettings& m_settings; // the owner's: the run's one value
    SoundSystemCredit m_soundSystem;
    SceneFactory m_factory;
    ScenePlayer& m_player; // this assembly, or the stand-in it was given
    DemoFonts m_fonts;
    std::unique_ptr<TracePool> m_pool; // settings.threads workers trace every scene's frames
    SceneRenderer m_frames;            // reads m_settings
    std::unique_ptr<Scene> m_scenes[kSceneCount];
    std::unique_ptr<CreditsScroller> m_credits;
    std::unique_ptr<Timeline> m_timeline;
    int32_t m_fontsLayout = 0; // the display's layout the fonts were made for
    bool m_tracedLastFrame = false;
};
