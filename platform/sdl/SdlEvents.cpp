/*
 * Turns SDL's event queue into what the main loop reads: a quit flag, the last viewer key and the
 * steering state. Each pollEvent call takes one event and passes it to viewerKeyOf, steer and
 * handleEvent in turn, so one key press can serve several of them. Steering gathers in m_flight
 * until takeFlightInput collects it, while resizes and full-screen switches go to the window.
 */
#include "platform/sdl/SdlEvents.h"

#include <SDL.h>

#include "platform/sdl/SdlWindow.h"

namespace
{

void postQuit()
{
    SDL_Event quit;
    SDL_zero(quit);
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
}

} // namespace

// Returns true when the event asks to end the program.
bool SdlEvents::handleEvent(const SDL_Event& event)
{
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
    {
        // Just notes the change; handling it is left to whoever asks the window later.
        m_window.noteResized();
        return false;
    }
    if (event.type == SDL_KEYDOWN && (event.key.keysym.sym == SDLK_RETURN || event.key.keysym.sym == SDLK_KP_ENTER) &&
        (event.key.keysym.mod & KMOD_ALT) != 0)
    {
        m_window.toggleFullscreen();
        return false;
    }
    const bool close = event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE;
    const bool escape = event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE;
    if (close || escape)
    {
        postQuit();
        return true;
    }
    return false;
}

// Returns false once the queue is empty and then leaves quit untouched. Each event taken sets quit
// anew, so check it after every call that returns true.
bool SdlEvents::pollEvent(bool& quit)
{
    SDL_Event event;
    // A key is reported for the one call that took its event.
    m_lastKey = ViewerKey::None;
    if (SDL_PollEvent(&event) == 0)
    {
        return false;
    }
    m_lastKey = viewerKeyOf(event);
    steer(event, m_flight);
    if (event.type == SDL_QUIT)
    {
        quit = true;
    }
    else
    {
        // Escape or the close button: the quit event is posted, and the loop ends now rather
        // than one frame later when SDL would hand that event out.
        quit = handleEvent(event);
    }
    return true;
}

uint32_t SdlEvents::ticks()
{
    return SDL_GetTicks();
}

void SdlEvents::waitForEvent(int32_t timeoutMs)
{
    // With a null pointer SDL leaves the event in the queue, so the next pollEvent still gets it.
    SDL_WaitEventTimeout(nullptr, timeoutMs);
}

FlightInput SdlEvents::takeFlightInput()
{
    const FlightInput taken = m_flight;
    // Movement is handed out once: motions of 3 and 5 since the last call give 8, and the next
    // call starts from 0.
    m_flight.lookX = m_flight.lookY = m_flight.wheel = 0.0f; // the keys stay held
    return taken;
}

void SdlEvents::holdPointer(bool held)
{
    // steer counts mouse motion only in this mode, so letting go of the pointer also stops the
    // looking around.
    SDL_SetRelativeMouseMode(held ? SDL_TRUE : SDL_FALSE);
}

void SdlEvents::steer(const SDL_Event& event, FlightInput& input)
{
    if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP)
    {
        uint32_t bit = 0;
        // Scancodes name a key's position, so the steering keys keep their layout on keyboards
        // with other letters there.
        switch (event.key.keysym.scancode)
        {
        case SDL_SCANCODE_W:
            bit = FlightInput::kForward;
            break;
        case SDL_SCANCODE_S:
            bit = FlightInput::kBack;
            break;
        case SDL_SCANCODE_A:
            bit = FlightInput::kLeft;
            break;
        case SDL_SCANCODE_D:
            bit = FlightInput::kRight;
            break;
        case SDL_SCANCODE_Q:
            bit = FlightInput::kDown;
            break;
        case SDL_SCANCODE_E:
            bit = FlightInput::kUp;
            break;
        case SDL_SCANCODE_LSHIFT:
        case SDL_SCANCODE_RSHIFT:
            bit = FlightInput::kFast;
            break;
        default:
            return;
        }
        if (event.type == SDL_KEYDOWN)
            input.held |= bit;
        else
            input.held &= ~bit;
    }
    else if (event.type == SDL_MOUSEMOTION && SDL_GetRelativeMouseMode() == SDL_TRUE)
    {
        input.lookX += static_cast<float>(event.motion.xrel);
        input.lookY += static_cast<float>(event.motion.yrel);
    }
    else if (event.type == SDL_MOUSEWHEEL)
    {
        const float notches = static_cast<float>(event.wheel.y);
        // A flipped wheel reports the opposite sign, so -1 counts as 1 here.
        input.wheel += event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -notches : notches;
    }
    else if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
    {
        input.held = 0; // keys let go in another window never come back up here
    }
}

// The arrows answer to key repeat, so holding one keeps stepping; the other keys count once per
// press.
ViewerKey SdlEvents::viewerKeyOf(const SDL_Event& event)
{
    if (event.type != SDL_KEYDOWN)
    {
        return ViewerKey::None;
    }
    const SDL_Keycode key = event.key.keysym.sym;
    const bool repeat = event.key.repeat != 0;
    switch (key)
    {
    case SDLK_LEFT:
        return ViewerKey::Left;
    case SDLK_RIGHT:
        return ViewerKey::Right;
    default:
        break;
    }
    if (repeat)
    {
        return ViewerKey::None;
    }
    switch (key)
    {
    case SDLK_SPACE:
        return ViewerKey::Space;
    case SDLK_PAGEUP:
        return ViewerKey::PageUp;
    case SDLK_PAGEDOWN:
        return ViewerKey::PageDown;
    case SDLK_HOME:
        return ViewerKey::Home;
    case SDLK_TAB:
        return ViewerKey::Tab;
    case SDLK_F1:
        return ViewerKey::F1;
    case SDLK_F12:
        return ViewerKey::F12;
    case SDLK_b:
        return ViewerKey::B;
    case SDLK_c:
        return ViewerKey::C;
    default:
        return ViewerKey::None;
    }
}
