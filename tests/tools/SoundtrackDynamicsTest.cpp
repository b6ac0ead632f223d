// The soundtrack's shape as a listener meets it, measured on the committed module played by
// libopenmpt: calm title cards, a wide loudness range, a wide stereo picture, headroom, and
// the biggest change of sound on every cut of the timeline.
#include <libopenmpt/libopenmpt.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/musiccheck/AudioMetrics.h"
#include "tools/xmcompose/SongComposer.h"

namespace {

constexpr int kRate = 48000;
using Cuts = SongComposer::Cuts;

long frameAt(int ms) {
    return static_cast<long>(ms) * kRate / 1000;
}

bool isCard(const SongComposer::Section& s) {
    const size_t n = std::strlen(s.name);
    return n > 5 && std::strcmp(s.name + n - 5, " card") == 0;
}

class SoundtrackDynamics : public ::testing::Test {
protected:
    // The demo's part of the song, rendered once for all the tests here.
    static void SetUpTestSuite() {
        std::ifstream in(std::string(QUORVINAL_SOURCE_DIR) + "/resources/dezazerudiv.xm", std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        openmpt_module* module = openmpt_module_create_from_memory2(bytes.data(), bytes.size(), nullptr, nullptr,
                                                                    nullptr, nullptr, nullptr, nullptr, nullptr);
        if (!module) {
            return;
        }
        s_audio.assign(static_cast<size_t>(frameAt(Cuts::kEnd)) * 2, 0.0f);
        size_t done = 0;
        while (done < s_audio.size() / 2) {
            const size_t got = openmpt_module_read_interleaved_float_stereo(
                module, kRate, std::min<size_t>(4096, s_audio.size() / 2 - done), s_audio.data() + 2 * done);
            if (got == 0) {
                break;
            }
            done += got;
        }
        openmpt_module_destroy(module);
    }

    void SetUp() override { ASSERT_FALSE(s_audio.empty()) << "resources/dezazerudiv.xm does not load"; }

    static double loudness(int fromMs, int toMs) {
        return AudioMetrics::loudness(s_audio, kRate, frameAt(fromMs), frameAt(toMs), false).integrated;
    }

    static std::vector<float> s_audio;
};

std::vector<float> SoundtrackDynamics::s_audio;

TEST_F(SoundtrackDynamics, TitleCardsAreClearlyCalmerThanTheSectionsAroundThem) {
    const std::vector<SongComposer::Section> sections = SongComposer::timeline();
    int cards = 0;
    for (size_t i = 1; i + 1 < sections.size(); ++i) {
        if (!isCard(sections[i])) {
            continue;
        }
        ++cards;
        const double card = loudness(sections[i].startMs, sections[i].endMs);
        const double before = loudness(sections[i - 1].startMs, sections[i - 1].endMs);
        const double after = loudness(sections[i + 1].startMs, sections[i + 1].endMs);
        EXPECT_GE(0.5 * (before + after) - card, 4.0) << sections[i].name;
    }
    EXPECT_EQ(cards, Cuts::kBlocks);
}

TEST_F(SoundtrackDynamics, WideLoudnessRangeWithHeadroomAndAWideStereoPicture) {
    const long end = static_cast<long>(s_audio.size() / 2);
    const AudioMetrics::Loudness whole = AudioMetrics::loudness(s_audio, kRate, 0, end, true);
    EXPECT_GE(whole.range, 7.0) << "loudness range, LU";
    EXPECT_LE(whole.truePeak, -1.0) << "true peak, dBTP";
    EXPECT_GT(whole.integrated, -23.0) << "integrated loudness, LUFS";
    EXPECT_LE(AudioMetrics::sideBelowMid(s_audio, 0, end), 9.0) << "side below mid, dB";
}

TEST_F(SoundtrackDynamics, TheStrongestChangeNearEveryCutIsOnTheCut) {
    // 1 s of sound before against 1 s after, every 10 ms; within 3 s of each cut the biggest
    // difference lies within a quarter second of it.
    const int hop = kRate / 100;
    const std::vector<double> curve = AudioMetrics::changeCurve(s_audio, kRate, hop, kRate);
    std::vector<int> cuts;
    for (int k = 0; k < Cuts::kBlocks; ++k) {
        cuts.push_back(Cuts::blockStart(k));
    }
    cuts.push_back(Cuts::kCredits);
    cuts.push_back(Cuts::kFinalFade);
    for (int ms : cuts) {
        const int at = static_cast<int>(frameAt(ms) / hop);
        const int best = AudioMetrics::strongest(curve, at - 300, at + 300);
        EXPECT_LE(std::abs(best - at), 25) << "cut at " << ms << " ms: strongest change "
                                           << (best - at) * 10 << " ms away";
    }
}

}  // namespace
