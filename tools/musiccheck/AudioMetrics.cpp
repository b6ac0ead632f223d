/*
 * Measures interleaved stereo samples: loudness and peaks come from libebur128, while stereo width
 * and spectral change are computed here. Ranges are given in frames, frame i being samples 2i and
 * 2i + 1, and are limited to the buffer. The change curve reduces the signal to band levels at
 * regular hops and scores each hop by how far the levels before and after it differ; the strongest
 * point can then be searched for within a range of such a curve. Nothing is kept between calls.
 */
#include "tools/musiccheck/AudioMetrics.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <ebur128.h>

namespace
{

constexpr int kFftSize = 2048;
constexpr int kBands = 24;
// Band energies are counted from a floor about 85 dB below a full-scale sine in the band
// (whose energy in this window is about (kFftSize / 4)^2): changes among inaudible remnants
// would otherwise weigh like changes in the music.
constexpr double kFloor = 1e-3;

// In-place radix-2 transform of a power-of-two length.
void fft(std::vector<std::complex<double>>& a)
{
    const size_t n = a.size();
    // Reorders the input by bit-reversed index, with j counting up while its carry runs from the
    // top bit down: for n = 8, i = 1, 2, 3 pairs with j = 4, 2, 6. Swapping only when i < j keeps
    // a pair from being swapped back.
    for (size_t i = 1, j = 0; i < n; ++i)
    {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(a[i], a[j]);
    }
    // Each pass merges neighbouring transforms of len / 2 into one of len. Both inputs are read
    // into u and v before either slot is overwritten, which lets it work in place.
    for (size_t len = 2; len <= n; len <<= 1)
    {
        const double angle = -2.0 * 3.141592653589793 / static_cast<double>(len);
        const std::complex<double> step(std::cos(angle), std::sin(angle));
        for (size_t i = 0; i < n; i += len)
        {
            std::complex<double> w(1.0, 0.0);
            for (size_t k = 0; k < len / 2; ++k)
            {
                const std::complex<double> u = a[i + k];
                const std::complex<double> v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                w *= step;
            }
        }
    }
}

} // namespace

AudioMetrics::Loudness AudioMetrics::loudness(const std::vector<float>& stereo, int rate, long begin, long end,
                                              bool full)
{
    Loudness result;
    // The library computes only what is requested at init, so range and true peak must be in the
    // mode before they are queried below.
    const int mode = EBUR128_MODE_I | (full ? (EBUR128_MODE_LRA | EBUR128_MODE_TRUE_PEAK) : 0);
    ebur128_state* state = ebur128_init(2, static_cast<unsigned long>(rate), mode);
    if (!state)
        return result;
    const long frames = static_cast<long>(stereo.size() / 2);
    // begin is clamped first because it then serves as the lower bound for end; a reversed range
    // thus becomes empty instead of giving a negative length.
    begin = std::clamp(begin, 0L, frames);
    end = std::clamp(end, begin, frames);
    ebur128_add_frames_float(state, stereo.data() + 2 * begin, static_cast<size_t>(end - begin));
    ebur128_loudness_global(state, &result.integrated);
    if (full)
    {
        ebur128_loudness_range(state, &result.range);
        double left = 0.0, right = 0.0;
        ebur128_true_peak(state, 0, &left);
        ebur128_true_peak(state, 1, &right);
        // Takes the louder channel; the 1e-9 floor turns digital silence into -180 dB instead of
        // minus infinity.
        result.truePeak = 20.0 * std::log10(std::max({left, right, 1e-9}));
    }
    ebur128_destroy(&state);
    return result;
}

double AudioMetrics::momentaryPeak(const std::vector<float>& stereo, int rate, long begin, long end)
{
    constexpr double kSilence = -70.0;
    ebur128_state* state = ebur128_init(2, static_cast<unsigned long>(rate), EBUR128_MODE_M);
    if (!state)
        return kSilence;
    const long frames = static_cast<long>(stereo.size() / 2);
    begin = std::clamp(begin, 0L, frames);
    end = std::clamp(end, begin, frames);
    // Advances by 100 ms and judges 400 ms at a time: at 44100 Hz, 4410 and 17640 frames. A last
    // partial step is left out.
    const long step = rate / 10;
    const long window = 4 * step;
    double peak = kSilence;
    for (long at = begin; at + step <= end; at += step)
    {
        ebur128_add_frames_float(state, stereo.data() + 2 * at, static_cast<size_t>(step));
        double momentary = kSilence;
        // Readings count only once four steps have been fed, since earlier ones would cover a
        // partly filled window. A range shorter than that returns kSilence, which is also the
        // lowest possible result.
        if (at + step - begin >= window && ebur128_loudness_momentary(state, &momentary) == EBUR128_SUCCESS)
            peak = std::max(peak, momentary);
    }
    ebur128_destroy(&state);
    return peak;
}

double AudioMetrics::sideBelowMid(const std::vector<float>& stereo, long begin, long end)
{
    double mid = 0.0, side = 0.0;
    const long frames = static_cast<long>(stereo.size() / 2);
    for (long i = std::max(0L, begin); i < std::min(end, frames); ++i)
    {
        const double l = stereo[2 * i];
        const double r = stereo[2 * i + 1];
        // Mid is (l + r) / 2 and side (l - r) / 2, hence the 0.25 on the squares. For l = 1 and r
        // = 0.5 the energies are 0.5625 and 0.0625, a ratio of 9 or about 9.5 dB.
        mid += 0.25 * (l + r) * (l + r);
        side += 0.25 * (l - r) * (l - r);
    }
    // The tiny terms keep the result finite for mono input and make silence come out as 0 dB.
    return 10.0 * std::log10((mid + 1e-20) / (side + 1e-20));
}

std::vector<double> AudioMetrics::changeCurve(const std::vector<float>& stereo, int rate, int hop, int span)
{
    const long frames = static_cast<long>(stereo.size() / 2);
    const long points = frames / hop;
    // Band edges on a logarithmic scale from 40 Hz to 16 kHz, as FFT bins.
    int edges[kBands + 1];
    for (int b = 0; b <= kBands; ++b)
    {
        const double hz = 40.0 * std::pow(16000.0 / 40.0, static_cast<double>(b) / kBands);
        // Starting at bin 1 leaves out the constant offset, and the upper limit stops at half the
        // sample rate.
        edges[b] = std::clamp(static_cast<int>(hz * kFftSize / rate), 1, kFftSize / 2);
    }
    // Spectrum in dB per band for the window centred on every hop point.
    std::vector<double> spectra(static_cast<size_t>(points) * kBands, 0.0);
    std::vector<std::complex<double>> buffer(kFftSize);
    for (long p = 0; p < points; ++p)
    {
        // The window is centred on the hop point, so the first one starts at frame -1024; frames
        // outside the recording count as zero.
        const long start = p * hop - kFftSize / 2;
        for (int i = 0; i < kFftSize; ++i)
        {
            const long f = start + i;
            const double window = 0.5 - 0.5 * std::cos(2.0 * 3.141592653589793 * i / kFftSize);
            const double x = (f >= 0 && f < frames) ? 0.5 * (stereo[2 * f] + stereo[2 * f + 1]) : 0.0;
            buffer[i] = std::complex<double>(x * window, 0.0);
        }
        fft(buffer);
        for (int b = 0; b < kBands; ++b)
        {
            double energy = 0.0;
            // Low bands can be narrower than a bin: at 44100 Hz the edges near 66 and 85 Hz both
            // land in bin 3. Taking at least one bin keeps such a band from being empty.
            for (int k = edges[b]; k < std::max(edges[b] + 1, edges[b + 1]); ++k)
                energy += std::norm(buffer[k]);
            spectra[static_cast<size_t>(p) * kBands + b] = 10.0 * std::log10(energy + kFloor);
        }
    }
    // Distance between the averages before and after each point.
    const int n = std::max(1, span / hop);
    std::vector<double> curve(static_cast<size_t>(points), 0.0);
    // Points without n neighbours on both sides keep the value 0. With hop 512 and span 2048, n is
    // 4, and p = 4 compares points 0 to 3 with 4 to 7.
    for (long p = n; p + n <= points; ++p)
    {
        double distance = 0.0;
        for (int b = 0; b < kBands; ++b)
        {
            double before = 0.0, after = 0.0;
            for (int k = 0; k < n; ++k)
            {
                before += spectra[static_cast<size_t>(p - 1 - k) * kBands + b];
                after += spectra[static_cast<size_t>(p + k) * kBands + b];
            }
            const double d = (after - before) / n;
            distance += d * d;
        }
        // Root mean square over the bands, so the curve is in dB: a 6 dB rise in every band scores
        // 6.
        curve[static_cast<size_t>(p)] = std::sqrt(distance / kBands);
    }
    return curve;
}

int AudioMetrics::strongest(const std::vector<double>& curve, int first, int last)
{
    first = std::max(first, 0);
    last = std::min(last, static_cast<int>(curve.size()) - 1);
    int best = first;
    for (int i = first; i <= last; ++i)
    {
        // The strict comparison keeps the earliest of equal maxima. If clamping leaves no points,
        // first is returned without the curve being read, so it need not be a valid index.
        if (curve[static_cast<size_t>(i)] > curve[static_cast<size_t>(best)])
            best = i;
    }
    return best;
}
