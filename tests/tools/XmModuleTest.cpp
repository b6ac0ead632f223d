#include "tools/xmcompose/XmModule.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{

uint16_t u16At(const std::vector<uint8_t>& b, size_t at)
{
    return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}
uint32_t u32At(const std::vector<uint8_t>& b, size_t at)
{
    return u16At(b, at) | (static_cast<uint32_t>(u16At(b, at + 2)) << 16);
}

// A two-channel module with one 2-row pattern and one instrument holding `sample`.
XmModule smallModule(const XmSample& sample)
{
    XmModule m;
    m.m_name = "test";
    m.m_channels = 2;
    m.m_speed = 6;
    m.m_tempo = 120;
    XmPattern p(2, 2);
    p.at(0, 0) = XmCell{49, 1, 0x50, 0, 0};
    m.m_patterns.push_back(p);
    m.m_orders = {0};
    XmInstrument ins;
    ins.name = "one";
    ins.samples.push_back(sample);
    m.m_instruments.push_back(ins);
    return m;
}

TEST(XmPatternPacking, CellsPackAsTheFormatStoresThem)
{
    struct Case
    {
        const char* what;
        XmCell cell;
        std::vector<uint8_t> packed;
    };
    const Case cases[] = {
        {"empty", XmCell{}, {0x80}},
        {"note only", XmCell{49, 0, 0, 0, 0}, {0x81, 49}},
        {"note, instrument, volume", XmCell{97, 0, 0x40, 0, 0}, {0x85, 97, 0x40}},
        {"effect with zero parameter", XmCell{0, 0, 0, 0x0A, 0}, {0x88, 0x0A}},
        {"arpeggio: effect 0, parameter only", XmCell{0, 0, 0, 0, 0x37}, {0x90, 0x37}},
        {"all five fields: stored unpacked", XmCell{1, 2, 0x10, 0x0F, 0x7D}, {1, 2, 0x10, 0x0F, 0x7D}},
    };
    for (const Case& c : cases)
    {
        XmPattern p(1, 2);
        p.at(0, 1) = c.cell;
        std::vector<uint8_t> expected = {0x80}; // channel 0 stays empty
        expected.insert(expected.end(), c.packed.begin(), c.packed.end());
        EXPECT_EQ(XmModule::packPattern(p), expected) << c.what;
    }
}

TEST(XmWriter, HeaderFieldsSitAtTheirOffsets)
{
    XmSample s;
    s.data = {0, 1000, -1000};
    const std::vector<uint8_t> b = smallModule(s).serialize();
    ASSERT_GT(b.size(), 336u);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 17), "Extended Module: ");
    EXPECT_EQ(std::string(b.begin() + 17, b.begin() + 21), "test");
    EXPECT_EQ(b[21], 0);
    EXPECT_EQ(b[37], 0x1A);
    EXPECT_EQ(u16At(b, 58), 0x0104);
    EXPECT_EQ(u32At(b, 60), 276u);
    EXPECT_EQ(u16At(b, 64), 1); // orders
    EXPECT_EQ(u16At(b, 68), 2); // channels
    EXPECT_EQ(u16At(b, 70), 1); // patterns
    EXPECT_EQ(u16At(b, 72), 1); // instruments
    EXPECT_EQ(u16At(b, 74), 1); // linear frequency table
    EXPECT_EQ(u16At(b, 76), 6);
    EXPECT_EQ(u16At(b, 78), 120);
    // The pattern follows the 256-entry order table: header length 9, 2 rows, packed size.
    EXPECT_EQ(u32At(b, 336), 9u);
    EXPECT_EQ(b[340], 0);
    EXPECT_EQ(u16At(b, 341), 2);
    // Row 0: a mask byte with note, instrument and volume, then an empty cell; row 1: two empty cells.
    EXPECT_EQ(u16At(b, 343), 4 + 1 + 2);
}

TEST(XmWriter, SamplesAreDeltaCoded)
{
    struct Case
    {
        bool sixteenBit;
        std::vector<int16_t> data;
        std::vector<uint8_t> stored;
    };
    const Case cases[] = {
        // 16-bit: differences as little-endian words, wrapping like the format does.
        {true, {0, 100, 50, -32768, 32767}, {0, 0, 100, 0, 0xCE, 0xFF, 0xCE, 0x7F, 0xFF, 0xFF}},
        // 8-bit: the high byte of each value, as byte differences.
        {false, {0, 0x1200, 0x0F00, -0x0100}, {0, 0x12, 0xFD, 0xF0}},
    };
    for (const Case& c : cases)
    {
        XmSample s;
        s.data = c.data;
        s.sixteenBit = c.sixteenBit;
        const std::vector<uint8_t> b = smallModule(s).serialize();
        ASSERT_GE(b.size(), c.stored.size());
        const std::vector<uint8_t> tail(b.end() - static_cast<long>(c.stored.size()), b.end());
        EXPECT_EQ(tail, c.stored) << (c.sixteenBit ? "16-bit" : "8-bit");
        // The sample header gives the length in bytes and the 16-bit flag.
        const size_t sampleHeader = b.size() - c.stored.size() - 40;
        EXPECT_EQ(u32At(b, sampleHeader), c.stored.size());
        EXPECT_EQ((b[sampleHeader + 14] & 0x10) != 0, c.sixteenBit);
    }
}

// The length a module's headers declare is the whole file; any cut shorter is seen, whether it
// falls in the sample data, a pattern or the headers.
TEST(XmLength, TheHeadersDeclareTheWholeFileAndACutIsSeen)
{
    XmSample sample;
    sample.data.assign(1000, 300);
    sample.sixteenBit = true;
    XmModule m = smallModule(sample);
    m.m_instruments.push_back(XmInstrument{}); // one without samples, as the format allows
    const std::vector<uint8_t> bytes = m.serialize();
    ASSERT_FALSE(bytes.empty());
    std::string error;
    EXPECT_EQ(XmModule::declaredLength(bytes.data(), bytes.size(), error), bytes.size()) << error;
    for (size_t size : {bytes.size() - 1, bytes.size() / 2, bytes.size() / 10, size_t{340}, size_t{80}})
    {
        error.clear();
        const uint64_t declared = XmModule::declaredLength(bytes.data(), size, error);
        EXPECT_TRUE(declared > size || (declared == 0 && error.find("the module is cut: the file ends inside") == 0))
            << size << ": " << declared << " " << error;
    }
    const char junk[] = "Extended Mod";
    EXPECT_EQ(XmModule::declaredLength(reinterpret_cast<const uint8_t*>(junk), sizeof junk, error), 0u);
    EXPECT_NE(error.find("not an XM module"), std::string::npos) << error;
}

TEST(XmWriter, ModelsThatBreakTheFormatAreRefused)
{
    XmSample good;
    good.data = std::vector<int16_t>(100, 0);
    struct Case
    {
        const char* what;
        XmModule module;
    };
    std::vector<Case> cases;
    {
        XmModule m = smallModule(good);
        m.m_channels = 3;
        for (XmPattern& p : m.m_patterns)
            p = XmPattern(2, 3);
        cases.push_back({"odd channel count", m});
    }
    {
        XmModule m = smallModule(good);
        m.m_orders = {1};
        cases.push_back({"order names a missing pattern", m});
    }
    {
        XmModule m = smallModule(good);
        m.m_patterns[0] = XmPattern(257, 2);
        cases.push_back({"pattern of 257 rows", m});
    }
    {
        XmSample s = good;
        s.loop = XmLoop::Forward;
        s.loopStart = 50;
        s.loopLength = 51;
        cases.push_back({"loop past the data", smallModule(s)});
    }
    {
        XmModule m = smallModule(good);
        XmEnvelope& env = m.m_instruments[0].volumeEnvelope;
        env.enabled = true;
        for (uint16_t i = 0; i < 13; ++i)
            env.points.push_back({static_cast<uint16_t>(i * 4), 32});
        cases.push_back({"13 envelope points", m});
    }
    {
        XmModule m = smallModule(good);
        m.m_patterns[0].at(1, 1).instrument = 2;
        cases.push_back({"cell names a missing instrument", m});
    }
    {
        XmModule m = smallModule(good);
        m.m_tempo = 300;
        cases.push_back({"tempo above 255", m});
    }
    for (const Case& c : cases)
    {
        std::string error;
        EXPECT_TRUE(c.module.serialize(&error).empty()) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

TEST(XmWriter, TuningPutsMiddleCOnNoteC4)
{
    struct Case
    {
        double rate;
        double pitch;
        int relativeNote;
        int fineTune;
    };
    // 12 * log2(rate * 261.6256 / pitch / 8363), split into whole semitones and 1/128ths.
    const Case cases[] = {
        {8363.0, 261.6256, 0, 0},     // C-4 plays at 8363 Hz by definition
        {16726.0, 261.6256, 12, 0},   // twice the rate: an octave up
        {22050.0, 261.6256, 17, -28}, // 16.7845 semitones = 17 - 27.5/128
        {8363.0, 523.2511, -12, 0},   // a sample an octave high is tuned down
    };
    for (const Case& c : cases)
    {
        XmSample s;
        XmModule::tuneSample(s, c.rate, c.pitch);
        EXPECT_EQ(s.relativeNote, c.relativeNote) << c.rate << " Hz";
        EXPECT_NEAR(s.fineTune, c.fineTune, 1) << c.rate << " Hz";
    }
}

} // namespace
