#include <gtest/gtest.h>

#include "platform/web/portable/WebFlight.h"
#include "platform/web/portable/WebKeys.h"

namespace
{

using Action = WebKeys::Action;

TEST(WebKeys, TheDomKeyNamesAsTheDemosKeys)
{
    struct Case
    {
        const char* key;
        bool repeat;
        Action action;
        ViewerKey viewerKey;
    };
    const Case cases[] = {
        {" ", false, Action::Viewer, ViewerKey::Space},
        {"ArrowLeft", false, Action::Viewer, ViewerKey::Left},
        {"ArrowRight", true, Action::Viewer, ViewerKey::Right}, // held down, the seek keys repeat
        {"ArrowLeft", true, Action::Viewer, ViewerKey::Left},
        {"PageUp", false, Action::Viewer, ViewerKey::PageUp},
        {"PageDown", false, Action::Viewer, ViewerKey::PageDown},
        {"Home", false, Action::Viewer, ViewerKey::Home},
        {"Tab", false, Action::Viewer, ViewerKey::Tab},
        {"F1", false, Action::Viewer, ViewerKey::F1},
        {"F12", false, Action::Viewer, ViewerKey::F12},
        {"b", false, Action::Viewer, ViewerKey::B},
        {"C", false, Action::Viewer, ViewerKey::C}, // with Shift or Caps Lock too
        {"c", true, Action::None, ViewerKey::None},
        {" ", true, Action::None, ViewerKey::None}, // a held Space does not pause and play on and on
        {"F12", true, Action::None, ViewerKey::None},
        {"Escape", false, Action::Quit, ViewerKey::None},
        {"f", false, Action::Fullscreen, ViewerKey::None},
        {"F", false, Action::Fullscreen, ViewerKey::None},
        {"f", true, Action::None, ViewerKey::None},
        {"Spacebar", false, Action::None, ViewerKey::None}, // the code's name, not the key's
        {"ArrowUp", false, Action::None, ViewerKey::None},
        {"F11", false, Action::None, ViewerKey::None},
        {"", false, Action::None, ViewerKey::None},
        {nullptr, false, Action::None, ViewerKey::None},
    };
    for (const Case& c : cases)
    {
        const WebKeys::Key key = WebKeys::of(c.key, c.repeat);
        EXPECT_EQ(key.action, c.action) << (c.key ? c.key : "(null)") << (c.repeat ? " repeated" : "");
        EXPECT_EQ(key.viewerKey, c.viewerKey) << (c.key ? c.key : "(null)") << (c.repeat ? " repeated" : "");
    }
}

// The free camera's keys by their places, the locked pointer, the wheel and two kinds of touch.
TEST(WebFlight, GathersWhatSteersTheFreeCamera)
{
    WebFlight flight;
    EXPECT_TRUE(flight.key("KeyW", true));
    EXPECT_TRUE(flight.key("ShiftLeft", true));
    EXPECT_FALSE(flight.key("KeyX", true));
    EXPECT_FALSE(flight.key(nullptr, true));
    flight.pointerMoved(3.0f, -2.0f);
    flight.pointerMoved(1.0f, 0.5f);
    flight.wheel(-200.0f); // scrolled away from the viewer: two notches in
    FlightInput in = flight.take();
    EXPECT_EQ(in.held, FlightInput::kForward | FlightInput::kFast);
    EXPECT_FLOAT_EQ(in.lookX, 4.0f);
    EXPECT_FLOAT_EQ(in.lookY, -1.5f);
    EXPECT_FLOAT_EQ(in.wheel, 2.0f);
    // Movements are counted once; held keys stay held until let go.
    in = flight.take();
    EXPECT_EQ(in.held, FlightInput::kForward | FlightInput::kFast);
    EXPECT_FLOAT_EQ(in.lookX, 0.0f);
    flight.key("KeyW", false);
    flight.key("ShiftLeft", false);
    EXPECT_EQ(flight.take().held, 0u);

    // One finger dragged looks, from its second position on.
    const float x1[] = {100.0f}, y1[] = {50.0f};
    const float x2[] = {110.0f}, y2[] = {40.0f};
    flight.touches(1, x1, y1);
    flight.touches(1, x2, y2);
    in = flight.take();
    EXPECT_FLOAT_EQ(in.lookX, 10.0f * WebFlight::kTouchLookScale);
    EXPECT_FLOAT_EQ(in.lookY, -10.0f * WebFlight::kTouchLookScale);
    // Two fingers dragged up the screen go forward once past the dead zone, and left too when
    // dragged left; let go, nothing is held.
    const float tx[] = {100.0f, 200.0f}, ty[] = {300.0f, 300.0f};
    flight.touches(2, tx, ty);
    const float ux[] = {100.0f, 200.0f}, uy[] = {290.0f, 290.0f};
    flight.touches(2, ux, uy);
    EXPECT_EQ(flight.take().held, 0u) << "within the dead zone";
    const float vx[] = {60.0f, 160.0f}, vy[] = {250.0f, 250.0f};
    flight.touches(2, vx, vy);
    EXPECT_EQ(flight.take().held, FlightInput::kForward | FlightInput::kLeft);
    flight.touches(0, nullptr, nullptr);
    EXPECT_EQ(flight.take().held, 0u);
    flight.key("KeyQ", true);
    flight.releaseAll();
    EXPECT_EQ(flight.take().held, 0u);
}

} // namespace
