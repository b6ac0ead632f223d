#pragma once

#include <cstdint>

#include "display/Painter.h"
#include "display/Presentation.h"
#include "geometry/Vector3.h"

class FrameStages;

// A display: the drawing operations (Painter) and the window they show in (Presentation), with
// the size, view and mode it was configured for and where its stage times go.
class Display : public Painter, public Presentation
{
public:
    Display() = default;
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    ~Display() override;
    void configure(int32_t width, int32_t height, float viewScale, int32_t bitsPerPixel, bool fullscreen) override;
    int32_t height() const override { return m_height; }
    int32_t width() const override { return m_width; }
    float viewScale() const override { return m_viewScale; }
    int32_t bitsPerPixel() const { return m_bitsPerPixel; }
    // Full screen, or in a window (also when a full screen could not be had).
    bool fullscreen() const { return m_fullscreen; }
    // Counts configure calls: a new size needs new fonts.
    int32_t layoutCount() const { return m_layout; }
    // The compositor (the default).
    QuadCanvas* quadCanvas() override;

    // --- stage times ---
    // Where the time of drawing the traced picture and of swapping goes (FrameStages): the main
    // loop lends its stage times for the frames it times; null (the default) while none does.
    void timeStagesIn(FrameStages* stages) { m_stageTimes = stages; }
    FrameStages* stageTimes() const { return m_stageTimes; }

protected:
    // What configure was given; the presenters read and adjust them as they draw.
    int32_t m_width = 0;
    int32_t m_height = 0;
    float m_viewScale = 0.0f; // vertical extent of the view plane relative to the horizontal one
                              // in the classic 4:3 picture (View::kClassicScale); View widens it
    int32_t m_bitsPerPixel = 0;
    bool m_fullscreen = false;
    int32_t m_layout = 0;

private:
    FrameStages* m_stageTimes = nullptr;
};
