#include "platform/sdl/SdlMessageBox.h"

#include <SDL.h>

namespace
{

SDL_Window* g_owner = nullptr;

Uint32 flagsFor(MessageBox::Icon icon)
{
    switch (icon)
    {
    case MessageBox::Icon::Information:
        return SDL_MESSAGEBOX_INFORMATION;
    case MessageBox::Icon::Warning:
        return SDL_MESSAGEBOX_WARNING;
    case MessageBox::Icon::Stop:
    case MessageBox::Icon::None:
        break;
    }
    // SDL has no box without an icon; the plain messages are errors.
    return SDL_MESSAGEBOX_ERROR;
}

} // namespace

void SdlMessageBox::install()
{
    MessageBox::setHook(&SdlMessageBox::present);
}

void SdlMessageBox::setOwner(SDL_Window* owner)
{
    g_owner = owner;
}

bool SdlMessageBox::present(const MessageBox::Message& message)
{
    if (!message.question)
    {
        // SDL opens a box of its own even before SDL_Init; it fails when there is no display.
        if (SDL_ShowSimpleMessageBox(flagsFor(message.icon), message.caption, message.text, g_owner) != 0)
        {
            MessageBox::writeToStandardError(message);
        }
        return false;
    }

    const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Yes"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "No"},
    };
    const SDL_MessageBoxData box = {
        flagsFor(message.icon),
        g_owner,
        message.caption,
        message.text,
        static_cast<int>(sizeof(buttons) / sizeof(buttons[0])),
        buttons,
        nullptr,
    };
    int answer = 0;
    if (SDL_ShowMessageBox(&box, &answer) == 0)
    {
        return answer == 1;
    }
    return MessageBox::writeToStandardError(message);
}
