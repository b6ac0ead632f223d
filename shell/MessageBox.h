#pragma once

#include <functional>

// The program's one way of telling the user something: a modal SDL message box with a caption
// and a text when a display is available, otherwise the text on standard error.
// Tests install a hook that receives every message instead.
class MessageBox
{
public:
    // Receives caption, text and whether a Yes/No answer is wanted; returns the answer
    // (ignored for plain messages).
    using Hook = std::function<bool(const char* caption, const char* text, bool question)>;

    // A message with a single OK button.
    static void show(const char* caption, const char* text);

    // A Yes/No question; true for Yes. Without a display the answer is No.
    static bool ask(const char* caption, const char* text);

    // Routes every later message to hook (an empty hook restores the normal behaviour).
    // Returns the hook that was installed before.
    static Hook setHook(Hook hook);

private:
    static bool present(const char* caption, const char* text, bool question);
};
