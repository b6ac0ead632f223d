/*
 * Builds SDL key events by hand and checks which ViewerKey SdlEvents::viewerKeyOf makes of them.
 * Every row of the table is sent twice, as a fresh press and as an auto-repeat, and only Left and
 * Right give the same viewer key both times.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include "platform/sdl/SdlEvents.h"

namespace
{

SDL_Event keyDown(SDL_Keycode key, bool repeat, SDL_Keymod mod = KMOD_NONE)
{
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = key;
    event.key.keysym.mod = static_cast<Uint16>(mod);
    event.key.repeat = repeat ? 1 : 0;
    return event;
}

TEST(ViewerKeys, EachKeyPressIsItsViewerKeyAndOnlyTheArrowsRepeat)
{
    struct Case
    {
        SDL_Keycode key;
        ViewerKey first;
        ViewerKey repeated;
    };
    const Case cases[] = {
        {SDLK_SPACE, ViewerKey::Space, ViewerKey::None},
        {SDLK_LEFT, ViewerKey::Left, ViewerKey::Left},
        {SDLK_RIGHT, ViewerKey::Right, ViewerKey::Right},
        {SDLK_PAGEUP, ViewerKey::PageUp, ViewerKey::None},
        {SDLK_PAGEDOWN, ViewerKey::PageDown, ViewerKey::None},
        {SDLK_HOME, ViewerKey::Home, ViewerKey::None},
        {SDLK_TAB, ViewerKey::Tab, ViewerKey::None},
        {SDLK_F1, ViewerKey::F1, ViewerKey::None},
        {SDLK_F12, ViewerKey::F12, ViewerKey::None},
        {SDLK_ESCAPE, ViewerKey::None, ViewerKey::None},
        {SDLK_a, ViewerKey::None, ViewerKey::None},
        {SDLK_UP, ViewerKey::None, ViewerKey::None},
    };
    // Escape, the letter a and Up expect None in both columns, so a key outside the viewer's set
    // must be ignored even on a fresh press.
    for (const Case& c : cases)
    {
        EXPECT_EQ(SdlEvents::viewerKeyOf(keyDown(c.key, false)), c.first) << SDL_GetKeyName(c.key);
        EXPECT_EQ(SdlEvents::viewerKeyOf(keyDown(c.key, true)), c.repeated) << SDL_GetKeyName(c.key);
    }
    SDL_Event up = keyDown(SDLK_SPACE, false);
    // The key code stays Space, which gave ViewerKey::Space as a press, so only the event type can
    // make this None.
    up.type = SDL_KEYUP;
    EXPECT_EQ(SdlEvents::viewerKeyOf(up), ViewerKey::None) << "a key counts when it goes down";
}

} // namespace
