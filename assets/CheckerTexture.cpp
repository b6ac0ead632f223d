/*
 * Picks one of two colours from the parities of the rounded coordinates.
 */
#include "assets/CheckerTexture.h"

#include "assets/ImageTexture.h"

void CheckerTexture::sample(float u, float v, Vector3& out) const
{
    const uint32_t ru = ImageTexture::wrapTexel(u, 2);
    const uint32_t rv = ImageTexture::wrapTexel(v, 2);
    // At (1.2, 2.6) both parities are 1, so the sum 2 gives the even colour.
    out = ((rv + ru) % 2 == 1) ? m_oddColour : m_evenColour;
}

Texture::Sampling CheckerTexture::sampling() const
{
    Sampling s;
    s.kind = Sampling::Kind::Checker;
    s.odd = m_oddColour;
    s.even = m_evenColour;
    return s;
}
