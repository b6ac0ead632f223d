/*
 * Draws one moment of the demo from the time t alone: nothing is remembered from one call to the
 * next, so the clock may jump to another time. The order of drawing does the layering: a glimpse
 * goes down first, then the text or scene, then the fade that darkens what is already there.
 * Blocks, scenes and credits are handed times relative to their own start, worked out from the
 * schedule's constants. Windows are tested with open bounds, so two neighbouring items do not both
 * appear at the time they share.
 */
#include "demo/Timeline.h"

#include <cstring>

#include "demo/CreditsScroller.h"
#include "demo/ScenePlayer.h"
#include "display/Display.h"

namespace
{

const Vector3 kWhite(1.0f, 1.0f, 1.0f);
const Vector3 kRed(1.0f, 0.0f, 0.0f);

using S = TimelineSchedule;
constexpr double kFadeRate = S::kFadeRate;
constexpr double kRevealRate = S::kRevealRate;
constexpr double kFinalFadeRate = S::kFinalFadeRate;

// Open interval: a bound equal to the value does not count.
bool inside(int32_t value, int32_t low, int32_t high)
{
    return value > low && value < high;
}

} // namespace

// The display, fonts, player and scroller are held by reference, so they must outlive the
// timeline.
Timeline::Timeline(Display& display, const DemoFonts& fonts, ScenePlayer& scenes, CreditsScroller& credits,
                   RendererSettings::Look look)
    : m_display(display), m_fonts(fonts), m_scenes(scenes), m_credits(credits), m_text(look),
      m_glimpses(look == RendererSettings::Look::Remastered)
{
}

// k must lie in 0 .. 5, as nothing checks it here. The quotation marks are part of the titles, so
// the two-line title opens its quotation in the first line and closes it in the second; for the
// others lines[1] is null.
int32_t Timeline::blockTitle(int32_t k, const char* lines[2])
{
    static const char* const kTitles[kSceneCount] = {
        "\"SheepWorld\"", "\"Candy\"", "\"Music\"", "\"Tick-tock\"", "\"Blue and yellow", "\"Balance\"",
    };
    lines[0] = kTitles[k];
    lines[1] = nullptr;
    if (k == 4)
    {
        lines[1] = "purple pills\"";
        return 2;
    }
    return 1;
}

// The opacity is that of the black: 1 hides the picture and 0 leaves it as it is. A fade in
// therefore passes a falling number, a fade out a rising one.
void Timeline::fade(double opacity)
{
    m_display.fadeScreen(static_cast<float>(opacity));
}

void Timeline::drawItems(int32_t t)
{
    const int32_t halfHeight = m_display.height() / 2;
    if (m_glimpses)
    {
        // This has to come before everything else, since the texts stand on the glimpse and the
        // fades must darken it too.
        drawGlimpse(t);
    }

    // Intro.
    if (t < S::kDemoTitleStart)
    {
        // There is no lower bound here or for the first fade, so t = 0 is drawn as well: the name
        // under full black. At t = 500 the black is down to 0.75.
        drawGroupName();
    }
    if (t < S::kFadeLength)
    {
        fade(1.0 - t * kFadeRate);
    }
    if (inside(t, S::kPresentsStart, S::kDemoTitleStart))
    {
        const double baseline = halfHeight + 1.5 * m_fonts.size[DemoFonts::Presents];
        m_text.drawCentred(m_display, static_cast<float>(baseline), m_fonts.presentsFont(), kPresents, kWhite);
    }
    if (inside(t, S::kPresentsStart, S::kPresentsStart + S::kRevealLength))
    {
        const double opacity = 1.0 - (t - S::kPresentsStart) * kRevealRate;
        // The black covers the lower half only, so the group name, whose baseline is the middle
        // line, keeps its brightness while "presents" comes up. It must follow the text it hides.
        // At t = 2750 the opacity is 1 - 750 / 1500 = 0.5.
        m_display.darkenRect(0, halfHeight, m_display.width(), halfHeight - 1, static_cast<float>(opacity));
    }
    if (inside(t, S::kDemoTitleStart - S::kFadeLength, S::kDemoTitleStart))
    {
        // Rises from 0 at 5500 towards 1 at 7500; at t = 6500 it is 1000 / 2000 = 0.5.
        fade((t - (S::kDemoTitleStart - S::kFadeLength)) * kFadeRate);
    }
    if (inside(t, S::kDemoTitleStart, S::kFirstBlockStart))
    {
        m_text.drawCentred(m_display, static_cast<float>(halfHeight), m_fonts.titleFont(), kDemoTitle, kWhite);
    }
    if (inside(t, S::kDemoTitleStart, S::kDemoTitleStart + S::kFadeLength))
    {
        fade(1.0 - (t - S::kDemoTitleStart) * kFadeRate);
    }
    if (inside(t, S::kFirstBlockStart - S::kFadeLength, S::kFirstBlockStart))
    {
        fade((t - (S::kFirstBlockStart - S::kFadeLength)) * kFadeRate);
    }

    // Scene blocks.
    for (int32_t k = 0; k < kSceneCount; ++k)
    {
        // Every block is asked, and those whose windows do not hold s draw nothing. At t = 60000
        // block 1, which starts at 51000, gets s = 9000 and draws its scene at 3000, while block 0
        // gets 46000 and is past its end.
        drawBlock(k, t - S::blockStart(k));
    }

    // End.
    if (inside(t, S::kCreditsStart, S::kCreditsEnd))
    {
        // Comes after the blocks because the last scene is still running and the credits lie on
        // top of it.
        m_credits.draw(m_display, t - S::kCreditsStart);
    }
    const int32_t e = t - S::kFinalFadeStart;
    if (e > 0)
    {
        // Drawn last so that it darkens the last scene with everything on it; at t = 309000 it
        // stands at 0.5.
        fade(e * kFinalFadeRate);
    }
}

void Timeline::drawGlimpse(int32_t t)
{
    // The first scene runs behind the intro and behind its own card, the others behind their
    // cards, each up to its start; the bounds stay black, as the fades leave them.
    for (int32_t k = 0; k < kSceneCount; ++k)
    {
        const bool behindIntro = k == 0 && inside(t, 0, S::kFirstBlockStart);
        if (behindIntro || inside(t, S::blockStart(k), S::sceneStart(k)))
        {
            // The time is negative, counting up to 0 where the scene starts: block 1 at t = 52000
            // gives -5000. It is the same scale drawBlock uses for drawScene, so both speak of one
            // scene time.
            m_scenes.drawGlimpse(k, t - S::sceneStart(k));
        }
    }
}

void Timeline::drawGroupName()
{
    // Centred as a whole, drawn in three pieces so that the third letter stands out in red.
    char firstTwo[3];
    char third[2];
    // memcpy brings no terminator, hence the one set by hand. The name must have at least three
    // characters for this split.
    std::memcpy(firstTwo, kGroupName, 2);
    firstTwo[2] = '\0';
    third[0] = kGroupName[2];
    third[1] = '\0';
    const char* rest = kGroupName + 3;

    const int32_t font = m_fonts.groupFont();
    const float baseline = static_cast<float>(m_display.height() / 2);
    const int32_t fullWidth = m_display.textWidth(font, kGroupName);
    const int32_t firstWidth = m_display.textWidth(font, firstTwo);
    const int32_t thirdWidth = m_display.textWidth(font, third);
    const int32_t x0 = (m_display.width() - fullWidth) / 2;
    // One shadow for the whole name, laid down before any letters. A shadow per piece would fall
    // on the letters already drawn beside it.
    m_text.drawShadow(m_display, static_cast<float>(x0), baseline, font, kGroupName);
    m_display.drawText(static_cast<float>(x0), baseline, font, firstTwo, kWhite);
    m_display.drawText(static_cast<float>(x0 + firstWidth), baseline, font, third, kRed);
    m_display.drawText(static_cast<float>(x0 + firstWidth + thirdWidth), baseline, font, rest, kWhite);
}

// s is the time since the block's start; it is negative before the block and runs past its length
// afterwards.
void Timeline::drawBlock(int32_t k, int32_t s)
{
    const bool last = k == kSceneCount - 1;
    if (inside(s, 0, S::kTitleLength))
    {
        const char* lines[2];
        const int32_t font = m_fonts.sceneTitleFont();
        const int32_t halfHeight = m_display.height() / 2;
        if (blockTitle(k, lines) == 2)
        {
            // Moving the lines half a font size up and down puts them about one size apart round
            // the middle: a size of 40 gives 20 above and 20 below.
            const int32_t half = m_fonts.size[DemoFonts::SceneTitle] / 2;
            m_text.drawCentred(m_display, static_cast<float>(halfHeight - half), font, lines[0], kWhite);
            m_text.drawCentred(m_display, static_cast<float>(halfHeight + half), font, lines[1], kWhite);
        }
        else
        {
            m_text.drawCentred(m_display, static_cast<float>(halfHeight), font, lines[0], kWhite);
        }
    }
    if (inside(s, 0, S::kFadeLength))
    {
        fade(1.0 - s * kFadeRate);
    }
    if (inside(s, S::kTitleLength - S::kFadeLength, S::kTitleLength))
    {
        fade((s - (S::kTitleLength - S::kFadeLength)) * kFadeRate);
    }
    // The last block has no end here, so the credits and the final fade have a picture beneath
    // them. For the same reason it skips the fade out below and leaves that to the final fade.
    if (s > S::kTitleLength && (last || s < S::kBlockLength))
    {
        m_scenes.drawScene(k, s - S::kTitleLength);
    }
    if (inside(s, S::kTitleLength, S::kTitleLength + S::kFadeLength))
    {
        fade(1.0 - (s - S::kTitleLength) * kFadeRate);
    }
    if (!last && inside(s, S::kBlockLength - S::kFadeLength, S::kBlockLength))
    {
        fade((s - (S::kBlockLength - S::kFadeLength)) * kFadeRate);
    }
}
