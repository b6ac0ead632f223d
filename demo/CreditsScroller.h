#pragma once

#include <cstdint>

#include "demo/ShadowedText.h"
#include "demo/SoundSystemCredit.h"
#include "geometry/Vector3.h"

class Painter;

// The closing credits: a fixed list of centred lines in one font and colour, rolling upward at
// a constant number of lines per second and starting again from the top when time runs past
// the end of the list.
class CreditsScroller
{
public:
    static constexpr int32_t kMaxLines = 1024;
    static constexpr int32_t kMaxLineLength = 255;
    // Where the sound system's name and address stand among the demo's lines.
    static constexpr int32_t kSoundSystemLine = 32;
    static constexpr int32_t kSoundSystemAddressLine = 34;

    CreditsScroller();
    CreditsScroller(const CreditsScroller&) = delete;
    CreditsScroller& operator=(const CreditsScroller&) = delete;

    virtual ~CreditsScroller();
    // Appends the demo's credit lines, with the sound system the platform names.
    virtual void buildLines(SoundSystemCredit soundSystem);
    // Draws every line that falls inside the window at the given credits time (ms).
    virtual void draw(Painter& display, int32_t timeMs);

    // Appends one line, cut to 255 characters; ignored once the list is full.
    void addLine(const char* text);
    int32_t lineCount() const { return m_lineCount; }
    // Line i of lineCount(); lines past it are empty.
    const char* line(int32_t i) const { return m_lines[i]; }

    // The font of every line.
    int32_t font() const { return m_font; }
    void setFont(int32_t font) { m_font = font; }
    // Pixels between consecutive baselines; nothing is drawn unless it is positive.
    int32_t lineSpacing() const { return m_lineSpacing; }
    void setLineSpacing(int32_t pixels) { m_lineSpacing = pixels; }
    const Vector3& colour() const { return m_colour; }
    void setColour(const Vector3& colour) { m_colour = colour; }
    // Lines per second.
    float speed() const { return m_speed; }
    void setSpeed(float linesPerSecond) { m_speed = linesPerSecond; }
    // Plain, or over a shadow in the remastered look.
    void setText(const ShadowedText& text) { m_text = text; }

private:
    char m_lines[kMaxLines][kMaxLineLength + 1];
    int32_t m_lineCount = 0;
    int32_t m_font = 0;
    int32_t m_lineSpacing = 14;
    Vector3 m_colour = Vector3(1.0f, 1.0f, 1.0f);
    float m_speed = 1.0f;
    ShadowedText m_text;
};
