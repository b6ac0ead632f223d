/*
 * Turns an in-memory module into the bytes of an XM file and, separately, walks an existing file's
 * headers to work out its declared length. Serializing validates the whole model first, so the
 * writing code can narrow counts and emit fixed-size headers without further checks. It then
 * appends header, patterns and instruments in file order through a little-endian writer on one
 * shared output vector. The length walk uses no model, only size fields read from the file; it has
 * the byte layout in common with the writer, so a layout change must reach both.
 */
#include "tools/xmcompose/XmModule.h"

#include <cmath>
#include <cstring>

namespace
{

// Appends little-endian fields to a vector it only references, so that vector must outlive the
// writer. Code holding the same vector may append to it directly between calls without upsetting
// the byte order.
class ByteWriter
{
public:
    explicit ByteWriter(std::vector<uint8_t>& out) : m_out(out) {}
    void u8(unsigned v) { m_out.push_back(static_cast<uint8_t>(v & 0xFF)); }
    void u16(unsigned v)
    {
        u8(v);
        u8(v >> 8);
    }
    void u32(uint32_t v)
    {
        u16(v & 0xFFFF);
        u16(v >> 16);
    }
    // Fixed-width text, padded with zeros (cut when longer).
    void text(const std::string& s, size_t width)
    {
        // Text that fills the width gets no terminating zero: a 22-character name in a 22-byte
        // field is followed at once by the next field.
        for (size_t i = 0; i < width; ++i)
        {
            u8(i < s.size() ? static_cast<uint8_t>(s[i]) : 0);
        }
    }
    void zeros(size_t count) { m_out.insert(m_out.end(), count, 0); }
    size_t size() const { return m_out.size(); }

private:
    std::vector<uint8_t>& m_out;
};

// The message is dropped when the caller passed no string, which serialize() allows by default.
void fail(std::string* error, const std::string& text)
{
    if (error)
    {
        *error = text;
    }
}

// The checks also cover a disabled envelope, because its points are written either way. An
// envelope without points passes only while enabled, sustain and loop are all off.
bool validEnvelope(const XmEnvelope& env)
{
    if (env.points.size() > 12)
    {
        return false;
    }
    // Starting at the second point lets zero or one point pass without a comparison; ticks 0, 10,
    // 10 fail at the third.
    for (size_t i = 1; i < env.points.size(); ++i)
    {
        if (env.points[i].tick <= env.points[i - 1].tick)
        {
            return false;
        }
    }
    for (const XmEnvelopePoint& p : env.points)
    {
        if (p.value > 64)
        {
            return false;
        }
    }
    if (env.enabled && env.points.empty())
    {
        return false;
    }
    const size_t n = env.points.size();
    if (env.sustain && env.sustainPoint >= n)
    {
        return false;
    }
    // A loop may start and end on the same point. Testing the end against the count covers the
    // start too, since the start is at most the end.
    if (env.loop && (env.loopStart > env.loopEnd || env.loopEnd >= n))
    {
        return false;
    }
    return true;
}

// Emits 12 pairs, 48 bytes, whatever the number of points, which keeps the instrument header at
// its declared 263 bytes. The real count is written in a field of its own.
void writeEnvelopePoints(ByteWriter& w, const XmEnvelope& env)
{
    for (size_t i = 0; i < 12; ++i)
    {
        if (i < env.points.size())
        {
            w.u16(env.points[i].tick);
            w.u16(env.points[i].value);
        }
        else
        {
            w.u16(0);
            w.u16(0);
        }
    }
}

// Bits combine, so an enabled envelope with sustain but no loop gives 3.
uint8_t envelopeType(const XmEnvelope& env)
{
    return static_cast<uint8_t>((env.enabled ? 1 : 0) | (env.sustain ? 2 : 0) | (env.loop ? 4 : 0));
}

} // namespace

// Stops at the first broken limit, so the message names one problem. Sizes are tested before what
// relies on them, such as a pattern's cell count before its cells.
bool XmModule::validate(std::string* error) const
{
    if (m_channels < 2 || m_channels > 32 || m_channels % 2 != 0)
    {
        fail(error, "channel count must be even and between 2 and 32");
        return false;
    }
    if (m_orders.empty() || m_orders.size() > 256)
    {
        fail(error, "the order list must hold 1 to 256 entries");
        return false;
    }
    if (m_patterns.empty() || m_patterns.size() > 256)
    {
        fail(error, "the module must hold 1 to 256 patterns");
        return false;
    }
    for (uint8_t order : m_orders)
    {
        if (order >= m_patterns.size())
        {
            fail(error, "an order names a pattern that does not exist");
            return false;
        }
    }
    if (m_restartPosition < 0 || static_cast<size_t>(m_restartPosition) >= m_orders.size())
    {
        fail(error, "restart position outside the order list");
        return false;
    }
    if (m_speed < 1 || m_speed > 31 || m_tempo < 32 || m_tempo > 255)
    {
        fail(error, "speed must be 1..31 and tempo 32..255");
        return false;
    }
    for (const XmPattern& p : m_patterns)
    {
        if (p.rows < 1 || p.rows > 256 || p.channels != m_channels ||
            p.cells.size() != static_cast<size_t>(p.rows) * p.channels)
        {
            fail(error, "a pattern has a wrong shape (1..256 rows, the module's channel count)");
            return false;
        }
        for (const XmCell& c : p.cells)
        {
            // Instrument numbers start at 1 because 0 means none, so a number equal to the
            // instrument count is still valid.
            if (c.note > 97 || c.instrument > m_instruments.size())
            {
                fail(error, "a cell holds an invalid note or instrument");
                return false;
            }
        }
    }
    if (m_instruments.size() > 128)
    {
        fail(error, "at most 128 instruments");
        return false;
    }
    for (const XmInstrument& ins : m_instruments)
    {
        if (ins.samples.size() > 16)
        {
            fail(error, "at most 16 samples per instrument");
            return false;
        }
        if (!validEnvelope(ins.volumeEnvelope) || !validEnvelope(ins.panningEnvelope))
        {
            fail(error, "an instrument envelope is invalid");
            return false;
        }
        if (ins.fadeout > 0xFFF || ins.vibratoType > 3 || ins.vibratoDepth > 15 || ins.vibratoRate > 63)
        {
            fail(error, "an instrument's fadeout or vibrato is out of range");
            return false;
        }
        for (uint8_t k : ins.keymap)
        {
            // An instrument without samples writes no keymap, so its entries are ignored.
            // Otherwise all 96 must be valid, even for notes that no pattern plays.
            if (!ins.samples.empty() && k >= ins.samples.size())
            {
                fail(error, "an instrument keymap names a missing sample");
                return false;
            }
        }
        for (const XmSample& s : ins.samples)
        {
            if (s.volume > 64)
            {
                fail(error, "sample volume above 64");
                return false;
            }
            // The sum is taken in 64 bits, as two large 32-bit values could wrap and pass. A loop
            // may end exactly at the end of the data: start 100 and length 28 fit 128 frames.
            if (s.loop != XmLoop::None &&
                (s.loopLength == 0 || s.loopStart + static_cast<uint64_t>(s.loopLength) > s.data.size()))
            {
                fail(error, "a sample loop lies outside its data");
                return false;
            }
        }
    }
    return true;
}

std::vector<uint8_t> XmModule::packPattern(const XmPattern& pattern)
{
    std::vector<uint8_t> out;
    for (const XmCell& c : pattern.cells)
    {
        // The top bit marks a packed cell and the low five bits say which fields follow. An empty
        // cell becomes the single byte 0x80; note 49 with instrument 1 becomes 0x83, 49, 1.
        uint8_t mask = 0x80;
        if (c.note)
            mask |= 0x01;
        if (c.instrument)
            mask |= 0x02;
        if (c.volume)
            mask |= 0x04;
        if (c.effect)
            mask |= 0x08;
        if (c.param)
            mask |= 0x10;
        // A reader tells the forms apart by the top bit of the first byte, so this one needs a
        // note below 0x80, which validate() ensures. No cell then exceeds five bytes: the largest
        // pattern, 256 rows by 32 channels, takes at most 40960 and fits the 16-bit size field.
        if (mask == 0x9F)
        {
            // All five fields: the unpacked form is one byte shorter.
            out.insert(out.end(), {c.note, c.instrument, c.volume, c.effect, c.param});
            continue;
        }
        out.push_back(mask);
        if (c.note)
            out.push_back(c.note);
        if (c.instrument)
            out.push_back(c.instrument);
        if (c.volume)
            out.push_back(c.volume);
        if (c.effect)
            out.push_back(c.effect);
        if (c.param)
            out.push_back(c.param);
    }
    return out;
}

void XmModule::tuneSample(XmSample& sample, double sampleRate, double pitchHz)
{
    // Rate at which C-4 must play the sample for it to sound at middle C.
    const double c4Rate = sampleRate * 261.6255653 / pitchHz;
    // Distance from the format's 8363 Hz base rate. Middle C recorded at 44100 Hz gives about
    // 28.78 semitones, or 3684 steps of 1/128, which split into relative note 29 and finetune -28.
    const double semitones = 12.0 * std::log2(c4Rate / 8363.0);
    long fine = std::lround(semitones * 128.0);
    // Rounds to the nearest semitone, with halves going up. Integer division truncates toward
    // zero, so negative values are negated first and use 63 instead of 64: -64 gives note 0, -65
    // gives note -1 with rest 63.
    long note = fine >= 0 ? (fine + 64) / 128 : -((-fine + 63) / 128);
    long rest = fine - note * 128; // -64..64
    if (rest > 127)
        rest = 127;
    if (rest < -128)
        rest = -128;
    sample.relativeNote = static_cast<int8_t>(note);
    sample.fineTune = static_cast<int8_t>(rest);
}

std::vector<uint8_t> XmModule::serialize(std::string* error) const
{
    std::vector<uint8_t> out;
    // Validation precedes any output, so a failure returns a vector that is still empty.
    if (!validate(error))
    {
        return out;
    }
    ByteWriter w(out);

    // Header.
    w.text("Extended Module: ", 17);
    w.text(m_name, 20);
    w.u8(0x1A);
    w.text(m_trackerName, 20);
    w.u16(0x0104);
    w.u32(276); // header size from this field on: 20 bytes of fields + 256 orders
    w.u16(static_cast<unsigned>(m_orders.size()));
    w.u16(static_cast<unsigned>(m_restartPosition));
    w.u16(static_cast<unsigned>(m_channels));
    w.u16(static_cast<unsigned>(m_patterns.size()));
    w.u16(static_cast<unsigned>(m_instruments.size()));
    w.u16(m_linearFrequencies ? 1 : 0);
    w.u16(static_cast<unsigned>(m_speed));
    w.u16(static_cast<unsigned>(m_tempo));
    // The order table takes 256 bytes whatever the song length; the count written above tells how
    // many entries are real.
    for (size_t i = 0; i < 256; ++i)
    {
        w.u8(i < m_orders.size() ? m_orders[i] : 0);
    }

    // Patterns.
    for (const XmPattern& p : m_patterns)
    {
        std::vector<uint8_t> packed = packPattern(p);
        bool allEmpty = true;
        for (const XmCell& c : p.cells)
        {
            allEmpty = allEmpty && c.empty();
        }
        // Packing alone would leave one 0x80 byte per cell, 512 bytes for 64 rows of 8 channels.
        // The row count is still written, so the pattern keeps its duration.
        if (allEmpty)
        {
            packed.clear(); // an empty pattern is stored without data
        }
        w.u32(9);
        w.u8(0);
        w.u16(static_cast<unsigned>(p.rows));
        w.u16(static_cast<unsigned>(packed.size()));
        out.insert(out.end(), packed.begin(), packed.end());
    }

    // Instruments, each followed by its sample headers and then its sample data.
    for (const XmInstrument& ins : m_instruments)
    {
        const bool hasSamples = !ins.samples.empty();
        // The size includes this field itself. Without samples the header ends after the sample
        // count, at byte 29, and the sample header size, keymap and envelopes are left out.
        w.u32(hasSamples ? 263 : 29);
        w.text(ins.name, 22);
        w.u8(0);
        w.u16(static_cast<unsigned>(ins.samples.size()));
        if (!hasSamples)
        {
            continue;
        }
        w.u32(40);
        for (uint8_t k : ins.keymap)
        {
            w.u8(k);
        }
        writeEnvelopePoints(w, ins.volumeEnvelope);
        writeEnvelopePoints(w, ins.panningEnvelope);
        w.u8(static_cast<unsigned>(ins.volumeEnvelope.points.size()));
        w.u8(static_cast<unsigned>(ins.panningEnvelope.points.size()));
        w.u8(ins.volumeEnvelope.sustainPoint);
        w.u8(ins.volumeEnvelope.loopStart);
        w.u8(ins.volumeEnvelope.loopEnd);
        w.u8(ins.panningEnvelope.sustainPoint);
        w.u8(ins.panningEnvelope.loopStart);
        w.u8(ins.panningEnvelope.loopEnd);
        w.u8(envelopeType(ins.volumeEnvelope));
        w.u8(envelopeType(ins.panningEnvelope));
        w.u8(ins.vibratoType);
        w.u8(ins.vibratoSweep);
        w.u8(ins.vibratoDepth);
        w.u8(ins.vibratoRate);
        w.u16(ins.fadeout);
        w.zeros(22);

        for (const XmSample& s : ins.samples)
        {
            const uint32_t bytesPerFrame = s.sixteenBit ? 2 : 1;
            const bool looped = s.loop != XmLoop::None;
            // Lengths and loop bounds are held in frames but stored in bytes, so 16-bit samples
            // double them: a loop at frame 100 is written as 200.
            w.u32(static_cast<uint32_t>(s.data.size()) * bytesPerFrame);
            w.u32(looped ? s.loopStart * bytesPerFrame : 0);
            w.u32(looped ? s.loopLength * bytesPerFrame : 0);
            w.u8(s.volume);
            w.u8(static_cast<uint8_t>(s.fineTune));
            w.u8(static_cast<unsigned>(s.loop) | (s.sixteenBit ? 0x10 : 0));
            w.u8(s.panning);
            w.u8(static_cast<uint8_t>(s.relativeNote));
            w.u8(0);
            w.text(s.name, 22);
        }
        // A second pass is needed because the headers of all the instrument's samples come before
        // the data of the first.
        for (const XmSample& s : ins.samples)
        {
            if (s.sixteenBit)
            {
                int16_t previous = 0;
                for (int16_t v : s.data)
                {
                    // The difference wraps to 16 bits, and decoding wraps back: from -30000 to
                    // 30000 the step 60000 is stored as -5536. The running value restarts at 0 for
                    // each sample.
                    w.u16(static_cast<uint16_t>(static_cast<int16_t>(v - previous)));
                    previous = v;
                }
            }
            else
            {
                int8_t previous = 0;
                for (int16_t v : s.data)
                {
                    // Reduced to 8 bits before differencing, so the decoded sum matches each
                    // reduced value and rounding errors don't build up.
                    const int8_t v8 = static_cast<int8_t>(v >> 8);
                    w.u8(static_cast<uint8_t>(static_cast<int8_t>(v8 - previous)));
                    previous = v8;
                }
            }
        }
    }
    return out;
}

// Sample data is measured but not required to be present, so the result can exceed `size`;
// comparing the two reveals a cut there. A cut that hides a later header returns 0 instead.
uint64_t XmModule::declaredLength(const uint8_t* bytes, size_t size, std::string& error)
{
    uint64_t at = 0;
    // Little-endian fields at `at + offset`; false when the file ends before them.
    auto field = [&](uint64_t offset, int width, uint64_t& value)
    {
        // Reads `at` by reference, so the same offsets serve each header as the walk advances.
        if (at + offset + width > size)
            return false;
        value = 0;
        for (int i = width - 1; i >= 0; --i)
            value = value << 8 | bytes[at + offset + i];
        return true;
    };
    auto cut = [&](const char* where)
    {
        error =
            std::string("the module is cut: the file ends inside ") + where + " (at byte " + std::to_string(size) + ")";
        return uint64_t{0};
    };
    static const char kSignature[] = "Extended Module: ";
    // The size test comes first, so memcmp never reads past a shorter buffer.
    if (size < 17 || std::memcmp(bytes, kSignature, 17) != 0)
    {
        error = "this is not an XM module (no \"Extended Module: \" signature)";
        return 0;
    }
    uint64_t headerSize = 0, patterns = 0, instruments = 0;
    if (!field(60, 4, headerSize) || !field(70, 2, patterns) || !field(72, 2, instruments))
        return cut("the module header");
    // The stored header size counts from byte 60, where its own field lies; a size of 276 puts the
    // first pattern at byte 336.
    at = 60 + headerSize;
    for (uint64_t p = 0; p < patterns; ++p)
    {
        uint64_t length = 0, packed = 0;
        if (!field(0, 4, length) || !field(7, 2, packed))
            return cut("a pattern header");
        at += length + packed;
    }
    for (uint64_t i = 0; i < instruments; ++i)
    {
        uint64_t length = 0, samples = 0, sampleHeader = 0;
        // The sample header size is read only when there are samples, since a 29-byte instrument
        // header may be the last thing in the file.
        if (!field(0, 4, length) || !field(27, 2, samples) || (samples > 0 && !field(29, 4, sampleHeader)))
            return cut("an instrument header");
        at += length;
        uint64_t data = 0;
        // Steps over the sample headers while adding up their data lengths, which can only be
        // skipped once the last header is passed.
        for (uint64_t k = 0; k < samples; ++k, at += sampleHeader)
        {
            uint64_t sampleLength = 0;
            if (!field(0, 4, sampleLength))
                return cut("a sample header");
            data += sampleLength;
        }
        at += data;
    }
    return at;
}
