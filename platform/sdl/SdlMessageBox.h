#pragma once

#include "core/MessageBox.h"

struct SDL_Window;

// Messages as modal SDL message boxes: installed by the program at start-up. Where no box can
// be shown (no display), the text goes to standard error and a question is answered No.
class SdlMessageBox
{
public:
    // Makes every later message a message box.
    static void install();
    // The window that owns the boxes shown from now on (null: none), e.g. the setup dialog's
    // while it is open.
    static void setOwner(SDL_Window* owner);

    static bool present(const MessageBox::Message& message);
};
