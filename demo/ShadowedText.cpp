#include "demo/ShadowedText.h"

#include "display/Display.h"

namespace
{

// The shadow: shades of the text drawn at every offset up to kReach pixels away, each with the
// opacity for its squared distance, darkest right under the glyphs.
constexpr int32_t kReach = 4;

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
    return distanceSq <= kReach * kReach ? 0.1f : 0.0f;
}

} // namespace

void ShadowedText::drawShadow(Display& display, float x, float y, int32_t font, const char* text) const
{
    if (!m_shadowed)
        return;
    for (int32_t dy = -kReach; dy <= kReach; ++dy)
        for (int32_t dx = -kReach; dx <= kReach; ++dx)
        {
            const float opacity = shadeOpacity(dx * dx + dy * dy);
            if (opacity > 0.0f)
                display.drawTextShade(x + static_cast<float>(dx), y + static_cast<float>(dy), font, text, opacity);
        }
}

void ShadowedText::draw(Display& display, float x, float y, int32_t font, const char* text, Vector3 colour) const
{
    drawShadow(display, x, y, font, text);
    display.drawText(x, y, font, text, colour);
}

void ShadowedText::drawCentred(Display& display, float y, int32_t font, const char* text, Vector3 colour) const
{
    if (m_shadowed)
        drawShadow(display, static_cast<float>((display.width() - display.textWidth(font, text)) / 2), y, font, text);
    display.drawCentredText(y, font, text, colour);
}
