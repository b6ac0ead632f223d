#pragma once

#include <chrono>
#include <cstdint>
#include <string>

class Display;
class FrameAnatomy;

// The viewer's text over the picture, each line white on a dark box so that it reads over
// bright and dark frames alike: the status line (timeline time, section, frames per second,
// detail) in the top-left corner, the list of keys under it, and a short notice in the
// bottom-left corner. Its font is made on the display the first time it draws, and again
// when the picture changes size.
class ViewerOverlay
{
public:
    static constexpr const char* kTypeface = "Arial";
    // The keys and what they do, as the key list shows them.
    struct KeyLine
    {
        const char* key;
        const char* action;
    };
    static constexpr int32_t kMaxKeyLines = 14;
    // The lines of the key list, into `lines`; the full-screen line names `fullScreenKey` and is
    // left out when that is nullptr. Returns the number of lines.
    static int32_t keyLines(const char* fullScreenKey, KeyLine (&lines)[kMaxKeyLines]);

    // The font's pixel height for a picture height.
    static int32_t fontSize(int32_t displayHeight);
    // "123.456 s  SheepWorld  59.8 fps  detail 1" ("paused" in place of the rate; with
    // supersampling "detail 1, 2x2 samples"), into text.
    static void formatStatus(char* text, size_t size, int32_t timeMs, bool paused, double framesPerSecond,
                             int32_t detail, int32_t supersample = 1);
    // "blocks 1 px 5120, 2 px 880, 4 px 310  points 20480  rays: camera 20480, shadow 40960,
    // mirror 1024" for a frame's anatomy: only the sizes it has, in pixels of the shown picture.
    static void formatAnatomy(char* text, size_t size, const FrameAnatomy& anatomy);

    // Counts a frame shown now, for the frame rate (frames over the last half second or more);
    // restartRate forgets the frames counted so far.
    void countFrame(std::chrono::steady_clock::time_point now);
    void restartRate() { m_frames = 0; }
    double framesPerSecond() const { return m_framesPerSecond; }

    // The platform's key for full screen, as the key list shows it (nullptr: none).
    void setFullScreenKey(const char* key) { m_fullScreenKey = key; }
    // Draws the status line for time t when `status` (with a second line of the frame's anatomy
    // when one is given, and "free camera" while it flies), and the key list when `keys`.
    void draw(Display& display, int32_t t, bool paused, int32_t detail, int32_t supersample, bool status, bool keys,
              const FrameAnatomy* anatomy = nullptr, bool freeCamera = false);
    // Draws a notice in the bottom-left corner.
    void drawNotice(Display& display, const std::string& notice);

private:
    bool prepareFont(Display& display);
    // One line on its box, whose top-left corner is (x, top); returns the box's height.
    int32_t drawLine(Display& display, int32_t x, int32_t top, const char* text);
    // The key list on one box; returns its height.
    int32_t drawKeyList(Display& display, int32_t x, int32_t top);
    float baselineBelow(int32_t top) const;

    const char* m_fullScreenKey = nullptr;
    int32_t m_font = 0;
    int32_t m_fontSize = 0;
    int32_t m_fontLayout = -1; // the display layout the font was made for
    int64_t m_frames = 0;
    std::chrono::steady_clock::time_point m_windowStart;
    double m_framesPerSecond = 0.0;
};
