#pragma once

#include <functional>

class SetupDialog;

// Draws the setup dialog with Dear ImGui in a small window of its own, titled "Quorvinal",
// and runs it until the user presses Start (or Enter) or Cancel (or Escape, or closes it).
class SetupDialogWindow
{
public:
    // Width and height of the dialog window in pixels (its 297 x 182 dialog units).
    static constexpr int kWidth = 490;
    static constexpr int kHeight = 318;

    // Called for every drawn frame (numbered from 0) before it is shown, with the dialog's GL
    // context current; tests use it to read the picture and to inject input events.
    using FrameHook = std::function<void(int frame)>;

    // Returns SetupDialog::kStart or SetupDialog::kCancel; -1 when no window can be opened
    // (no display), after reporting why on standard error.
    int run(SetupDialog& dialog, const FrameHook& hook = FrameHook());
};
