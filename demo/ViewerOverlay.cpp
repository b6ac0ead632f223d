/*
 * Lays the viewer's texts over a finished frame: status, figures on the frame's blocks and rays,
 * key list and notice, in white on darkened boxes. The drawing entry points first call
 * prepareFont, which ties the font to the display's current layout; padding and line heights all
 * follow from that font's size. Boxes are stacked from the top left by the heights drawLine
 * returns, while the notice sits at the bottom. The frame rate is gathered separately by
 * countFrame and merely read when the status is drawn.
 */
#include "demo/ViewerOverlay.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "demo/TimelineSections.h"
#include "display/Display.h"
#include "geometry/Vector3.h"
#include "raytracer/FrameAnatomy.h"

namespace
{

constexpr float kBoxOpacity = 0.7f;
// The shown rate changes at most once per window, which keeps the figure readable.
constexpr double kRateWindowSeconds = 0.5;
const Vector3 kWhite(1.0f, 1.0f, 1.0f);

} // namespace

// Fills the caller's array and returns how many entries are used: twelve fixed ones, full screen
// if the platform has a key for it, and Escape, so 13 or 14. A key added here needs room within
// kMaxKeyLines, as the loop does not check it.
int32_t ViewerOverlay::keyLines(const char* fullScreenKey, KeyLine (&lines)[kMaxKeyLines])
{
    static const KeyLine kViewerKeys[] = {
        {"Space", "pause / play"},
        {"Left, Right", "back / on 5 s"},
        {"Page Up", "previous section"},
        {"Page Down", "next section"},
        {"Home", "from the start"},
        {"F12", "screenshot"},
        {"Tab", "status line"},
        {"F1", "this list"},
        {"B", "blocks / samples / off"},
        {"C", "free camera / back on the path"},
        {"Mouse, wheel", "look, field of view (free camera)"},
        {"W A S D, Q E", "move, down / up (Shift: faster)"},
    };
    int32_t n = 0;
    for (const KeyLine& line : kViewerKeys)
        lines[n++] = line;
    if (fullScreenKey != nullptr)
        lines[n++] = {fullScreenKey, "full screen"};
    lines[n++] = {"Escape", "quit"};
    return n;
}

int32_t ViewerOverlay::fontSize(int32_t displayHeight)
{
    // A picture 1080 high gets 36; anything under 390 gets the smallest size, 12.
    return std::max(12, displayHeight / 30);
}

void ViewerOverlay::formatStatus(char* text, size_t size, int32_t timeMs, bool paused, double framesPerSecond,
                                 int32_t detail, int32_t supersample)
{
    // A time before 0 is printed as 0.000, while the section is still looked up from the time as
    // given. 65432 prints as "65.432 s", the milliseconds padded to three digits.
    const int32_t ms = std::max(timeMs, 0);
    char rate[32];
    std::snprintf(rate, sizeof rate, "%.1f fps", framesPerSecond);
    char samples[32] = "";
    if (supersample > 1)
        std::snprintf(samples, sizeof samples, ", %dx%d samples", supersample, supersample);
    std::snprintf(text, size, "%d.%03d s  %s  %s  detail %d%s", ms / 1000, ms % 1000,
                  TimelineSections::name(TimelineSections::sectionOf(timeMs)), paused ? "paused" : rate, detail,
                  samples);
}

// Lists the blocks by size, leaving out sizes that do not occur, then the points and rays. text is
// filled piece by piece, and used is the length reached so far.
void ViewerOverlay::formatAnatomy(char* text, size_t size, const FrameAnatomy& anatomy)
{
    int64_t counts[FrameAnatomy::kSizeClasses];
    anatomy.countBySize(counts);
    // At least 1, because the sizes below are divided by it.
    const int32_t n = std::max(1, anatomy.samplesPerPixel());
    size_t used = static_cast<size_t>(std::snprintf(text, size, "blocks"));
    const char* separator = " ";
    // snprintf returns the length it wanted to write, so used can pass size when the text is cut
    // off. Testing it before each further write keeps text + used inside the buffer and size -
    // used from wrapping round.
    for (int32_t k = 0; k < FrameAnatomy::kSizeClasses && used < size; ++k)
    {
        if (counts[k] == 0)
            continue;
        // A block of 2^k samples is 2^k / n pixels of the shown picture.
        const int32_t samples = 1 << k;
        // With two samples per pixel, a block of 8 samples prints as "4 px" and one of a single
        // sample as "1/2 px"; whole division alone would turn the latter into 0.
        if (samples >= n)
            used += static_cast<size_t>(std::snprintf(text + used, size - used, "%s%d px %lld", separator, samples / n,
                                                      static_cast<long long>(counts[k])));
        else
            used += static_cast<size_t>(std::snprintf(text + used, size - used, "%s1/%d px %lld", separator,
                                                      n / samples, static_cast<long long>(counts[k])));
        separator = ", ";
    }
    if (used < size)
        std::snprintf(text + used, size - used, "  points %lld  rays: camera %lld, shadow %lld, mirror %lld",
                      static_cast<long long>(anatomy.pointCount()), static_cast<long long>(anatomy.cameraRays()),
                      static_cast<long long>(anatomy.shadowRays()), static_cast<long long>(anatomy.mirrorRays()));
}

void ViewerOverlay::countFrame(std::chrono::steady_clock::time_point now)
{
    // The first frame only opens the window, as one frame spans no time yet.
    if (m_frames == 0)
        m_windowStart = now;
    ++m_frames;
    const double seconds = std::chrono::duration<double>(now - m_windowStart).count();
    if (seconds >= kRateWindowSeconds)
    {
        // Between m_frames frames lie m_frames - 1 intervals. Frames at 0, 100, ... 500 ms make
        // six, and 5 / 0.5 s gives 10 fps.
        m_framesPerSecond = static_cast<double>(m_frames - 1) / seconds;
        // The frame that closes this window also opens the next, so no interval between frames is
        // lost.
        m_frames = 1;
        m_windowStart = now;
    }
}

// Makes the font when the display's layout count differs from the one last seen, and returns false
// if there is none to draw with.
bool ViewerOverlay::prepareFont(Display& display)
{
    if (m_fontLayout != display.layoutCount())
    {
        // Noted before the font is made, so a failure is not repeated with every frame but waits
        // for the next layout.
        m_fontLayout = display.layoutCount();
        m_fontSize = fontSize(display.height());
        m_font = display.createFont(kTypeface, m_fontSize, false, false, false);
    }
    return m_font != 0;
}

float ViewerOverlay::baselineBelow(int32_t top) const
{
    // About four fifths of the font's height lie above the baseline.
    return static_cast<float>(top + (m_fontSize * 4) / 5);
}

// Draws one boxed line with its top left corner at (x, top) and returns the box's height, which
// the caller adds to find the next line's place. A font size of 36 gives a pad of 9 and a height
// of 54.
int32_t ViewerOverlay::drawLine(Display& display, int32_t x, int32_t top, const char* text)
{
    const int32_t pad = m_fontSize / 4;
    const int32_t height = m_fontSize + 2 * pad;
    display.darkenRect(x, top, display.textWidth(m_font, text) + 2 * pad, height, kBoxOpacity);
    display.drawText(static_cast<float>(x + pad), baselineBelow(top + pad), m_font, text, kWhite);
    return height;
}

int32_t ViewerOverlay::drawKeyList(Display& display, int32_t x, int32_t top)
{
    const int32_t pad = m_fontSize / 4;
    const int32_t lineHeight = m_fontSize + pad;
    KeyLine lines[kMaxKeyLines];
    const int32_t count = keyLines(m_fullScreenKey, lines);
    int32_t keyWidth = 0;
    int32_t actionWidth = 0;
    // Measured over all lines before anything is drawn: the box must lie under the text, and the
    // actions line up behind the widest key.
    for (int32_t i = 0; i < count; ++i)
    {
        keyWidth = std::max(keyWidth, display.textWidth(m_font, lines[i].key));
        actionWidth = std::max(actionWidth, display.textWidth(m_font, lines[i].action));
    }
    const int32_t gap = m_fontSize;
    // Every line carries its pad below it, and the extra one goes above the first. With size 36,
    // 14 lines take 14 * 45 + 9 = 639.
    const int32_t height = count * lineHeight + pad;
    display.darkenRect(x, top, keyWidth + gap + actionWidth + 2 * pad, height, kBoxOpacity);
    for (int32_t i = 0; i < count; ++i)
    {
        const float baseline = baselineBelow(top + pad + i * lineHeight);
        display.drawText(static_cast<float>(x + pad), baseline, m_font, lines[i].key, kWhite);
        display.drawText(static_cast<float>(x + pad + keyWidth + gap), baseline, m_font, lines[i].action, kWhite);
    }
    return height;
}

void ViewerOverlay::draw(Display& display, int32_t t, bool paused, int32_t detail, int32_t supersample, bool status,
                         bool keys, const FrameAnatomy* anatomy, bool freeCamera)
{
    // The font comes second in the test, so none is made while there is nothing to show.
    if ((!status && !keys) || !prepareFont(display))
        return;
    const int32_t margin = m_fontSize / 2;
    int32_t top = margin;
    if (status)
    {
        char text[256];
        formatStatus(text, sizeof text, t, paused, m_framesPerSecond, detail, supersample);
        // Appended behind the status, with what is left of the buffer as the limit, so a long
        // status cuts this short instead of overrunning.
        if (freeCamera)
            std::snprintf(text + std::strlen(text), sizeof text - std::strlen(text), "  free camera");
        top += drawLine(display, margin, top, text);
        if (anatomy != nullptr)
        {
            // The buffer can be used again, since the status line has already been drawn from it.
            formatAnatomy(text, sizeof text, *anatomy);
            top += drawLine(display, margin, top, text);
        }
    }
    if (keys)
    {
        if (status)
            top += margin / 2;
        drawKeyList(display, margin, top);
    }
}

void ViewerOverlay::drawNotice(Display& display, const std::string& notice)
{
    // draw may have returned before making a font, with both status and keys off, so the notice
    // sees to it itself.
    if (!prepareFont(display))
        return;
    const int32_t margin = m_fontSize / 2;
    // Must match the height drawLine works out, or the gap to the lower edge changes. On a picture
    // 1080 high with size 36, the top is 1080 - 18 - 54 = 1008.
    const int32_t height = m_fontSize + 2 * (m_fontSize / 4);
    drawLine(display, margin, display.height() - margin - height, notice.c_str());
}
