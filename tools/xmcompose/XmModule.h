#pragma once

#include <cstdint>
#include <string>
#include <vector>

// An in-memory FastTracker 2 extended module (XM, version 0x0104) and its writer.
// The model holds exactly what the file stores; serialize() packs the patterns and
// delta-codes the samples.

// One pattern cell. note: 0 = none, 1..96 = C-0..B-7, 97 = key off. instrument: 0 = none.
// volume: the volume-column byte (0 = empty, 0x10..0x50 = set volume 0..64, 0x60.. = commands).
struct XmCell
{
    uint8_t note = 0;
    uint8_t instrument = 0;
    uint8_t volume = 0;
    uint8_t effect = 0;
    uint8_t param = 0;

    bool empty() const { return note == 0 && instrument == 0 && volume == 0 && effect == 0 && param == 0; }
};

struct XmPattern
{
    int rows = 64;
    int channels = 0;
    std::vector<XmCell> cells; // rows * channels, row-major

    XmPattern() = default;
    XmPattern(int rowCount, int channelCount)
        : rows(rowCount), channels(channelCount), cells(static_cast<size_t>(rowCount) * channelCount)
    {
    }
    XmCell& at(int row, int channel) { return cells[static_cast<size_t>(row) * channels + channel]; }
    const XmCell& at(int row, int channel) const { return cells[static_cast<size_t>(row) * channels + channel]; }
};

enum class XmLoop : uint8_t
{
    None = 0,
    Forward = 1,
    PingPong = 2
};

struct XmSample
{
    std::string name;
    std::vector<int16_t> data; // signed PCM; stored as 8-bit (value >> 8) unless sixteenBit
    bool sixteenBit = true;
    XmLoop loop = XmLoop::None;
    uint32_t loopStart = 0;  // in sample frames
    uint32_t loopLength = 0; // in sample frames
    uint8_t volume = 64;     // 0..64
    int8_t fineTune = 0;     // 1/128 semitone
    uint8_t panning = 128;   // 0..255
    int8_t relativeNote = 0; // semitones, C-4 plays at 8363 Hz when both are 0
};

struct XmEnvelopePoint
{
    uint16_t tick = 0;
    uint16_t value = 0; // 0..64
};

struct XmEnvelope
{
    std::vector<XmEnvelopePoint> points; // at most 12; ticks strictly increasing
    bool enabled = false;
    bool sustain = false;
    uint8_t sustainPoint = 0;
    bool loop = false;
    uint8_t loopStart = 0;
    uint8_t loopEnd = 0;
};

struct XmInstrument
{
    std::string name;
    std::vector<XmSample> samples; // at most 16
    uint8_t keymap[96] = {};       // sample index for each note
    XmEnvelope volumeEnvelope;
    XmEnvelope panningEnvelope;
    uint8_t vibratoType = 0; // 0 sine, 1 square, 2 ramp down, 3 ramp up
    uint8_t vibratoSweep = 0;
    uint8_t vibratoDepth = 0;
    uint8_t vibratoRate = 0;
    uint16_t fadeout = 0; // 0..0xFFF
};

class XmModule
{
public:
    std::string m_name;
    std::string m_trackerName = "Quorvinal xmcompose";
    int m_channels = 8; // even, 2..32
    int m_restartPosition = 0;
    bool m_linearFrequencies = true;
    int m_speed = 6;   // ticks per row
    int m_tempo = 125; // BPM
    std::vector<uint8_t> m_orders;
    std::vector<XmPattern> m_patterns;
    std::vector<XmInstrument> m_instruments;

    // The whole file. Returns an empty vector and sets `error` when the model breaks a limit
    // of the format (too many rows, orders, channels, samples, envelope points, ...).
    std::vector<uint8_t> serialize(std::string* error = nullptr) const;

    // The length in bytes that an XM file's own headers declare: the header, every pattern's
    // packed data, every instrument with its sample headers and sample data. A file shorter
    // than this was cut. 0, with `error` set, when the headers themselves are cut or are not
    // an XM module's.
    static uint64_t declaredLength(const uint8_t* bytes, size_t size, std::string& error);

    // Packs one pattern's cells as XM stores them (exposed for tests).
    static std::vector<uint8_t> packPattern(const XmPattern& pattern);

    // XM tuning of a sample whose waveform, played at `sampleRate`, sounds at `pitchHz`:
    // the relative note and finetune that make note C-4 sound at middle C (261.63 Hz).
    // For unpitched samples pass pitchHz = 261.6256 to have C-4 play at sampleRate.
    static void tuneSample(XmSample& sample, double sampleRate, double pitchHz);

private:
    bool validate(std::string* error) const;
};
