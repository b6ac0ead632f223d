/*
 * Delivers messages and questions through present(), which prefers an installed hook, then an SDL
 * box, then standard error. show() and ask() differ only in the question flag, and both replace
 * null strings with empty ones.
 */
#include "shell/MessageBox.h"

#include <SDL.h>

#include <cstdio>
#include <utility>

namespace {

MessageBox::Hook& installedHook()
{
    // Created on first use, so it is ready even if a hook is set during static initialization.
    static MessageBox::Hook hook;
    return hook;
}

const char* orEmpty(const char* text)
{
    return text != nullptr ? text : "";
}

} // namespace

void MessageBox::show(const char* caption, const char* text)
{
    present(orEmpty(caption), orEmpty(text), false);
}

bool MessageBox::ask(const char* caption, const char* text)
{
    return present(orEmpty(caption), orEmpty(text), true);
}

MessageBox::Hook MessageBox::setHook(Hook hook)
{
    // Handed back so that the caller can reinstall it later.
    Hook previous = std::move(installedHook());
    installedHook() = std::move(hook);
    return previous;
}

bool MessageBox::present(const char* caption, const char* text, bool question)
{
    if (installedHook())
        return installedHook()(caption, text, question);

    if (!question) {
        // SDL opens a box of its own even before SDL_Init; it fails when there is no display.
        if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, text, nullptr) == 0)
            return false;
        std::fprintf(stderr, "%s: %s\n", caption, text);
        return false;
    }

    const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Yes"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "No"},
    };
    const SDL_MessageBoxData box = {
        SDL_MESSAGEBOX_WARNING, nullptr, caption, text,
        static_cast<int>(sizeof(buttons) / sizeof(buttons[0])), buttons, nullptr,
    };
    // Only button 1, Yes, counts as consent; Return picks it, Escape picks No, and any other
    // result is also No.
    int answer = 0;
    if (SDL_ShowMessageBox(&box, &answer) == 0)
        return answer == 1;
    std::fprintf(stderr, "%s: %s [answered No: no display to ask on]\n", caption, text);
    return false;
}
