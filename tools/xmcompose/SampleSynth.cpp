/*
 * Computes a set of drum and melodic instruments from formulas, with no recorded audio. Each
 * builder fills a vector of doubles, from oscillators, seeded noise, filters or a delay line, and
 * hands it to makeInstrument, which levels it, converts it to PCM and tunes it. The sustained
 * sounds then get a loop over the whole sample and a volume envelope, while the percussive ones
 * fade to silence within the sample. Builders share no state, and their fixed seeds give the same
 * noise on each call.
 */
#include "tools/xmcompose/SampleSynth.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr double kPi = 3.14159265358979323846;
// Percussion passes this as a nominal pitch, whatever its own tones are. The looped waves multiply
// it by their frames per cycle to get a sample rate.
constexpr double kMiddleC = 261.6255653;

// Fixed pseudo-random sequence (xorshift32), the same on every machine.
class Noise
{
public:
    // Zero would be stuck, since shifts and xors of zero give zero again, so it is replaced by 1.
    explicit Noise(uint32_t seed) : m_state(seed ? seed : 1) {}
    double next()
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        // The state is never 0, so the result lies strictly between -1 and 1.
        return static_cast<double>(m_state) / 2147483648.0 - 1.0;
    }

private:
    uint32_t m_state;
};

// Simple state-variable filter (Chamberlin), enough to colour noise.
class Svf
{
public:
    Svf(double cutoffHz, double q, double rate) { set(cutoffHz, q, rate); }
    void set(double cutoffHz, double q, double rate)
    {
        // The cutoff is held to 0.24 of the rate because this kind of filter becomes unstable when
        // its coefficient grows too large. At 22050 Hz the ceiling is 5292 Hz.
        m_f = 2.0 * std::sin(kPi * std::min(cutoffHz, rate * 0.24) / rate);
        m_q = 1.0 / q;
    }
    // Advances the filter by one frame; the outputs are read afterwards. The order matters: low
    // takes the old band, high takes the new low and the old band, and band takes the new high.
    void process(double in)
    {
        m_low += m_f * m_band;
        m_high = in - m_low - m_q * m_band;
        m_band += m_f * m_high;
    }
    double low() const { return m_low; }
    double band() const { return m_band; }
    double high() const { return m_high; }

private:
    double m_f = 0.0;
    double m_q = 1.0;
    double m_low = 0.0;
    double m_band = 0.0;
    double m_high = 0.0;
};

// Scales the samples in place so that the largest magnitude equals target, and returns the peak
// from before. Silence is left alone, which avoids dividing by zero.
double normalisePeak(std::vector<double>& s, double target)
{
    double peak = 0.0;
    for (double v : s)
    {
        peak = std::max(peak, std::fabs(v));
    }
    if (peak > 0.0)
    {
        for (double& v : s)
        {
            v *= target / peak;
        }
    }
    return peak;
}

// Shared last step of the builders. It takes data by value, so levelling it does not touch the
// caller's vector. The peak of 0.97 becomes about 31784 in PCM, a little below full scale. The
// samples are stored as int16_t whichever way sixteenBit is set; the flag is only recorded here.
XmInstrument makeInstrument(const char* name, std::vector<double> data, double rate, double pitchHz, bool sixteenBit,
                            uint8_t volume, uint8_t panning)
{
    normalisePeak(data, 0.97);
    XmInstrument ins;
    ins.name = name;
    XmSample s;
    s.name = name;
    s.data = SampleSynth::toPcm(data, 1.0);
    s.sixteenBit = sixteenBit;
    s.volume = volume;
    s.panning = panning;
    XmModule::tuneSample(s, rate, pitchHz);
    ins.samples.push_back(s);
    return ins;
}

// Needs an instrument that already holds a sample, and must follow any trimming, because the loop
// length is taken from the stored frame count.
void loopWhole(XmInstrument& ins)
{
    XmSample& s = ins.samples[0];
    s.loop = XmLoop::Forward;
    s.loopStart = 0;
    s.loopLength = static_cast<uint32_t>(s.data.size());
}

// Volume envelope from (tick, value) pairs with a sustain point.
XmEnvelope envelope(std::initializer_list<XmEnvelopePoint> points, int sustainPoint)
{
    XmEnvelope env;
    env.points = points;
    env.enabled = true;
    if (sustainPoint >= 0)
    {
        env.sustain = true;
        env.sustainPoint = static_cast<uint8_t>(sustainPoint);
    }
    return env;
}

// A loop of `length` frames holding band-limited sawtooth voices. Each voice makes an integer
// number of cycles over the loop, so the loop joins seamlessly; detuned voices beat gently.
std::vector<double> sawLoop(int length, const std::vector<int>& cycles, const std::vector<double>& weights,
                            int harmonics, double rolloff, uint32_t seed)
{
    std::vector<double> out(length, 0.0);
    Noise noise(seed);
    for (size_t v = 0; v < cycles.size(); ++v)
    {
        // The random start, between 0 and 2 pi, keeps the voices from all peaking at frame 0.
        // Multiplying it by h below shifts the partials together, so the voice moves in time but
        // keeps its shape.
        const double phase = (noise.next() + 1.0) * kPi;
        for (int h = 1; h <= harmonics; ++h)
        {
            // A rolloff of 1 gives the plain sawtooth spectrum; a larger one weakens the high
            // partials and sounds darker.
            const double amp = weights[v] / std::pow(static_cast<double>(h), rolloff);
            const double w = 2.0 * kPi * cycles[v] * h / length;
            for (int i = 0; i < length; ++i)
            {
                out[i] += amp * std::sin(w * i + phase * h);
            }
        }
    }
    return out;
}

} // namespace

std::vector<int16_t> SampleSynth::toPcm(const std::vector<double>& samples, double gain)
{
    std::vector<int16_t> out(samples.size());
    for (size_t i = 0; i < samples.size(); ++i)
    {
        // Clamping comes before the conversion because a value outside the int16_t range would not
        // survive the cast. With gain 1, an input of 1.0 gives 32767.
        const double v = std::clamp(samples[i] * gain * 32767.0, -32768.0, 32767.0);
        out[i] = static_cast<int16_t>(std::lround(v));
    }
    return out;
}

XmInstrument SampleSynth::kick()
{
    const double rate = 22050.0;
    const int n = static_cast<int>(rate * 0.42);
    std::vector<double> s(n);
    double phase = 0.0;
    Noise noise(11);
    for (int i = 0; i < n; ++i)
    {
        const double t = i / rate;
        const double freq = 46.0 + 120.0 * std::exp(-t / 0.03) + 40.0 * std::exp(-t / 0.006);
        // The phase is summed frame by frame because the pitch moves, from 206 Hz at the start
        // down towards 46 Hz. Multiplying the current frequency by t would bend the pitch wrongly.
        phase += 2.0 * kPi * freq / rate;
        // The attack starts at 0.3 and is full after 1.4 ms, which keeps the hit sharp.
        const double body = std::sin(phase) * std::exp(-t / 0.22) * std::min(1.0, t / 0.002 + 0.3);
        const double click = noise.next() * std::exp(-t / 0.0025) * 0.5;
        // A linear ramp over the last 60 ms brings the decay to silence, so the sample does not
        // end in a click.
        const double fadeTail = t > 0.36 ? std::max(0.0, 1.0 - (t - 0.36) / 0.06) : 1.0;
        // tanh rounds off the sum of body and click instead of cutting it flat, and the fade comes
        // after it so that it still reaches zero.
        s[i] = std::tanh(1.6 * (body + click)) * fadeTail;
    }
    return makeInstrument("kick", s, rate, kMiddleC, true, 64, 128);
}

XmInstrument SampleSynth::snare()
{
    const double rate = 22050.0;
    const int n = static_cast<int>(rate * 0.3);
    std::vector<double> s(n);
    Noise noise(23);
    Svf hp(1800.0, 0.8, rate);
    double phase1 = 0.0;
    double phase2 = 0.0;
    for (int i = 0; i < n; ++i)
    {
        const double t = i / rate;
        // The lower tone drops from 240 Hz to 180 Hz, while the second one stays at 330 Hz.
        phase1 += 2.0 * kPi * (180.0 + 60.0 * std::exp(-t / 0.01)) / rate;
        phase2 += 2.0 * kPi * 330.0 / rate;
        const double tone = (std::sin(phase1) + 0.5 * std::sin(phase2)) * std::exp(-t / 0.045);
        hp.process(noise.next());
        // The rattle outlasts the tone, with a decay time of 90 ms against 45 ms.
        const double rattle = (hp.high() * 0.8 + hp.band() * 0.4) * std::exp(-t / 0.09);
        const double fadeTail = t > 0.25 ? std::max(0.0, 1.0 - (t - 0.25) / 0.05) : 1.0;
        s[i] = std::tanh(1.3 * (0.8 * tone + rattle)) * fadeTail;
    }
    return makeInstrument("snare", s, rate, kMiddleC, true, 64, 128);
}

XmInstrument SampleSynth::clap()
{
    const double rate = 22050.0;
    const int n = static_cast<int>(rate * 0.32);
    std::vector<double> s(n);
    Noise noise(37);
    Svf bp(1300.0, 2.0, rate);
    for (int i = 0; i < n; ++i)
    {
        const double t = i / rate;
        double env = std::exp(-std::max(0.0, t - 0.022) / 0.09);
        for (double burst : {0.0, 0.009, 0.017})
        {
            if (t >= burst && t < burst + 0.009)
            {
                env = std::max(env, std::exp(-(t - burst) / 0.003) * 1.2);
            }
        }
        // The filter is fed on each frame whatever the envelope does, so its ringing runs on
        // unbroken from burst to burst.
        bp.process(noise.next());
        const double fadeTail = t > 0.27 ? std::max(0.0, 1.0 - (t - 0.27) / 0.05) : 1.0;
        s[i] = bp.band() * env * fadeTail;
    }
    return makeInstrument("clap", s, rate, kMiddleC, true, 60, 120);
}

namespace
{

// Metallic hat source: six detuned square waves (the classic analogue cymbal recipe) and
// noise, high-passed.
std::vector<double> metal(double rate, double seconds, double decay, uint32_t seed, double highpass)
{
    const int n = static_cast<int>(rate * seconds);
    std::vector<double> s(n);
    Noise noise(seed);
    Svf hp1(highpass, 0.7, rate);
    // Two filters in series make the cut below the corner steeper than one could.
    Svf hp2(highpass, 0.7, rate);
    const double freqs[6] = {205.3, 304.4, 369.6, 522.7, 540.0, 800.0};
    double phases[6] = {0, 0, 0, 0, 0, 0};
    for (int i = 0; i < n; ++i)
    {
        const double t = i / rate;
        double sq = 0.0;
        for (int k = 0; k < 6; ++k)
        {
            // Phases count in cycles, not radians, so the fractional part below tells which half
            // of the square wave is playing. The first oscillator runs at 205.3 * 1.7, about 349
            // Hz.
            phases[k] += freqs[k] * 1.7 / rate;
            sq += (phases[k] - std::floor(phases[k])) < 0.5 ? 1.0 : -1.0;
        }
        const double src = sq / 6.0 * 0.6 + noise.next() * 0.6;
        hp1.process(src);
        hp2.process(hp1.high());
        const double env = std::exp(-t / decay) * std::min(1.0, t / 0.0005);
        // The fade covers the last 15 percent of whatever length is asked for, so short and long
        // hats both end at silence.
        const double fadeTail = t > seconds * 0.85 ? std::max(0.0, (seconds - t) / (seconds * 0.15)) : 1.0;
        s[i] = hp2.high() * env * fadeTail;
    }
    return s;
}

} // namespace

XmInstrument SampleSynth::closedHat()
{
    const double rate = 44100.0;
    return makeInstrument("closed hat", metal(rate, 0.09, 0.03, 41, 7000.0), rate, kMiddleC, true, 40, 160);
}

XmInstrument SampleSynth::openHat()
{
    const double rate = 44100.0;
    return makeInstrument("open hat", metal(rate, 0.42, 0.13, 43, 6500.0), rate, kMiddleC, false, 36, 96);
}

XmInstrument SampleSynth::crash()
{
    const double rate = 32000.0;
    const int n = static_cast<int>(rate * 1.6);
    std::vector<double> s(n);
    Noise noise(47);
    Svf hp(3500.0, 0.7, rate);
    Svf body(5200.0, 1.2, rate);
    // The same rate and duration as above give the same frame count, which the indexing in the
    // loop relies on. This layer brings its own decay and fade.
    const std::vector<double> shimmer = metal(rate, 1.6, 0.5, 53, 4000.0);
    for (int i = 0; i < n; ++i)
    {
        const double t = i / rate;
        hp.process(noise.next());
        body.process(hp.high());
        const double env = std::exp(-t / 0.45) * std::min(1.0, t / 0.002);
        const double fadeTail = t > 1.35 ? std::max(0.0, (1.6 - t) / 0.25) : 1.0;
        s[i] = (hp.high() * 0.5 + body.band() * 0.5) * env * fadeTail + shimmer[i] * 0.8;
    }
    return makeInstrument("crash", s, rate, kMiddleC, false, 44, 150);
}

XmInstrument SampleSynth::tom()
{
    const double rate = 22050.0;
    const int n = static_cast<int>(rate * 0.45);
    std::vector<double> s(n);
    double phase = 0.0;
    Noise noise(59);
    for (int i = 0; i < n; ++i)
    {
        const double t = i / rate;
        // The pitch glides from 180 Hz down to 110 Hz, again through a summed phase.
        phase += 2.0 * kPi * (110.0 + 70.0 * std::exp(-t / 0.05)) / rate;
        const double fadeTail = t > 0.38 ? std::max(0.0, (0.45 - t) / 0.07) : 1.0;
        s[i] = std::tanh(1.4 * (std::sin(phase) * std::exp(-t / 0.16) + noise.next() * 0.2 * std::exp(-t / 0.01))) *
               fadeTail;
    }
    return makeInstrument("tom", s, rate, kMiddleC, true, 56, 128);
}

XmInstrument SampleSynth::tick()
{
    // A wood block: two inharmonic partials with a very short decay.
    const double rate = 22050.0;
    const int n = static_cast<int>(rate * 0.09);
    std::vector<double> s(n);
    Noise noise(61);
    for (int i = 0; i < n; ++i)
    {
        const double t = i / rate;
        // Fixed frequencies allow the sine to be taken straight from t. The higher partial dies
        // sooner, leaving the 1250 Hz tone for the end.
        const double v = std::sin(2.0 * kPi * 1250.0 * t) * std::exp(-t / 0.018) +
                         0.5 * std::sin(2.0 * kPi * 3380.0 * t) * std::exp(-t / 0.007) +
                         0.3 * noise.next() * std::exp(-t / 0.0015);
        const double fadeTail = t > 0.075 ? std::max(0.0, (0.09 - t) / 0.015) : 1.0;
        s[i] = v * fadeTail;
    }
    return makeInstrument("wood block", s, rate, kMiddleC, true, 48, 128);
}

XmInstrument SampleSynth::noiseSweep()
{
    // Looped band-passed noise, swept upwards with portamento and volume slides in the pattern.
    const double rate = 22050.0;
    const int n = 8192;
    std::vector<double> s(n);
    Noise noise(67);
    Svf bp(2500.0, 1.5, rate);
    // Run the filter once through to settle, then record; cross-fade the seam.
    for (int i = 0; i < n; ++i)
    {
        bp.process(noise.next());
    }
    for (int i = 0; i < n; ++i)
    {
        bp.process(noise.next());
        s[i] = bp.band();
    }
    const int fade = 512;
    for (int i = 0; i < fade; ++i)
    {
        const double a = static_cast<double>(i) / fade;
        // The head is blended with the frames that will be cut from the tail. Frame 0 becomes old
        // frame 7680, which directly followed frame 7679, the last one kept, so the loop runs on
        // without a jump.
        s[i] = s[i] * a + s[n - fade + i] * (1.0 - a);
    }
    s.resize(n - fade);
    XmInstrument ins = makeInstrument("noise sweep", s, rate, kMiddleC, false, 48, 128);
    loopWhole(ins);
    // Both points hold 64, so the envelope leaves the level flat.
    ins.volumeEnvelope = envelope({{0, 64}, {4, 64}}, 1);
    ins.fadeout = 0x200;
    return ins;
}

XmInstrument SampleSynth::bass()
{
    // One cycle of 256 frames: a saw with a strong sine sub, rolled off for warmth.
    const int length = 256;
    std::vector<double> s = sawLoop(length, {1}, {1.0}, 40, 1.25, 71);
    for (int i = 0; i < length; ++i)
    {
        // The sub makes exactly one cycle over the table, so the loop still closes.
        s[i] += 0.6 * std::sin(2.0 * kPi * i / length);
    }
    // Cycle of 256 frames at rate 256 * f sounds at f.
    XmInstrument ins = makeInstrument("bass", s, 256.0 * kMiddleC, kMiddleC, true, 64, 128);
    loopWhole(ins);
    // Sustain index 3 is the last point, so a held note settles at 42 after its initial drop.
    ins.volumeEnvelope = envelope({{0, 64}, {6, 54}, {30, 42}, {31, 42}}, 3);
    ins.fadeout = 0x900;
    return ins;
}

XmInstrument SampleSynth::pad()
{
    // Five detuned saws over a 8192-frame loop; the centre voice makes 128 cycles.
    const int length = 8192;
    std::vector<double> s = sawLoop(length, {126, 127, 128, 129, 130}, {0.5, 0.8, 1.0, 0.8, 0.5}, 22, 1.4, 73);
    // 128 cycles in 8192 frames is 64 frames per cycle, hence the rate. At middle C the loop lasts
    // about 0.49 s, and neighbouring voices, one cycle apart, beat about twice a second.
    XmInstrument ins = makeInstrument("pad", s, 64.0 * kMiddleC, kMiddleC, true, 64, 128);
    loopWhole(ins);
    // The volume starts from zero and peaks at tick 28, which gives the slow swell.
    ins.volumeEnvelope = envelope({{0, 0}, {28, 64}, {60, 54}, {61, 54}}, 3);
    ins.fadeout = 0x0A0;
    return ins;
}

XmInstrument SampleSynth::lead()
{
    // Two saws a few cents apart and a square an octave down for body.
    const int length = 8192;
    std::vector<double> s = sawLoop(length, {128, 129}, {1.0, 0.7}, 16, 1.0, 79);
    for (int h = 1; h <= 15; h += 2)
    {
        // 64 cycles is half of the main voice's 128, hence the octave below. Using only odd
        // partials weighted 1 / h builds a square wave.
        const double w = 2.0 * kPi * 64 * h / length;
        for (int i = 0; i < length; ++i)
        {
            s[i] += 0.45 * std::sin(w * i) / h;
        }
    }
    XmInstrument ins = makeInstrument("lead", s, 64.0 * kMiddleC, kMiddleC, true, 64, 128);
    loopWhole(ins);
    ins.volumeEnvelope = envelope({{0, 20}, {2, 64}, {24, 50}, {25, 50}}, 3);
    ins.fadeout = 0x300;
    ins.vibratoType = 0;
    ins.vibratoSweep = 40;
    ins.vibratoDepth = 3;
    ins.vibratoRate = 28;
    return ins;
}

XmInstrument SampleSynth::chipLead()
{
    // A square wave, band-limited, one cycle of 128 frames; symmetric, so stacked chip
    // voices do not pile their peaks up on one side.
    const int length = 128;
    std::vector<double> s(length, 0.0);
    // Odd partials only make the second half of the cycle the negative of the first. The highest,
    // 15, is far below the 64 that 128 frames can carry.
    for (int h = 1; h <= 15; h += 2)
    {
        const double amp = 1.0 / h;
        for (int i = 0; i < length; ++i)
        {
            s[i] += amp * std::sin(2.0 * kPi * h * i / length);
        }
    }
    XmInstrument ins = makeInstrument("chip", s, 128.0 * kMiddleC, kMiddleC, true, 64, 128);
    loopWhole(ins);
    ins.volumeEnvelope = envelope({{0, 64}, {10, 44}, {11, 44}}, 2);
    ins.fadeout = 0x600;
    return ins;
}

XmInstrument SampleSynth::pluck()
{
    // Karplus-Strong string: a burst of noise circulating in a damped delay line.
    const double rate = 22050.0;
    const int delay = 84;
    const int n = static_cast<int>(rate * 0.9);
    std::vector<double> line(delay);
    Noise noise(83);
    for (double& v : line)
    {
        v = noise.next();
    }
    // Soften the excitation a little.
    for (int pass = 0; pass < 2; ++pass)
    {
        // Working in place means that each value averages in its already smoothed neighbour, so
        // the effect reaches further than two frames.
        for (int i = 1; i < delay; ++i)
        {
            line[i] = 0.5 * (line[i] + line[i - 1]);
        }
    }
    std::vector<double> s(n);
    int pos = 0;
    double previous = 0.0;
    for (int i = 0; i < n; ++i)
    {
        const double current = line[pos];
        // Averaging two neighbouring frames dulls the high partials on each trip round the line,
        // and 0.9985 makes the whole string die away slowly.
        const double next = 0.5 * (current + previous) * 0.9985;
        previous = current;
        // The slot just read is overwritten and comes round again 84 frames later, which sets the
        // pitch.
        line[pos] = next;
        pos = (pos + 1) % delay;
        const double t = i / rate;
        const double fadeTail = t > 0.8 ? std::max(0.0, (0.9 - t) / 0.1) : 1.0;
        s[i] = current * fadeTail;
    }
    // Remove the DC the noise burst leaves behind.
    double mean = 0.0;
    for (double v : s)
        mean += v;
    mean /= n;
    for (int i = 0; i < n; ++i)
    {
        const double t = i / rate;
        // The offset is faded with the same ramp as the sound; subtracting it in full would leave
        // the tail at -mean and cause a click.
        s[i] -= mean * (t > 0.8 ? std::max(0.0, (0.9 - t) / 0.1) : 1.0);
    }
    // The averaging adds half a frame to the loop, so the pitch is 22050 / 84.5, about 261 Hz.
    return makeInstrument("pluck", s, rate, rate / (delay + 0.5), true, 64, 128);
}

XmInstrument SampleSynth::electricPiano()
{
    // Two-operator FM at 1:1 with a decaying index, plus a quiet tine partial at 14:1.
    const double rate = 22050.0;
    const double f = kMiddleC;
    const int n = static_cast<int>(rate * 1.3);
    std::vector<double> s(n);
    for (int i = 0; i < n; ++i)
    {
        const double t = i / rate;
        // The index falls from 2.0 towards 0.4, so the attack is bright and the note mellows as it
        // rings.
        const double index = 0.4 + 1.6 * std::exp(-t / 0.25);
        const double mod = std::sin(2.0 * kPi * f * t);
        const double carrier = std::sin(2.0 * kPi * f * t + index * mod);
        const double tine = 0.25 * std::sin(2.0 * kPi * f * 14.0 * t) * std::exp(-t / 0.03);
        const double env = std::exp(-t / 0.9) * std::min(1.0, t / 0.002);
        const double fadeTail = t > 1.1 ? std::max(0.0, (1.3 - t) / 0.2) : 1.0;
        s[i] = (carrier + tine) * env * fadeTail;
    }
    XmInstrument ins = makeInstrument("electric piano", s, rate, f, true, 64, 128);
    // A flat envelope leaves the dying away of a held note to the sample itself, which is not
    // looped.
    ins.volumeEnvelope = envelope({{0, 64}, {1, 64}}, 1);
    ins.fadeout = 0x280;
    return ins;
}
