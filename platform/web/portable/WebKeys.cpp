/*
 * Looks a key's name up among the viewer keys first, then tries quit and full screen; a null or
 * unknown name gives Action::None.
 */
#include "platform/web/portable/WebKeys.h"

#include <cstring>

namespace
{

struct Named
{
    const char* key;
    ViewerKey viewerKey;
};

// Letters stand here in both cases because the comparison is exact and Shift or Caps Lock changes
// the DOM's name.
constexpr Named kViewerKeys[] = {
    {" ", ViewerKey::Space},
    {"ArrowLeft", ViewerKey::Left},
    {"ArrowRight", ViewerKey::Right},
    {"PageUp", ViewerKey::PageUp},
    {"PageDown", ViewerKey::PageDown},
    {"Home", ViewerKey::Home},
    {"Tab", ViewerKey::Tab},
    {"F1", ViewerKey::F1},
    {"F12", ViewerKey::F12},
    {"b", ViewerKey::B},
    {"B", ViewerKey::B},
    {"c", ViewerKey::C},
    {"C", ViewerKey::C},
};

} // namespace

WebKeys::Key WebKeys::of(const char* key, bool repeat)
{
    if (key == nullptr)
        return {};
    for (const Named& named : kViewerKeys)
    {
        if (std::strcmp(key, named.key) != 0)
            continue;
        const bool repeats = named.viewerKey == ViewerKey::Left || named.viewerKey == ViewerKey::Right;
        if (repeat && !repeats)
            return {};
        return {Action::Viewer, named.viewerKey};
    }
    // Viewer keys have returned by now, so a held Escape or F acts on its first press only.
    if (repeat)
        return {};
    if (std::strcmp(key, "Escape") == 0)
        return {Action::Quit, ViewerKey::None};
    if (std::strcmp(key, "f") == 0 || std::strcmp(key, "F") == 0)
        return {Action::Fullscreen, ViewerKey::None};
    return {};
}
