// The soundtrack's shape as a listener meets it, measured on the committed module played by
// libopenmpt: calm title cards, a wide loudness range, a wide stereo picture, headroom, and
// the biggest change of sound on every cut of the timeline.
#include <libopenmpt/libopenmpt.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "demo/TimelineSchedule.h"
#include "tools/musiccheck/AudioMetrics.h"
#include "tools/musiccheck/SectionLevels.h"
#include "tools/xmcompose/SongComposer.h"

namespace
{

constexpr int kRate = 48000;
using T = TimelineSchedule;

long frameAt(int ms)
{
    return static_cast<long>(ms) * kRate / 1000;
}

bool isCard(const SongComposer::Section& s)
{
    const size_t n = std::strlen(s.name);
    return n > 5 && std::strcmp(s.name + n - 5, " card") == 0;
}

class SoundtrackDynamics : public ::testing::Test
{
protected:
    // The demo's part of the song, rendered once for all the tests here.
    static void SetUpTestSuite()
    {
        std::ifstream in(std::string(QUORVINAL_SOURCE_DIR) + "/resources/dezazerudiv.xm", std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        openmpt_module* module = openmpt_module_create_from_memory2(bytes.data(), bytes.size(), nullptr, nullptr,
                                                                    nullptr, nullptr, nullptr, nullptr, nullptr);
        if (!module)
        {
            return;
        }
        s_audio.assign(static_cast<size_t>(frameAt(T::kEnd)) * 2, 0.0f);
        size_t done = 0;
        while (done < s_audio.size() / 2)
        {
            const size_t got = openmpt_module_read_interleaved_float_stereo(
                module, kRate, std::min<size_t>(4096, s_audio.size() / 2 - done), s_audio.data() + 2 * done);
            if (got == 0)
            {
                break;
            }
            done += got;
        }
        openmpt_module_destroy(module);
    }

    void SetUp() override { ASSERT_FALSE(s_audio.empty()) << "resources/dezazerudiv.xm does not load"; }

    static double loudness(int fromMs, int toMs)
    {
        return AudioMetrics::loudness(s_audio, kRate, frameAt(fromMs), frameAt(toMs), false).integrated;
    }

    static std::vector<float> s_audio;
};

std::vector<float> SoundtrackDynamics::s_audio;

TEST_F(SoundtrackDynamics, TitleCardsAreClearlyCalmerThanTheSectionsAroundThem)
{
    const std::vector<SongComposer::Section> sections = SongComposer::timeline();
    int cards = 0;
    for (size_t i = 1; i + 1 < sections.size(); ++i)
    {
        if (!isCard(sections[i]))
        {
            continue;
        }
        ++cards;
        const double card = loudness(sections[i].startMs, sections[i].endMs);
        const double before = loudness(sections[i - 1].startMs, sections[i - 1].endMs);
        const double after = loudness(sections[i + 1].startMs, sections[i + 1].endMs);
        EXPECT_GE(0.5 * (before + after) - card, 4.0) << sections[i].name;
    }
    EXPECT_EQ(cards, T::kSceneCount);
}

TEST_F(SoundtrackDynamics, WideLoudnessRangeWithHeadroomAndAWideStereoPicture)
{
    const long end = static_cast<long>(s_audio.size() / 2);
    const AudioMetrics::Loudness whole = AudioMetrics::loudness(s_audio, kRate, 0, end, true);
    EXPECT_GE(whole.range, 7.0) << "loudness range, LU";
    EXPECT_LE(whole.truePeak, -1.0) << "true peak, dBTP";
    EXPECT_GT(whole.integrated, -23.0) << "integrated loudness, LUFS";
    EXPECT_LE(AudioMetrics::sideBelowMid(s_audio, 0, end), 9.0) << "side below mid, dB";
}

TEST_F(SoundtrackDynamics, TheStrongestChangeNearEveryCutIsOnTheCut)
{
    // 1 s of sound before against 1 s after, every 10 ms; within 3 s of each cut the biggest
    // difference lies within a quarter second of it.
    const int hop = kRate / 100;
    const std::vector<double> curve = AudioMetrics::changeCurve(s_audio, kRate, hop, kRate);
    for (int i = 0; i < T::kCutCount; ++i)
    {
        const int ms = T::cut(i);
        const int at = static_cast<int>(frameAt(ms) / hop);
        const int best = AudioMetrics::strongest(curve, at - 300, at + 300);
        EXPECT_LE(std::abs(best - at), 25)
            << "cut at " << ms << " ms: strongest change " << (best - at) * 10 << " ms away";
    }
}

TEST_F(SoundtrackDynamics, EveryCardsRiserLandsOnASceneOpeningAtLeastAsLoudAsItsPeak)
{
    const SectionLevels levels(s_audio, kRate, T::kEnd);
    ASSERT_EQ(levels.landings().size(), static_cast<size_t>(T::kSceneCount));
    for (const SectionLevels::Landing& l : levels.landings())
    {
        EXPECT_GE(l.opening, l.riserPeak)
            << l.card << " rises to " << l.riserPeak << " LUFS, " << l.scene << " opens at " << l.opening << " LUFS";
    }
}

TEST_F(SoundtrackDynamics, TheSixScenesSitWithinThreeLoudnessUnitsOfEachOther)
{
    const SectionLevels levels(s_audio, kRate, T::kEnd);
    EXPECT_LE(levels.sceneSpread(), 3.0) << "LU between the loudest and the quietest scene";
}

} // namespace

namespace
{

// The composed song as one grid of rows, the orders played out.
std::vector<std::vector<XmCell>> playedRows()
{
    SongComposer composer;
    const XmModule module = composer.compose();
    std::vector<std::vector<XmCell>> rows;
    for (uint8_t order : module.m_orders)
    {
        const XmPattern& p = module.m_patterns[order];
        for (int r = 0; r < p.rows; ++r)
        {
            rows.emplace_back(p.cells.begin() + static_cast<long>(r) * p.channels,
                              p.cells.begin() + static_cast<long>(r + 1) * p.channels);
        }
    }
    return rows;
}

TEST(SoundtrackAccents, EveryTickTockBallImpactIsStruckLouderThanAnythingOfItsKindBetween)
{
    // The outer balls land every 1.5 s of scene time, from the scene's start: every twelfth
    // row. Some instrument must sound on every impact, louder than it ever sounds between.
    const std::vector<std::vector<XmCell>> rows = playedRows();
    const int start = SongComposer::rowAtMs(T::sceneStart(3));
    const int end = SongComposer::rowAtMs(T::blockStart(4));
    std::map<int, int> softestOnImpact; // instrument -> its softest volume on an impact
    std::map<int, int> impactsStruck;   // instrument -> impacts it sounds on
    std::map<int, int> loudestBetween;  // instrument -> its loudest volume off the impacts
    int impacts = 0;
    for (int r = start; r < end; ++r)
    {
        const bool impact = (r - start) % 12 == 0;
        impacts += impact ? 1 : 0;
        std::map<int, int> here;
        for (const XmCell& c : rows[static_cast<size_t>(r)])
        {
            if (c.note >= 1 && c.note <= 96 && c.instrument != 0)
            {
                const int volume = c.volume >= 0x10 && c.volume <= 0x50 ? c.volume - 0x10 : 64;
                here[c.instrument] = std::max(here[c.instrument], volume);
            }
        }
        for (const auto& [instrument, volume] : here)
        {
            if (impact)
            {
                ++impactsStruck[instrument];
                const auto it = softestOnImpact.find(instrument);
                softestOnImpact[instrument] = it == softestOnImpact.end() ? volume : std::min(it->second, volume);
            }
            else
            {
                loudestBetween[instrument] = std::max(loudestBetween[instrument], volume);
            }
        }
    }
    EXPECT_EQ(impacts, 21); // 31 s of impacts every 1.5 s, the first at 0
    bool marked = false;
    for (const auto& [instrument, count] : impactsStruck)
    {
        marked = marked || (count == impacts && softestOnImpact[instrument] > loudestBetween[instrument]);
    }
    EXPECT_TRUE(marked) << "no instrument marks every impact above its level between them";
}

TEST(SoundtrackAccents, TheBalanceBallIsKnockedOnEveryArrivalAtAnEnd)
{
    // The ball reaches an end of the rails at pi/2 s of scene time and every pi s after; the
    // scene plays from its start to the credits.
    const std::vector<std::vector<XmCell>> rows = playedRows();
    const int sceneStart = T::sceneStart(5);
    int arrivals = 0;
    std::vector<int> arrivalRows;
    for (int k = 0;; ++k)
    {
        const double ms = sceneStart + 1000.0 * (1.5707963267948966 + 3.141592653589793 * k);
        if (ms >= T::kCreditsStart)
        {
            break;
        }
        const int row = static_cast<int>(ms * SongComposer::kRowsPerSecond / 1000.0 + 0.5);
        // Something is struck on the arrival's row that is struck nowhere in the scene's rows
        // but on arrivals: the knock belongs to the ball.
        arrivalRows.push_back(row);
        ++arrivals;
    }
    EXPECT_EQ(arrivals, 10);
    std::map<int, int> onArrivals; // instrument -> arrivals it sounds on
    std::map<int, int> elsewhere;  // instrument -> other rows of the scene it sounds on
    const int first = SongComposer::rowAtMs(sceneStart);
    const int last = SongComposer::rowAtMs(T::kCreditsStart);
    for (int r = first; r < last; ++r)
    {
        const bool arrival = std::find(arrivalRows.begin(), arrivalRows.end(), r) != arrivalRows.end();
        for (const XmCell& c : rows[static_cast<size_t>(r)])
        {
            if (c.note >= 1 && c.note <= 96 && c.instrument != 0)
            {
                ++(arrival ? onArrivals : elsewhere)[c.instrument];
            }
        }
    }
    bool marked = false;
    for (const auto& [instrument, count] : onArrivals)
    {
        marked = marked || (count == arrivals && elsewhere[instrument] == 0);
    }
    EXPECT_TRUE(marked) << "no instrument sounds on every arrival and only there";
}

} // namespace
