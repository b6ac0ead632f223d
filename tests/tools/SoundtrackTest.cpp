/*
 * Checks the committed XM module both as a file and as played music. One test composes the song
 * afresh and compares its bytes with the file. The others share a fixture that loads the file into
 * libopenmpt anew for each test and keeps what the loader logged. They then check that log and the
 * format, the duration, the row on which each timeline section starts, and the levels of the
 * rendered sound. The section times come from SongComposer's timeline, so the composer and the
 * player are held to the same schedule.
 */
#include <libopenmpt/libopenmpt.h>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/xmcompose/SongComposer.h"

namespace
{

std::vector<uint8_t> committedModule()
{
    // A file that can't be opened yields an empty vector instead of an error, so callers have to
    // check the size.
    std::ifstream in(std::string(QUORVINAL_SOURCE_DIR) + "/resources/dezazerudiv.xm", std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void collectLog(const char* message, void* user)
{
    // The user pointer is the &m_log that SetUp hands to libopenmpt; the message is copied into a
    // string of its own.
    static_cast<std::vector<std::string>*>(user)->push_back(message);
}

// The module as libopenmpt sees it, with every message its loader logged.
class SoundtrackTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_bytes = committedModule();
        ASSERT_FALSE(m_bytes.empty()) << "resources/dezazerudiv.xm is missing";
        int error = 0;
        m_module = openmpt_module_create_from_memory2(m_bytes.data(), m_bytes.size(), &collectLog, &m_log, nullptr,
                                                      nullptr, &error, nullptr, nullptr);
        ASSERT_NE(m_module, nullptr) << "libopenmpt error " << error;
    }
    void TearDown() override
    {
        // GoogleTest runs TearDown even after a fatal failure in SetUp, so the module can still be
        // null here.
        if (m_module)
        {
            openmpt_module_destroy(m_module);
        }
    }

    std::vector<uint8_t> m_bytes;
    std::vector<std::string> m_log;
    openmpt_module* m_module = nullptr;
};

TEST(SoundtrackGenerator, RegeneratesTheCommittedModuleByteForByte)
{
    SongComposer composer;
    std::string error;
    const std::vector<uint8_t> generated = composer.compose().serialize(&error);
    ASSERT_TRUE(error.empty()) << error;
    const std::vector<uint8_t> committed = committedModule();
    ASSERT_EQ(generated.size(), committed.size()) << "run quorvinal-compose and commit resources/dezazerudiv.xm";
    size_t firstDifference = 0;
    // The sizes were asserted equal above, so the one bound covers both vectors.
    while (firstDifference < generated.size() && generated[firstDifference] == committed[firstDifference])
    {
        ++firstDifference;
    }
    EXPECT_EQ(firstDifference, generated.size()) << "first different byte";
    // A few hundred kilobytes at most.
    EXPECT_LT(committed.size(), 400u * 1024u);
}

TEST_F(SoundtrackTest, LoadsAsAnXmWithoutAnyWarning)
{
    for (const std::string& line : m_log)
    {
        // Non-fatal, so one run lists every logged message.
        ADD_FAILURE() << "libopenmpt logged: " << line;
    }
    // libopenmpt hands this string over to the caller, who must free it after the comparison.
    const char* type = openmpt_module_get_metadata(m_module, "type");
    EXPECT_STREQ(type, "xm");
    openmpt_free_string(type);
    EXPECT_EQ(openmpt_module_get_num_channels(m_module), SongComposer::kChannels);
    EXPECT_GE(openmpt_module_get_num_instruments(m_module), 6) << "drums, bass, pads and a lead at least";
}

TEST_F(SoundtrackTest, LengthCoversTheTimeline)
{
    const double seconds = openmpt_module_get_duration_seconds(m_module);
    EXPECT_GE(seconds, 311.0);
    EXPECT_LE(seconds, 320.0);
}

TEST_F(SoundtrackTest, EveryTimelineMomentFallsOnARowBoundary)
{
    // Walk the order list and find the row that starts at each moment; the time libopenmpt
    // gives for that row must be the moment itself.
    std::vector<int> moments;
    for (const SongComposer::Section& s : SongComposer::timeline())
    {
        moments.push_back(s.startMs);
    }
    moments.push_back(311000);
    for (int ms : moments)
    {
        const int wantedRow = ms / 125; // 8 rows a second
        ASSERT_EQ(wantedRow * 125, ms);
        int row = 0;
        bool found = false;
        const int orders = openmpt_module_get_num_orders(m_module);
        for (int o = 0; o < orders && !found; ++o)
        {
            const int rows =
                openmpt_module_get_pattern_num_rows(m_module, openmpt_module_get_order_pattern(m_module, o));
            // Here row counts the rows of all orders before o, so wantedRow - row is the row
            // within this order's pattern. The moment at 14000 ms is row 112 of the song; if the
            // earlier orders hold 112 rows, it is row 0 of this one.
            if (wantedRow < row + rows)
            {
                const double at = openmpt_module_set_position_order_row(m_module, o, wantedRow - row);
                EXPECT_NEAR(at, ms / 1000.0, 1e-6) << "moment " << ms << " ms";
                found = true;
            }
            row += rows;
        }
        EXPECT_TRUE(found) << "no row at " << ms << " ms";
        // The moments where the picture changes open a new pattern.
        if (found && ms < 311000)
        {
            // Relies on the seek above having left the module at this moment's row.
            EXPECT_EQ(openmpt_module_get_current_row(m_module), 0) << "moment " << ms << " ms";
        }
    }
}

TEST_F(SoundtrackTest, SectionsAreAudibleAndNothingClips)
{
    // Render the whole song at 44100 Hz stereo with libopenmpt's default settings.
    std::vector<float> left;
    std::vector<float> right;
    std::vector<float> l(4096);
    std::vector<float> r(4096);
    for (;;)
    {
        const size_t n = openmpt_module_read_float_stereo(m_module, 44100, l.size(), l.data(), r.data());
        if (n == 0)
        {
            break;
        }
        left.insert(left.end(), l.begin(), l.begin() + static_cast<long>(n));
        right.insert(right.end(), r.begin(), r.begin() + static_cast<long>(n));
    }
    ASSERT_GT(left.size(), 311u * 44100u);
    auto levels = [&](int fromMs, int toMs, double& peakDb, double& rmsDb)
    {
        // 44.1 frames per ms, multiplied before dividing to stay in integers: 14000 ms is frame
        // 617400.
        const size_t a = static_cast<size_t>(fromMs) * 441 / 10;
        const size_t b = std::min(left.size(), static_cast<size_t>(toMs) * 441 / 10);
        double peak = 0.0;
        double sum = 0.0;
        for (size_t i = a; i < b; ++i)
        {
            peak = std::max({peak, std::fabs(static_cast<double>(left[i])), std::fabs(static_cast<double>(right[i]))});
            sum += static_cast<double>(left[i]) * left[i] + static_cast<double>(right[i]) * right[i];
        }
        // The floors here and below keep log10 finite on pure silence, which reads as -240 dB.
        peakDb = 20.0 * std::log10(std::max(peak, 1e-12));
        // The sum holds squares from both channels, hence the factor 2 and 10 instead of 20 before
        // the logarithm.
        rmsDb = 10.0 * std::log10(std::max(sum / (2.0 * std::max<size_t>(b - a, 1)), 1e-24));
    };
    double peak = 0.0;
    double rms = 0.0;
    // The end is clamped to the rendered length, so this covers the whole song.
    levels(0, 320000, peak, rms);
    EXPECT_LE(peak, -0.5) << "clipping margin";
    levels(14000, 307000, peak, rms);
    EXPECT_GE(rms, -21.0) << "body of the song";
    EXPECT_LE(rms, -12.0) << "body of the song";
    // Every section up to the final fade carries music, the calm title cards included; the
    // ring-out after 311 s may die away.
    for (const SongComposer::Section& s : SongComposer::timeline())
    {
        if (s.startMs >= 311000)
        {
            continue;
        }
        levels(s.startMs, s.endMs, peak, rms);
        EXPECT_GT(rms, -30.0) << s.name;
        EXPECT_LT(rms, -10.0) << s.name;
        // No second of the section is silent.
        for (int ms = s.startMs; ms + 1000 <= s.endMs; ms += 1000)
        {
            levels(ms, ms + 1000, peak, rms);
            EXPECT_GT(rms, -40.0) << s.name << " at " << ms << " ms";
        }
    }
}

} // namespace
