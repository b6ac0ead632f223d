#pragma once

#include <vector>

// The soundtrack's level along the demo's timeline: the integrated loudness of every section,
// how each title card's closing riser lands on the scene it opens, and how far the six scenes'
// levels spread.
class SectionLevels
{
public:
    // A card's riser is its last two seconds; a scene's opening its first three.
    static constexpr int kRiserMs = 2000;
    static constexpr int kOpeningMs = 3000;

    struct Level
    {
        const char* name;
        int startMs;
        int endMs;
        double lufs; // integrated
    };

    struct Landing
    {
        const char* card;
        const char* scene;
        double riserPeak; // the loudest momentary loudness of the riser, LUFS
        double opening;   // the integrated loudness of the scene's opening, LUFS
    };

    // Measures interleaved stereo audio at `rate` that starts at the timeline's 0 s; sections
    // from `endMs` on are left out.
    SectionLevels(const std::vector<float>& stereo, int rate, int endMs);

    const std::vector<Level>& sections() const { return m_sections; }
    const std::vector<Landing>& landings() const { return m_landings; }
    // Loudest scene minus quietest scene, LU.
    double sceneSpread() const;

    static bool isCard(const char* sectionName);

private:
    std::vector<Level> m_sections;
    std::vector<Landing> m_landings;
    std::vector<double> m_sceneLevels;
};
