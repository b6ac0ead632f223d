/*
 * Finishes a picture in place: the spill above a threshold is gathered into a small image, blurred
 * and added back, and the sum goes through the tone curve and the corner shading. A resize to a
 * positive size must succeed before apply has any effect, since an m_width of 0 turns both
 * overloads into no-ops. The 8-bit overload converts through m_work and then takes the same path
 * as the float one. Calls share the working images, so two threads must not grade through one
 * object at once.
 */
#include "display/PictureGrade.h"

#include <algorithm>
#include <new>

#include "display/FrameCompositor.h"

namespace
{

constexpr int32_t kBloomScale = 4; // picture pixels per bloom pixel, each way
constexpr int32_t kBlurRadius = 2; // bloom pixels each side of the box blur, run twice

} // namespace

bool PictureGrade::resize(int32_t width, int32_t height)
{
    // Zeroed first and set again only at the end, so a failed allocation or an empty size leaves
    // grading switched off rather than running on buffers of the wrong size.
    m_width = 0;
    m_height = 0;
    if (width <= 0 || height <= 0)
        return true;
    // Rounded up so that a partial block at the right or bottom edge still has a bloom pixel: a
    // width of 10 gives (10 + 3) / 4 = 3.
    const int32_t bw = (width + kBloomScale - 1) / kBloomScale;
    const int32_t bh = (height + kBloomScale - 1) / kBloomScale;
    try
    {
        m_work.assign(static_cast<size_t>(width) * height * 3, 0.0f);
        m_bloom.assign(static_cast<size_t>(bw) * bh * 3, 0.0f);
        m_bloomPass.assign(m_bloom.size(), 0.0f);
        m_vignetteX.resize(static_cast<size_t>(width));
        m_vignetteY.resize(static_cast<size_t>(height));
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    // Dividing by the squared half-diagonal makes the two tables add up to nearly 1 at a corner
    // pixel, whose centre lies just inside the corner. The shade in grade therefore stays above 1
    // - kVignette = 0.78.
    const double hx = 0.5 * width, hy = 0.5 * height;
    const double diagonalSq = hx * hx + hy * hy;
    for (int32_t x = 0; x < width; ++x)
    {
        const double d = x + 0.5 - hx;
        m_vignetteX[x] = static_cast<float>(d * d / diagonalSq);
    }
    for (int32_t y = 0; y < height; ++y)
    {
        const double d = y + 0.5 - hy;
        m_vignetteY[y] = static_cast<float>(d * d / diagonalSq);
    }
    m_width = width;
    m_height = height;
    m_bloomWidth = bw;
    m_bloomHeight = bh;
    return true;
}

float PictureGrade::toneCurve(float level)
{
    // Written as a negated test so that a NaN also lands here, fails the second comparison and
    // comes out as 0.
    if (!(level > kKnee))
        return level > 0.0f ? level : 0.0f;
    if (level >= kWhitePoint)
        return 1.0f;
    // With the knee at 0.7 and white at 1.3, a level of 1.0 gives u = 0.5 and a result of 0.7 +
    // 0.3 * 0.75 = 0.925.
    const float u = (level - kKnee) / (kWhitePoint - kKnee);
    return kKnee + (1.0f - kKnee) * (1.0f - (1.0f - u) * (1.0f - u));
}

void PictureGrade::apply(float* rgb)
{
    if (m_width > 0)
        grade(rgb);
}

void PictureGrade::apply(uint32_t* rgba)
{
    if (m_width <= 0)
        return;
    const size_t count = static_cast<size_t>(m_width) * m_height;
    for (size_t i = 0; i < count; ++i)
    {
        const uint32_t p = rgba[i];
        m_work[i * 3] = static_cast<float>(p & 0xff) * (1.0f / 255.0f);
        m_work[i * 3 + 1] = static_cast<float>((p >> 8) & 0xff) * (1.0f / 255.0f);
        m_work[i * 3 + 2] = static_cast<float>((p >> 16) & 0xff) * (1.0f / 255.0f);
    }
    grade(m_work.data());
    for (size_t i = 0; i < count; ++i)
    {
        const uint32_t r = FrameCompositor::toLevel(m_work[i * 3]);
        const uint32_t g = FrameCompositor::toLevel(m_work[i * 3 + 1]);
        const uint32_t b = FrameCompositor::toLevel(m_work[i * 3 + 2]);
        // The top byte is taken from the word already there, so alpha survives the grading.
        rgba[i] = (rgba[i] & 0xff000000u) | r | (g << 8) | (b << 16);
    }
}

void PictureGrade::grade(float* rgb)
{
    // The bright spill, averaged over each bloom pixel's block of picture pixels.
    std::fill(m_bloom.begin(), m_bloom.end(), 0.0f);
    for (int32_t y = 0; y < m_height; ++y)
    {
        float* row = &m_bloom[static_cast<size_t>(y / kBloomScale) * m_bloomWidth * 3];
        const float* p = rgb + static_cast<size_t>(y) * m_width * 3;
        for (int32_t x = 0; x < m_width; ++x, p += 3)
        {
            float* b = row + (x / kBloomScale) * 3;
            // Taken per channel, so a coloured highlight spills its own colour: a channel at 1.0
            // adds 0.25, one at 0.75 or below adds nothing.
            for (int32_t c = 0; c < 3; ++c)
                b[c] += std::max(0.0f, p[c] - kBloomThreshold);
        }
    }
    const float blockShare = 1.0f / static_cast<float>(kBloomScale * kBloomScale);
    for (float& v : m_bloom)
        v *= blockShare;
    blurBloom();

    // Bloom added back (bilinear from the bloom pixels), the tone curve, the vignette.
    for (int32_t y = 0; y < m_height; ++y)
    {
        // Maps the pixel's centre into bloom coordinates, where whole numbers are bloom pixel
        // centres. Row 5 gives 5.5 / 4 - 0.5 = 0.875, so it takes 0.125 of bloom row 0 and 0.875
        // of row 1. The clamp keeps border pixels on the outermost row and makes the integer cast
        // below a floor.
        const float by = std::clamp((static_cast<float>(y) + 0.5f) / kBloomScale - 0.5f, 0.0f,
                                    static_cast<float>(m_bloomHeight - 1));
        const int32_t y0 = static_cast<int32_t>(by);
        const int32_t y1 = std::min(y0 + 1, m_bloomHeight - 1);
        const float fy = by - static_cast<float>(y0);
        const float* row0 = &m_bloom[static_cast<size_t>(y0) * m_bloomWidth * 3];
        const float* row1 = &m_bloom[static_cast<size_t>(y1) * m_bloomWidth * 3];
        float* p = rgb + static_cast<size_t>(y) * m_width * 3;
        for (int32_t x = 0; x < m_width; ++x, p += 3)
        {
            const float bx = std::clamp((static_cast<float>(x) + 0.5f) / kBloomScale - 0.5f, 0.0f,
                                        static_cast<float>(m_bloomWidth - 1));
            const int32_t x0 = static_cast<int32_t>(bx);
            const int32_t x1 = std::min(x0 + 1, m_bloomWidth - 1);
            const float fx = bx - static_cast<float>(x0);
            const float shade = 1.0f - kVignette * (m_vignetteX[x] + m_vignetteY[y]);
            for (int32_t c = 0; c < 3; ++c)
            {
                const float top = row0[x0 * 3 + c] * (1.0f - fx) + row0[x1 * 3 + c] * fx;
                const float bottom = row1[x0 * 3 + c] * (1.0f - fx) + row1[x1 * 3 + c] * fx;
                const float bloom = top * (1.0f - fy) + bottom * fy;
                // Overwriting in place is sound because the bloom was gathered in full before this
                // loop. For input in 0..1 the sum is at most about 1 + 0.6 * 0.25 = 1.15, which
                // the curve takes to about 0.981, so highlights stay below white. Shading comes
                // after the curve, so it scales the finished level.
                p[c] = toneCurve(p[c] + kBloomStrength * bloom) * shade;
            }
        }
    }
}

void PictureGrade::blurBloom()
{
    // Two box blurs, each along rows then along columns: close to a Gaussian.
    for (int32_t pass = 0; pass < 2; ++pass)
    {
        // The passes alternate buffers because boxBlur reads neighbours it would otherwise have
        // overwritten. The column pass writes back to m_bloom, which is where grade reads the
        // result.
        boxBlur(m_bloom.data(), m_bloomPass.data(), 1, m_bloomWidth);
        boxBlur(m_bloomPass.data(), m_bloom.data(), m_bloomWidth, m_bloomHeight);
    }
}

void PictureGrade::boxBlur(const float* from, float* to, int32_t stride, int32_t length) const
{
    // Along x (stride 1, length the width) or along y (stride the width, length the height):
    // every bloom pixel becomes the mean of the kBlurRadius pixels each side, edges repeated.
    const float share = 1.0f / static_cast<float>(2 * kBlurRadius + 1);
    for (int32_t y = 0; y < m_bloomHeight; ++y)
        for (int32_t x = 0; x < m_bloomWidth; ++x)
        {
            const int32_t along = stride == 1 ? x : y;
            // Index of the first pixel of the line being blurred: the row's start for stride 1,
            // the top of column x otherwise. Stepping by stride from there lets one loop serve
            // both directions.
            const size_t base = static_cast<size_t>(y) * m_bloomWidth + x - static_cast<size_t>(along) * stride;
            for (int32_t c = 0; c < 3; ++c)
            {
                float sum = 0.0f;
                for (int32_t k = -kBlurRadius; k <= kBlurRadius; ++k)
                {
                    // At position 0 the five taps read 0, 0, 0, 1, 2, so the divisor stays 5 at
                    // the borders and a flat area keeps its level up to the edge.
                    const int32_t at = std::clamp(along + k, 0, length - 1);
                    sum += from[(base + static_cast<size_t>(at) * stride) * 3 + c];
                }
                to[(static_cast<size_t>(y) * m_bloomWidth + x) * 3 + c] = sum * share;
            }
        }
}
