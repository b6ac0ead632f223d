#include "demo/ShadowedText.h"

#include "display/Display.h"

namespace
{

// The shadow's drop, and the opacity of the shade drawn at each squared distance from it.
constexpr int32_t kDrop = 1;
constexpr int32_t kReach = 3;

float shadeOpacity(int32_t distanceSq)
{
    if (distanceSq == 0)
        return 0.6f;
    if (distanceSq <= 2)
        return 0.35f;
    if (distanceSq <= 5)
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
                display.drawTextShade(x + static_cast<float>(kDrop + dx), y + static_cast<float>(kDrop + dy), font,
                                      text, opacity);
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
