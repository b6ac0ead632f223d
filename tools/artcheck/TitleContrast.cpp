/*
 * Judges title text by drawing the timeline twice at the same moment, once in full and once with
 * no scene behind the text. The second picture tells which pixels are text and which the text
 * leaves alone, and the first gives the brightness of those around it. Text pixels are judged one
 * by one in overSurroundings, and measure adds the results up over the intro and over each card.
 * The fonts are made before the worlds are created and the frames drawn.
 */
#include "tools/artcheck/TitleContrast.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "demo/DemoAssembly.h"
#include "demo/Timeline.h"
#include "demo/TimelineSchedule.h"
#include "display/ImageDisplay.h"
#include "display/View.h"
#include "platform/sdl/SdlAudioOutput.h"
#include "raytracer/Scene.h"
#include "tools/artcheck/FrameStats.h"

namespace
{

struct Part
{
    const char* name;
    int32_t from;
    int32_t to;
};

} // namespace

FrameStats::TextContrast TitleContrast::overSurroundings(const uint8_t* frame, const uint8_t* textAlone, int width,
                                                         int height, const uint8_t* textColour)
{
    // Sums over every rectangle from the top-left corner of the untouched pixels' luminance and
    // count, so that each text pixel's surroundings take four look-ups.
    const size_t stride = static_cast<size_t>(width) + 1;
    // The extra row and column stay zero, so the first pixels need no case of their own.
    std::vector<double> sum(stride * (static_cast<size_t>(height) + 1), 0.0);
    std::vector<int> count(sum.size(), 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const int i = y * width + x;
            const bool untouched = textAlone[3 * i] == 0 && textAlone[3 * i + 1] == 0 && textAlone[3 * i + 2] == 0;
            const size_t at = (y + 1) * stride + x + 1;
            // The sum to the left and the sum above both hold the rectangle up and to the left, so
            // it is taken off once.
            sum[at] = sum[at - 1] + sum[at - stride] - sum[at - stride - 1] +
                      (untouched ? FrameStats::relativeLuminance(frame + 3 * i) : 0.0);
            count[at] = count[at - 1] + count[at - stride] - count[at - stride - 1] + (untouched ? 1 : 0);
        }
    FrameStats::TextContrast result;
    const double text = FrameStats::relativeLuminance(textColour);
    // The reach grows with the frame but does not fall under 12: 480 rows give 12, 960 give 24 and
    // 240 still give 12.
    const int reach = std::max(kSurroundReach, kSurroundReach * height / 480);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            // Faint edge pixels, not black yet under half the text's luminance, count neither as
            // text nor as surroundings.
            if (FrameStats::relativeLuminance(textAlone + 3 * (y * width + x)) < 0.5 * text)
                continue;
            ++result.textPixels;
            // The far bounds are exclusive and cut to the frame: x = 5 with a reach of 12 covers
            // columns 0 to 17 in a wide enough frame. The rows are multiplied by the stride here,
            // ready to be added to a column.
            const size_t x0 = static_cast<size_t>(std::max(0, x - reach));
            const size_t x1 = static_cast<size_t>(std::min(width, x + reach + 1));
            const size_t y0 = static_cast<size_t>(std::max(0, y - reach)) * stride;
            const size_t y1 = static_cast<size_t>(std::min(height, y + reach + 1)) * stride;
            const int n = count[y1 + x1] - count[y1 + x0] - count[y0 + x1] + count[y0 + x0];
            const double s = sum[y1 + x1] - sum[y1 + x0] - sum[y0 + x1] + sum[y0 + x0];
            // The test on n comes first and keeps s / n from dividing by zero.
            if (n > 0 && FrameStats::contrastRatio(text, s / n) >= 3.0)
                ++result.readablePixels;
        }
    return result;
}

int TitleContrast::measure(int32_t width, int32_t height, RendererSettings::Look look, int32_t every, bool verbose)
{
    ImageDisplay frame, alone;
    for (ImageDisplay* d : {&frame, &alone})
    {
        d->configure(width, height, View::kClassicScale, 32, false);
        d->createWindow();
    }
    RendererSettings frameSettings{.look = look};
    RendererSettings textSettings;
    DemoAssembly demo(frame, frameSettings, SdlAudioOutput::kCredit);
    // The scene maker returns none, so this timeline draws its text over black.
    DemoAssembly text(alone, textSettings, SdlAudioOutput::kCredit, [](int32_t) { return std::unique_ptr<Scene>(); });
    if (!demo.createFonts() || !text.createFonts())
    {
        std::fprintf(stderr, "quorvinal-artcheck: %s\n", frame.error());
        return 1;
    }
    demo.createWorld();
    text.createWorld();

    using S = TimelineSchedule;
    std::vector<Part> parts{{"intro", 0, S::kFirstBlockStart}};
    for (int32_t k = 0; k < S::kSceneCount; ++k)
        parts.push_back({DemoScenes::kNames[k], S::blockStart(k), S::sceneStart(k)});

    const char* const lookName = look == RendererSettings::Look::Remastered ? "remastered" : "classic";
    const uint8_t white[3] = {255, 255, 255};
    std::vector<uint8_t> withText(static_cast<size_t>(width) * height * 3), textAlone(withText.size());
    for (const Part& part : parts)
    {
        double worst = 1.0;
        int32_t worstAt = 0;
        int frames = 0, below = 0;
        int64_t textPixels = 0, readablePixels = 0;
        // The first frame is one step into the part, so a part no longer than every gives no
        // frames and is printed as 100 %.
        for (int32_t t = part.from + every; t < part.to; t += every)
        {
            demo.drawFrame(t);
            text.drawFrame(t);
            frame.readRgb(withText.data());
            alone.readRgb(textAlone.data());
            const FrameStats::TextContrast c =
                overSurroundings(withText.data(), textAlone.data(), width, height, white);
            if (c.textPixels == 0)
                continue;
            const double share = c.readableShare();
            if (verbose)
                std::printf("  %s %s %6d ms: %6d text pixels, %5.1f %% at 3:1 against their surroundings\n", part.name,
                            lookName, t, c.textPixels, 100.0 * share);
            ++frames;
            below += share < kReadableShare ? 1 : 0;
            // Adding pixels up weighs frames by how much text they show: 100 pixels all readable
            // and 300 half readable make 250 of 400, 62.5 %, not the 75 % of a plain mean.
            textPixels += c.textPixels;
            readablePixels += c.readablePixels;
            if (share < worst)
            {
                worst = share;
                worstAt = t;
            }
        }
        std::printf("%-8s title %s: %5.1f %% of text pixels at 3:1 against their surroundings; worst frame %5.1f %% "
                    "(at %d ms); %d of %d frames under %.0f %%\n",
                    part.name, lookName, textPixels ? 100.0 * readablePixels / textPixels : 100.0, 100.0 * worst,
                    worstAt, below, frames, 100.0 * kReadableShare);
        std::fflush(stdout);
    }
    return 0;
}
