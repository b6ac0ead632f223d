#include "demo/DemoAssembly.h"

#include <algorithm>

#include "display/Display.h"
#include "raytracer/FrameRenderer.h"
#include "demo/SceneGlimpse.h"
#include "raytracer/Scene.h"
#include "raytracer/TracePool.h"
#include "scenes/DemoScenes.h"

DemoAssembly::DemoAssembly(Display& display, RendererSettings& settings, SoundSystemCredit soundSystem,
                           SceneFactory factory, ScenePlayer* player)
    : m_display(display), m_settings(settings), m_soundSystem(soundSystem),
      m_factory(factory ? std::move(factory) : SceneFactory(&DemoScenes::make)),
      m_player(player != nullptr ? *player : static_cast<ScenePlayer&>(*this)),
      m_pool(std::make_unique<TracePool>(settings.threads)), m_frames(m_settings)
{
    m_frames.renderer().setTracePool(m_pool.get());
    m_display.shareWorkers(m_pool.get()); // idle while the picture is drawn over
}

DemoAssembly::~DemoAssembly()
{
    release();
    // Taken back here because m_pool is destroyed after this body, and the display outlives the
    // assembly.
    m_display.shareWorkers(nullptr);
}

bool DemoAssembly::createFonts()
{
    // Recorded even if a font fails, so drawFrame tries again only at the next layout change, not
    // at each frame.
    m_fontsLayout = m_display.layoutCount();
    return m_fonts.create(m_display);
}

void DemoAssembly::createWorld()
{
    for (int32_t k = 0; k < kSceneCount; ++k)
    {
        m_scenes[k] = m_factory(k);
    }
    for (auto& scene : m_scenes)
    {
        // The factory may leave a place null.
        if (scene)
        {
            scene->init(m_settings.look);
        }
    }

    m_credits = std::make_unique<CreditsScroller>();
    m_credits->buildLines(m_soundSystem);
    m_credits->setFont(m_fonts.creditsFont());
    m_credits->setLineSpacing(m_fonts.size[DemoFonts::Credits]);
    m_credits->setColour(Vector3(1.0f, 1.0f, 1.0f));
    m_credits->setSpeed(kCreditsSpeed);
    m_credits->setText(ShadowedText(m_settings.look));

    m_timeline = std::make_unique<Timeline>(m_display, m_fonts, m_player, *m_credits, m_settings.look);
}

void DemoAssembly::drawFrame(int32_t t)
{
    m_display.clear(Vector3(0.0f, 0.0f, 0.0f));
    // Before createWorld there are no credits to adjust, so the fonts are left alone.
    if (m_display.layoutCount() != m_fontsLayout && m_credits)
    {
        // The sizes follow the picture's height; a font that cannot be made draws nothing.
        createFonts();
        m_credits->setFont(m_fonts.creditsFont());
        m_credits->setLineSpacing(m_fonts.size[DemoFonts::Credits]);
    }
    // The renderer's frame number moving on during drawItems is what shows that a scene was
    // traced.
    const int32_t framesBefore = renderer().frameNumber();
    if (m_timeline)
    {
        m_timeline->drawItems(t);
    }
    m_tracedLastFrame = renderer().frameNumber() != framesBefore;
}

void DemoAssembly::drawScene(int32_t k, int32_t sceneTimeMs)
{
    if (Scene* scene = this->scene(k))
        m_frames.render(m_display, *scene, sceneTimeMs, k);
}

void DemoAssembly::drawGlimpse(int32_t k, int32_t sceneTimeMs)
{
    if (Scene* scene = this->scene(k))
        SceneGlimpse::draw(m_display, m_frames, *scene, k, sceneTimeMs);
}

void DemoAssembly::setCameraOverride(CameraOverride* override)
{
    m_frames.setCameraOverride(override);
}

bool DemoAssembly::flightBox(int32_t k, Vector3& min, Vector3& max) const
{
    Scene* scene = this->scene(k);
    if (scene == nullptr)
        return false;
    // A length of 1000 ms samples the poses at 0, 250, 500, 750 and 1000.
    for (int32_t t = 0; t <= TimelineSchedule::sceneLength(k); t += kFlightStepMs)
    {
        // A scene's update is a function of its time alone; the next frame places it again.
        scene->update(t);
        const Vector3 p = scene->camera().getPosition();
        // The first pose starts the box, so the caller's values in min and max play no part.
        if (t == 0)
            min = max = p;
        min = Vector3(std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z));
        max = Vector3(std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z));
    }
    return true;
}

int32_t DemoAssembly::sceneAt(int32_t t)
{
    // Searched from the last scene back, so the latest block already begun wins.
    for (int32_t k = kSceneCount - 1; k >= 0; --k)
        if (t >= TimelineSchedule::blockStart(k))
            return k;
    return -1;
}

void DemoAssembly::showAnatomy(AnatomyOverlay::Mode mode, bool kept)
{
    m_frames.showAnatomy(mode);
    // An overlay needs the anatomy, so showing one keeps it even when kept is false.
    renderer().keepAnatomy(kept || mode != AnatomyOverlay::Mode::Off);
}

void DemoAssembly::setDetail(int32_t detailPixels, int32_t supersample)
{
    if (!RendererSettings::isDetail(detailPixels) || supersample < 1)
        return;
    if (detailPixels == m_settings.finestBlockPixels && supersample == m_settings.supersample)
        return;
    m_settings.finestBlockPixels = detailPixels;
    m_settings.supersample = supersample;
}

void DemoAssembly::release()
{
    // The timeline was built on the credits and goes before them. Resetting empty pointers does
    // nothing, so the destructor may call this again after an explicit release.
    m_timeline.reset();
    m_credits.reset();
    for (int32_t k = kSceneCount - 1; k >= 0; --k)
    {
        m_scenes[k].reset();
    }
}

Scene* DemoAssembly::scene(int32_t index) const
{
    return index >= 0 && index < kSceneCount ? m_scenes[index].get() : nullptr;
}
