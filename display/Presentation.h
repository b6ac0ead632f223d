#pragma once

#include <cstdint>

#include "geometry/Vector3.h"

class FrameCompositor;
class ParallelFor;
class QuadCanvas;

// The window side of a display: its size and mode, the window it opens, the picture it holds
// for a frame (where a renderer fills the traced quads, graded and presented before the rest
// is drawn over it), and the finished frame shown (swapBuffers). The drawing operations are the
// display's other side (Painter).
class Presentation
{
public:
    virtual ~Presentation() = default;
    // Stores the size, view and mode.
    virtual void configure(int32_t width, int32_t height, float viewScale, int32_t bitsPerPixel, bool fullscreen) = 0;
    virtual bool createWindow() = 0;
    // Starts a frame: the whole picture this colour.
    virtual void clear(const Vector3& colour) = 0;
    // Shows the finished frame.
    virtual void swapBuffers() = 0;
    virtual void shutdown() = 0;
    // The image this display composes gradient quads into on the processor, when it does: a
    // renderer may then fill it band by band from several threads, each band clipped to its
    // own rows, instead of drawing the quads one by one. Null (the default) when quads must
    // go through drawGradientQuad.
    virtual FrameCompositor* compositor() { return nullptr; }
    // The compositor for a renderer whose quads cover every pixel of it: the frame's clear may
    // be left to them (FrameCompositor::clearLater), which the renderer finishes.
    virtual FrameCompositor* compositorToCover() { return compositor(); }
    // Where a renderer may fill the traced quads band by band from several threads, each band
    // clipped to its own rows, at this point of the frame: the compositor (the default), or
    // another picture the display holds on the processor. Null when quads must go through
    // drawGradientQuad.
    virtual QuadCanvas* quadCanvas() = 0;
    // Threads the display may split large pieces of its own drawing over (the tracing workers,
    // which are idle while it draws); null: the drawing thread alone. Ignored by default. The
    // lender takes them back (null) before they go.
    virtual void shareWorkers(ParallelFor* workers) { (void)workers; }
    // Finishes the picture drawn so far in this frame in the remastered look (PictureGrade): the
    // traced scene, before anything is drawn over it. Does nothing (the default) on a display
    // that cannot reach its picture.
    virtual void gradePicture() {}
    // Shows the picture traced (and graded) this frame, before anything is drawn over it: a
    // display that composes the traced blocks into an image of its own uploads and draws it
    // here, once a frame. Does nothing (the default) on a display that draws into its picture.
    virtual void presentPicture() {}
    // Copies the picture drawn so far in this frame into rgb (width x height x 3 bytes, top row
    // first). False (the default) when the display cannot read its picture back.
    virtual bool readFrame(uint8_t* rgb)
    {
        (void)rgb;
        return false;
    }
};
