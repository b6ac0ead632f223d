#include <gtest/gtest.h>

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

} // namespace
