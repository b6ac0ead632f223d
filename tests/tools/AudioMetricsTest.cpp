// Soundtrack figures on signals whose answers are known: loudness of a calibrated tone, the
// stereo width of mono and of one-sided sound, and where a change curve peaks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "tools/musiccheck/AudioMetrics.h"

namespace
{

constexpr int kRate = 48000;
constexpr double kPi = 3.141592653589793;

// A sine of `hz` at `amplitude` in both channels (scaled per channel), `seconds` long.
std::vector<float> tone(double hz, double amplitude, double seconds, double left = 1.0, double right = 1.0)
{
    const long frames = static_cast<long>(seconds * kRate);
    std::vector<float> out(static_cast<size_t>(frames) * 2);
    for (long i = 0; i < frames; ++i)
    {
        const double s = amplitude * std::sin(2.0 * kPi * hz * i / kRate);
        out[2 * i] = static_cast<float>(s * left);
        out[2 * i + 1] = static_cast<float>(s * right);
    }
    return out;
}

TEST(AudioMetrics, SteadyToneHasItsCalibratedLoudnessNoRangeAndItsPeak)
{
    // A 1 kHz sine at -18 dBFS in both channels reads -18 LUFS (EBU Tech 3341 case 1 at
    // -23 dBFS gives -23 LUFS for the stereo pair; the level moves one for one).
    const double amplitude = std::pow(10.0, -18.0 / 20.0);
    const std::vector<float> s = tone(1000.0, amplitude, 20.0);
    const AudioMetrics::Loudness l = AudioMetrics::loudness(s, kRate, 0, static_cast<long>(s.size() / 2), true);
    EXPECT_NEAR(l.integrated, -18.0, 0.1);
    EXPECT_NEAR(l.range, 0.0, 0.1);
    EXPECT_NEAR(l.truePeak, -18.0, 0.1);
}

TEST(AudioMetrics, LoudnessRangeSpansTheQuietAndTheLoudHalves)
{
    std::vector<float> s = tone(1000.0, std::pow(10.0, -30.0 / 20.0), 30.0);
    const std::vector<float> loud = tone(1000.0, std::pow(10.0, -15.0 / 20.0), 30.0);
    s.insert(s.end(), loud.begin(), loud.end());
    const AudioMetrics::Loudness l = AudioMetrics::loudness(s, kRate, 0, static_cast<long>(s.size() / 2), true);
    EXPECT_NEAR(l.range, 15.0, 0.6);
    // Each half measured on its own keeps its level.
    EXPECT_NEAR(AudioMetrics::loudness(s, kRate, 0, 30 * kRate, false).integrated, -30.0, 0.1);
    EXPECT_NEAR(AudioMetrics::loudness(s, kRate, 30 * kRate, 60 * kRate, false).integrated, -15.0, 0.1);
}

TEST(AudioMetrics, MomentaryPeakFindsTheLoudestShortBurstThatLiesWithinTheRange)
{
    // 3 s at -30 dBFS with half a second at -12 dBFS in the middle.
    std::vector<float> s = tone(1000.0, std::pow(10.0, -30.0 / 20.0), 3.0);
    const std::vector<float> burst = tone(1000.0, std::pow(10.0, -12.0 / 20.0), 0.5);
    std::copy(burst.begin(), burst.end(), s.begin() + 2 * static_cast<long>(1.5 * kRate));
    EXPECT_NEAR(AudioMetrics::momentaryPeak(s, kRate, 0, 3 * kRate), -12.0, 0.1);
    // Ranges that end before the burst or start after it see only the quiet tone.
    EXPECT_NEAR(AudioMetrics::momentaryPeak(s, kRate, 0, static_cast<long>(1.5 * kRate)), -30.0, 0.1);
    EXPECT_NEAR(AudioMetrics::momentaryPeak(s, kRate, 2 * kRate, 3 * kRate), -30.0, 0.1);
    // A range shorter than one window measures nothing.
    EXPECT_EQ(AudioMetrics::momentaryPeak(s, kRate, 0, kRate / 5), -70.0);
}

TEST(AudioMetrics, SideBelowMidIsLargeForMonoAndNoneForOneSidedSound)
{
    const std::vector<float> mono = tone(440.0, 0.5, 1.0);
    EXPECT_GT(AudioMetrics::sideBelowMid(mono, 0, kRate), 100.0);
    const std::vector<float> leftOnly = tone(440.0, 0.5, 1.0, 1.0, 0.0);
    EXPECT_NEAR(AudioMetrics::sideBelowMid(leftOnly, 0, kRate), 0.0, 1e-6);
    // Panned so that the right channel carries half the left's amplitude: mid 0.75, side 0.25.
    const std::vector<float> panned = tone(440.0, 0.5, 1.0, 1.0, 0.5);
    EXPECT_NEAR(AudioMetrics::sideBelowMid(panned, 0, kRate), 20.0 * std::log10(3.0), 1e-3);
}

TEST(AudioMetrics, ChangeCurvePeaksWhereTheSoundChanges)
{
    // Three seconds of a quiet low tone, then three of a loud high one: the change is at 3 s.
    std::vector<float> s = tone(200.0, 0.05, 3.0);
    const std::vector<float> after = tone(3000.0, 0.5, 3.0);
    s.insert(s.end(), after.begin(), after.end());
    const int hop = kRate / 100;
    const std::vector<double> curve = AudioMetrics::changeCurve(s, kRate, hop, kRate / 2);
    const int best = AudioMetrics::strongest(curve, 0, static_cast<int>(curve.size()) - 1);
    EXPECT_NEAR(best * hop / static_cast<double>(kRate), 3.0, 0.05);
    // Steady stretches change little.
    EXPECT_LT(curve[150], 0.1 * curve[best]);
    // A window that leaves the change out finds its own strongest point inside it.
    const int inside = AudioMetrics::strongest(curve, 50, 200);
    EXPECT_GE(inside, 50);
    EXPECT_LE(inside, 200);
}

} // namespace
