/*
 * Measures each section of the timeline, then pairs every title card with the section after it.
 * All measuring happens in the constructor, in two passes: the second reads the names, times and
 * loudness that the first stored. The accessors and sceneSpread only report those results.
 */
#include "tools/musiccheck/SectionLevels.h"

#include <algorithm>
#include <cstring>

#include "tools/musiccheck/AudioMetrics.h"
#include "tools/xmcompose/SongComposer.h"

namespace
{

// The cast comes before the multiplication: 311 s at 48000 Hz makes 14,928,000,000, too much for a
// 32-bit int.
long frameAt(int ms, int rate)
{
    return static_cast<long>(ms) * rate / 1000;
}

} // namespace

SectionLevels::SectionLevels(const std::vector<float>& stereo, int rate, int endMs)
{
    for (const SongComposer::Section& s : SongComposer::timeline())
    {
        // Stopping here relies on the timeline being sorted by start time.
        if (s.startMs >= endMs)
            break;
        const int end = std::min(s.endMs, endMs);
        const double lufs =
            AudioMetrics::loudness(stereo, rate, frameAt(s.startMs, rate), frameAt(end, rate), false).integrated;
        m_sections.push_back({s.name, s.startMs, end, lufs});
    }
    // Written as i + 1 < size() so that an empty list does not wrap around; a card in last place
    // gets no landing.
    for (size_t i = 0; i + 1 < m_sections.size(); ++i)
    {
        const Level& card = m_sections[i];
        const Level& scene = m_sections[i + 1];
        if (!isCard(card.name))
            continue;
        const double riser =
            AudioMetrics::momentaryPeak(stereo, rate, frameAt(card.endMs - kRiserMs, rate), frameAt(card.endMs, rate));
        const double opening = AudioMetrics::loudness(stereo, rate, frameAt(scene.startMs, rate),
                                                      frameAt(scene.startMs + kOpeningMs, rate), false)
                                   .integrated;
        m_landings.push_back({card.name, scene.name, riser, opening});
        // Only sections that directly follow a card count towards the spread.
        m_sceneLevels.push_back(scene.lufs);
    }
}

double SectionLevels::sceneSpread() const
{
    if (m_sceneLevels.empty())
        return 0.0;
    const auto [low, high] = std::minmax_element(m_sceneLevels.begin(), m_sceneLevels.end());
    return *high - *low;
}

bool SectionLevels::isCard(const char* sectionName)
{
    const size_t n = std::strlen(sectionName);
    // The length test keeps the pointer inside the string and refuses a bare " card".
    return n > 5 && std::strcmp(sectionName + n - 5, " card") == 0;
}
