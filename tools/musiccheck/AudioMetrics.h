#pragma once

#include <vector>

// Figures over interleaved stereo float audio (left, right, left, right, ...).
class AudioMetrics
{
public:
    struct Loudness
    {
        double integrated = 0.0; // LUFS
        double range = 0.0;      // LU (loudness range)
        double truePeak = 0.0;   // dBTP, the louder channel
    };

    // EBU R128 figures of the samples from `begin` to `end` (frames); range and true peak only
    // when `full` (they need the whole programme and take longer).
    static Loudness loudness(const std::vector<float>& stereo, int rate, long begin, long end, bool full);

    // The loudest momentary loudness (LUFS, 400 ms windows every 100 ms) among the windows that
    // lie wholly within the frames from `begin` to `end`; -70 (silence) when none fits.
    static double momentaryPeak(const std::vector<float>& stereo, int rate, long begin, long end);

    // How far the side signal (L - R) / 2 lies below the mid signal (L + R) / 2, in dB of their
    // energies over the frames from `begin` to `end`; larger means narrower.
    static double sideBelowMid(const std::vector<float>& stereo, long begin, long end);

    // A change curve: for each hop of `hop` frames, the distance between the average spectrum
    // (in dB per band, from a floor far below audibility) of the `span` frames before that point
    // and of the `span` frames after it. Point i lies at frame i * hop.
    static std::vector<double> changeCurve(const std::vector<float>& stereo, int rate, int hop, int span);

    // Index of the largest value of the curve between the indices first and last (inclusive).
    static int strongest(const std::vector<double>& curve, int first, int last);
};
