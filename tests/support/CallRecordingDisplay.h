/*
 * Stands in for a real display in tests by appending a record of each drawing call to one shared
 * list. A test runs the drawing code and then reads the list in order, or filters it by kind. Text
 * widths come from a fixed formula, and font creation can be told to fail at a chosen call.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "display/Display.h"

// A display that draws nothing and records every drawing call in order. Text is measured with
// a made-up font in which every character has its own width (see charWidth), so positions
// computed from widths can be checked by hand.
class CallRecordingDisplay : public Display
{
public:
    enum class Op
    {
        Clear,
        Swap,
        Gradient,
        Textured,
        Blend,
        Fade,
        Darken,
        CreateFont,
        Text,
        TextShade,
        CentredText,
        Width
    };

    // Each call fills in only the fields that suit it and the rest keep these defaults, so a zero
    // may just mean unused. Some fields are shared: Blend keeps its mode in ix, and CreateFont
    // keeps the typeface in text and the height in ih.
    struct Call
    {
        Op op = Op::Clear;
        float x = 0.0f;
        float y = 0.0f;
        int32_t ix = 0, iy = 0, iw = 0, ih = 0;
        float opacity = 0.0f;
        int32_t font = 0;
        std::string text;
        Vector3 colour = Vector3(0.0f, 0.0f, 0.0f);
        bool bold = false, italic = false, underline = false;
    };

    CallRecordingDisplay(int32_t width, int32_t height)
    {
        m_width = width;
        m_height = height;
        m_viewScale = 0.8f;
        m_bitsPerPixel = 32;
    }

    // Width of one character of the made-up font: 4 to 14 pixels, varying with the code.
    static int32_t charWidth(unsigned char c) { return 4 + (c * 7) % 11; }
    // For "AB", A is code 65 and gives 4 + 455 % 11 = 8, B gives 4 + 462 % 11 = 4, so the width is
    // 12. Empty text gives 0.
    static int32_t widthOf(const std::string& text)
    {
        int32_t w = 0;
        // Unsigned, so that codes above 127 do not turn negative and make the remainder negative.
        for (unsigned char c : text)
            w += charWidth(c);
        return w;
    }

    bool createWindow() override { return true; }
    void clear(const Vector3& colour) override { add(Op::Clear).colour = colour; }
    void swapBuffers() override { add(Op::Swap); }
    void shutdown() override {}
    // Uploads leave no record and share the handle 1, so textures cannot be told apart.
    int32_t uploadTexture(int32_t, int32_t, const void*) override { return 1; }
    void drawGradientQuad(int32_t x, int32_t y, int32_t w, int32_t h, const Vector3* topLeft, const Vector3*,
                          const Vector3*, const Vector3*) override
    {
        Call& c = add(Op::Gradient);
        c.ix = x, c.iy = y, c.iw = w, c.ih = h;
        // Only the top left colour is kept, and its pointer must not be null.
        c.colour = *topLeft;
    }
    void drawTexturedQuad(int32_t x, int32_t y, int32_t w, int32_t h, int32_t, const Vector3*) override
    {
        Call& c = add(Op::Textured);
        c.ix = x, c.iy = y, c.iw = w, c.ih = h;
    }
    void setBlendMode(BlendMode mode) override { add(Op::Blend).ix = static_cast<int32_t>(mode); }
    void fadeScreen(float opacity) override { add(Op::Fade).opacity = opacity; }
    void darkenRect(int32_t x, int32_t y, int32_t w, int32_t h, float opacity) override
    {
        Call& c = add(Op::Darken);
        c.ix = x, c.iy = y, c.iw = w, c.ih = h;
        c.opacity = opacity;
    }
    int32_t createFont(const char* typeface, int32_t pixelHeight, bool bold, bool italic, bool underline) override
    {
        Call& c = add(Op::CreateFont);
        c.text = typeface;
        c.ih = pixelHeight;
        c.bold = bold, c.italic = italic, c.underline = underline;
        ++m_fontsMade;
        // Failed calls are recorded and counted too: with m_failFontAt at 2, three calls return
        // 101, 0 and 103.
        return m_failFontAt == m_fontsMade ? 0 : 100 + m_fontsMade;
    }
    void drawText(float x, float y, int32_t font, const char* text, Vector3 colour) override
    {
        Call& c = add(Op::Text);
        c.x = x, c.y = y, c.font = font, c.text = text, c.colour = colour;
    }
    void drawTextShade(float x, float y, int32_t font, const char* text, float opacity) override
    {
        Call& c = add(Op::TextShade);
        c.x = x, c.y = y, c.font = font, c.text = text, c.opacity = opacity;
    }
    void drawCentredText(float y, int32_t font, const char* text, Vector3 colour) override
    {
        Call& c = add(Op::CentredText);
        c.y = y, c.font = font, c.text = text, c.colour = colour;
    }
    int32_t textWidth(int32_t font, const char* text) override
    {
        // Off by default, so measuring text does not mix entries into the drawing order.
        if (m_recordWidths)
        {
            Call& c = add(Op::Width);
            c.font = font, c.text = text;
        }
        // The font plays no part in the width.
        return widthOf(text);
    }

    std::vector<Call> calls;
    bool m_recordWidths = false;
    int32_t m_failFontAt = 0; // createFont number (from 1) that fails; 0 = none
    int32_t m_fontsMade = 0;

    // The calls of one kind, in order.
    std::vector<Call> only(Op op) const
    {
        std::vector<Call> out;
        for (const Call& c : calls)
            if (c.op == op)
                out.push_back(c);
        return out;
    }

private:
    Call& add(Op op)
    {
        Call call;
        call.op = op;
        calls.push_back(call);
        // The reference is good only until the next add, which may move the vector's storage, so
        // callers fill in the record at once.
        return calls.back();
    }
};
