#include "demo/ShadowedText.h"

#include <algorithm>
#include <array>

#include "display/Painter.h"

namespace
{

// The shadow: shades of the text drawn at offsets up to four steps away, each with the opacity
// for its squared distance in steps, darkest right under the glyphs. A step is a pixel on a
// picture up to kStepHeight high and grows with the picture (the fonts do), up to kMaxStep.
constexpr int32_t kSteps = 4;
constexpr int32_t kStepHeight = 480;
constexpr int32_t kMaxStep = 8;

float shadeOpacity(int32_t distanceSq)
{
    if (distanceSq == 0)
        return 0.7f;
    if (distanceSq <= 2)
        return 0.5f;
    if (distanceSq <= 5)
        return 0.35f;
    if (distanceSq <= 10)
        return 0.2f;
    return distanceSq <= kSteps * kSteps ? 0.1f : 0.0f;
}

} // namespace

void ShadowedText::drawShadow(Painter& display, float x, float y, int32_t font, const char* text) const
{
    if (!m_shadowed)
        return;
    const int32_t step = std::clamp((display.height() + kStepHeight - 1) / kStepHeight, 1, kMaxStep);
    std::array<Painter::TextShade, (2 * kSteps + 1) * (2 * kSteps + 1)> shades;
    int32_t count = 0;
    for (int32_t dy = -kSteps; dy <= kSteps; ++dy)
        for (int32_t dx = -kSteps; dx <= kSteps; ++dx)
        {
            const float opacity = shadeOpacity(dx * dx + dy * dy);
            if (opacity > 0.0f)
                shades[count++] = {static_cast<float>(dx * step), static_cast<float>(dy * step), opacity};
        }
    display.drawTextShades(x, y, font, text, shades.data(), count);
}

void ShadowedText::draw(Painter& display, float x, float y, int32_t font, const char* text, Vector3 colour) const
{
    drawShadow(display, x, y, font, text);
    display.drawText(x, y, font, text, colour);
}

void ShadowedText::drawCentred(Painter& display, float y, int32_t font, const char* text, Vector3 colour) const
{
    if (m_shadowed)
        drawShadow(display, static_cast<float>((display.width() - display.textWidth(font, text)) / 2), y, font, text);
    display.drawCentredText(y, font, text, colour);
}
