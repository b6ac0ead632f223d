/*
 * Tests the libopenmpt-backed sound library without hearing it: songs are loaded through the music
 * callbacks and the samples are pulled out by mix(), then compared by level, by position or sample
 * by sample. The calls follow one order throughout: choose the output, attach the callbacks, init,
 * load, play, mix. Expected sound comes from a second library instance playing the same module
 * from its start. Other tests swap the asset for damaged bytes, call things out of order, or
 * replace the device with a recording one to watch how queued sound is dropped and held.
 */
#include "music/OpenMptSoundLibrary.h"

#include <libopenmpt/libopenmpt.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "music/MusicCallbacks.h"
#include "tests/support/AssetOverride.h"
#include "tests/support/SoundTestSupport.h"

namespace
{

// The resource whose bytes AssetOverride replaces; loadSong("dezazerudiv.xm") then reads the
// replacement.
constexpr int kMusicResource = 125;
constexpr int kRate = 44100;

// A sound system with no device (output type 0), initialised and given the music callbacks:
// the tests pull its output through mix().
class SilentSoundTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The output has to be chosen before init; on an initialised system setOutput is refused
        // with kErrorBusy.
        ASSERT_TRUE(m_sound.setOutput(SoundLibrary::kOutputNone));
        ASSERT_TRUE(m_file.attachTo(m_sound));
        ASSERT_TRUE(m_sound.init(kRate, 32, 1));
        EXPECT_FALSE(m_sound.deviceOpen());
    }

    // Loads the module into a second, independent sound system and renders `frames` frames of
    // it at `volume`: the reference the tests compare against.
    static std::vector<int16_t> reference(int volume, int frames)
    {
        // Separate objects keep the stream position, volume and songs of the fixture out of the
        // reference. The file is declared before the library that calls back into it, so it is
        // destroyed after it.
        MusicCallbacks file;
        OpenMptSoundLibrary other;
        other.setOutput(SoundLibrary::kOutputNone);
        file.attachTo(other);
        other.init(kRate, 32, 1);
        MusicModule* song = other.loadSong("dezazerudiv.xm");
        // A function that returns a value cannot use ASSERT, so a failed load is recorded here and
        // the buffer stays all zeros.
        EXPECT_NE(song, nullptr);
        // Stereo samples are interleaved, so a frame takes two values.
        std::vector<int16_t> out(static_cast<size_t>(frames) * 2, 0);
        if (song)
        {
            other.setMasterVolume(song, volume);
            other.playSong(song);
            other.mix(out.data(), frames);
        }
        return out;
    }

    // Root mean square level in sample units. It is exactly 0 only when all samples are 0, which
    // is why the tests can compare it with 0.0 to prove silence.
    static double rms(const std::vector<int16_t>& s)
    {
        double sum = 0.0;
        for (int16_t v : s)
        {
            // Summed as double because the squares of a second of loud sound would overflow an
            // int.
            sum += static_cast<double>(v) * v;
        }
        // The minimum of 1 avoids dividing by zero; an empty buffer gives 0.
        return std::sqrt(sum / std::max<size_t>(s.size(), 1));
    }

    // Declared before m_sound so that it is destroyed after the library that uses its callbacks.
    MusicCallbacks m_file;
    OpenMptSoundLibrary m_sound;
};

TEST_F(SilentSoundTest, LoadsTheRealModuleThroughTheCallbacks)
{
    MusicModule* song = m_sound.loadSong("dezazerudiv.xm");
    ASSERT_NE(song, nullptr) << SoundLibrary::errorText(m_sound.getError());
    EXPECT_EQ(m_sound.getError(), 0);
    // The soundtrack runs with the demo's 311-second timeline and rings out briefly after it.
    EXPECT_GE(m_sound.songDuration(song), 311.0);
    EXPECT_LE(m_sound.songDuration(song), 320.0);
    // Loading alone does not start a song.
    EXPECT_FALSE(m_sound.isPlaying(song));
    EXPECT_TRUE(m_sound.freeSong(song));
}

TEST_F(SilentSoundTest, PlaybackAdvancesAndEndsWhenStopped)
{
    MusicModule* song = m_sound.loadSong("dezazerudiv.xm");
    ASSERT_NE(song, nullptr);
    ASSERT_TRUE(m_sound.setMasterVolume(song, 128));
    ASSERT_TRUE(m_sound.playSong(song));
    EXPECT_TRUE(m_sound.isPlaying(song));
    // One second of stereo: 44100 frames, 88200 values. Mixing it must move the song position to
    // about 1.0.
    std::vector<int16_t> out(2 * kRate, 0);
    ASSERT_TRUE(m_sound.mix(out.data(), kRate));
    EXPECT_NEAR(m_sound.songPosition(song), 1.0, 0.05);
    // The group's name fades in over music, not over silence.
    EXPECT_GT(rms(out), 100.0);

    ASSERT_TRUE(m_sound.stopSong(song));
    EXPECT_FALSE(m_sound.isPlaying(song));
    // Filled with 1 rather than 0, so silence can only come from mix() writing zeros. It still
    // succeeds when no song is playing.
    std::vector<int16_t> after(2 * 4096, 1);
    ASSERT_TRUE(m_sound.mix(after.data(), 4096));
    EXPECT_EQ(rms(after), 0.0) << "a stopped song is silent";

    // Playing again starts from the beginning.
    ASSERT_TRUE(m_sound.playSong(song));
    EXPECT_LT(m_sound.songPosition(song), 0.01);

    // Starting part-way: the Music block begins at 88 s.
    ASSERT_TRUE(m_sound.setSongPosition(song, 88000));
    // setSongPosition may land up to a row away, hence the wide tolerance; seekSong is held to a
    // millisecond in the tests below.
    EXPECT_NEAR(m_sound.songPosition(song), 88.0, 0.125) << "within one row";
    EXPECT_FALSE(m_sound.setSongPosition(song, -1));
    EXPECT_FALSE(m_sound.setSongPosition(nullptr, 0));
}

TEST_F(SilentSoundTest, APausedSongHoldsItsPositionAndIsSilentUntilLetGo)
{
    MusicModule* song = m_sound.loadSong("dezazerudiv.xm");
    ASSERT_NE(song, nullptr);
    ASSERT_TRUE(m_sound.playSong(song));
    // Half a second of stereo: 22050 frames, 44100 values.
    std::vector<int16_t> out(2 * kRate / 2, 0);
    ASSERT_TRUE(m_sound.mix(out.data(), kRate / 2));
    const double held = m_sound.songPosition(song);

    ASSERT_TRUE(m_sound.setSongPaused(song, true));
    ASSERT_TRUE(m_sound.mix(out.data(), kRate / 2));
    // Compared exactly, since half a second of mixing must not move a paused song at all.
    EXPECT_EQ(m_sound.songPosition(song), held);
    // The buffer still held the music from the first mix, so this also shows that a paused song
    // overwrites it with zeros.
    EXPECT_EQ(rms(out), 0.0) << "a paused song is silent";
    // A seek while paused moves the song and keeps it paused.
    ASSERT_TRUE(m_sound.seekSong(song, 60000));
    ASSERT_TRUE(m_sound.mix(out.data(), kRate / 2));
    // Half a second was mixed after the seek. A song that had been let go would stand at 60.5
    // here.
    EXPECT_NEAR(m_sound.songPosition(song), 60.0, 0.001);

    ASSERT_TRUE(m_sound.setSongPaused(song, false));
    ASSERT_TRUE(m_sound.mix(out.data(), kRate / 2));
    // Playback picks up from the position sought while paused: 60.0 plus the half second just
    // mixed.
    EXPECT_NEAR(m_sound.songPosition(song), 60.5, 0.03);
    EXPECT_GT(rms(out), 100.0);
    EXPECT_FALSE(m_sound.setSongPaused(nullptr, true));
}

TEST_F(SilentSoundTest, ASeekLandsOnTheSampleOfItsTimeAndSoundsAsPlayingThere)
{
    MusicModule* song = m_sound.loadSong("dezazerudiv.xm");
    ASSERT_NE(song, nullptr);
    ASSERT_TRUE(m_sound.playSong(song));
    // Times inside rows, on both sides of the cuts, and after the song has played to its end.
    for (int ms : {5017, 88000, 93333, 150250, 236004, 1000, 3})
    {
        ASSERT_TRUE(m_sound.seekSong(song, ms));
        EXPECT_TRUE(m_sound.isPlaying(song));
        EXPECT_NEAR(m_sound.songPosition(song), ms / 1000.0, 1e-3) << ms;
    }
    // Inside a row (they last 125 ms here), the seek plays on from the very sample: what plays
    // after a seek to 10.06 s is what plays 60 ms after a seek to the row's start at 10 s.
    const int frames = 2048;
    // 44100 * 60 / 1000 is exactly 2646 frames, so no rounding enters the comparison. In the
    // interleaved buffer that is an offset of 5292 values.
    const int into = kRate * 60 / 1000;
    std::vector<int16_t> fromRow(2 * (into + frames));
    ASSERT_TRUE(m_sound.seekSong(song, 10000));
    ASSERT_TRUE(m_sound.mix(fromRow.data(), into + frames));
    std::vector<int16_t> fromInside(2 * frames);
    ASSERT_TRUE(m_sound.seekSong(song, 10060));
    ASSERT_TRUE(m_sound.mix(fromInside.data(), frames));
    // Rules out a false match, since two silent buffers would also be equal.
    EXPECT_GT(rms(fromInside), 100.0) << rms(fromRow);
    // Bit-exact equality: the seek must restore the notes and effects already sounding at that
    // moment, not just the position.
    EXPECT_TRUE(std::equal(fromInside.begin(), fromInside.end(), fromRow.begin() + 2 * into));

    ASSERT_TRUE(m_sound.stopSong(song));
    ASSERT_TRUE(m_sound.seekSong(song, 2000)) << "a stopped song plays again from the time";
    EXPECT_TRUE(m_sound.isPlaying(song));
    EXPECT_FALSE(m_sound.seekSong(song, -1));
}

TEST_F(SilentSoundTest, VolumeScalesTheModulesNormalLevel)
{
    const int frames = kRate / 2;
    // 128 is the normal level, so the factors below are volume / 128: 64 gives 0.5 and 32 gives
    // 0.25.
    const std::vector<int16_t> normal = reference(128, frames);
    ASSERT_GT(rms(normal), 100.0);

    struct Case
    {
        int volume;
        double factor;
    };
    for (const Case c : {Case{64, 0.5}, Case{32, 0.25}, Case{0, 0.0}})
    {
        // A new song for each volume starts at the beginning, as the reference did. It is freed at
        // the end of the round so that two songs never add up in one mix.
        MusicModule* song = m_sound.loadSong("dezazerudiv.xm");
        ASSERT_NE(song, nullptr);
        ASSERT_TRUE(m_sound.setMasterVolume(song, c.volume));
        ASSERT_TRUE(m_sound.playSong(song));
        std::vector<int16_t> out(static_cast<size_t>(frames) * 2, 0);
        ASSERT_TRUE(m_sound.mix(out.data(), frames));
        int worst = 0;
        for (size_t i = 0; i < out.size(); ++i)
        {
            // The tolerance of 1 covers rounding: a normal sample of 1001 at volume 64 is 500.5,
            // which lround takes to 501 while a mixer may give 500.
            const int expected = static_cast<int>(std::lround(normal[i] * c.factor));
            worst = std::max(worst, std::abs(out[i] - expected));
        }
        EXPECT_LE(worst, 1) << "volume " << c.volume;
        ASSERT_TRUE(m_sound.freeSong(song));
    }
}

TEST_F(SilentSoundTest, FadeGlidesWithoutSteps)
{
    // Full volume for one block, then the fade asks for 0: the next block must glide from
    // full level down to nothing instead of jumping.
    const int block = 1024;
    // Two blocks are needed because the fade happens in the second one, which is compared with
    // normal from frame 1024 on.
    const std::vector<int16_t> normal = reference(128, 2 * block);
    MusicModule* song = m_sound.loadSong("dezazerudiv.xm");
    ASSERT_NE(song, nullptr);
    ASSERT_TRUE(m_sound.setMasterVolume(song, 128));
    ASSERT_TRUE(m_sound.playSong(song));
    std::vector<int16_t> out(2 * block, 0);
    ASSERT_TRUE(m_sound.mix(out.data(), block));
    // The new volume is only a target here; the following mix() carries the level down to it
    // across the whole block.
    ASSERT_TRUE(m_sound.setMasterVolume(song, 0));
    ASSERT_TRUE(m_sound.mix(out.data(), block));
    for (int i = 0; i < block; ++i)
    {
        // The gain falls linearly and reaches its target on the last frame: 1023/1024 at i = 0,
        // 0.5 at i = 511 and 0 at i = 1023.
        const double gain = 1.0 - static_cast<double>(i + 1) / block;
        for (int ch = 0; ch < 2; ++ch)
        {
            // The block + i offset skips the block already played at full volume, so faded and
            // unfaded samples of the same moment are compared.
            const double expected = normal[2 * (block + i) + ch] * gain;
            ASSERT_NEAR(out[2 * i + ch], expected, 1.5) << "frame " << i;
        }
    }
    // And then it stays silent.
    ASSERT_TRUE(m_sound.mix(out.data(), block));
    EXPECT_EQ(rms(out), 0.0);
}

TEST_F(SilentSoundTest, BadHandlesAndBadVolumesAreRefused)
{
    MusicModule* song = m_sound.loadSong("dezazerudiv.xm");
    ASSERT_NE(song, nullptr);
    struct Case
    {
        const char* what;
        bool result;
    };
    // The calls run in this order while the array is being filled. The single getError() after the
    // loop therefore reports on the last one, volume 257.
    const Case cases[] = {
        {"play null", m_sound.playSong(nullptr)},
        {"stop null", m_sound.stopSong(nullptr)},
        {"volume null", m_sound.setMasterVolume(nullptr, 128)},
        {"volume -1", m_sound.setMasterVolume(song, -1)},
        {"volume 257", m_sound.setMasterVolume(song, 257)},
    };
    for (const Case& c : cases)
    {
        EXPECT_FALSE(c.result) << c.what;
    }
    EXPECT_EQ(m_sound.getError(), OpenMptSoundLibrary::kErrorInvalidParam);
    ASSERT_TRUE(m_sound.freeSong(song));
    // A freed song is unknown from then on: no second free, no play.
    EXPECT_FALSE(m_sound.freeSong(song));
    EXPECT_FALSE(m_sound.playSong(song));
    EXPECT_EQ(m_sound.getError(), OpenMptSoundLibrary::kErrorInvalidParam);
}

TEST_F(SilentSoundTest, BrokenModulesFailWithTheirCodes)
{
    const std::vector<unsigned char> real = soundtest::moduleFileBytes();
    // Also guarantees that the 40-byte slice below stays inside the vector.
    ASSERT_GT(real.size(), 1000u);
    const std::string junk = "This is not a tracker module, just some text that goes on for a while.";
    struct Case
    {
        const char* what;
        std::vector<unsigned char> bytes;
        int error;
    };
    // An asset with no bytes counts as a missing file, while bytes that cannot be parsed count as
    // a wrong format. The 40-byte piece carries a valid XM signature, so the signature alone must
    // not be enough.
    const Case cases[] = {
        {"empty asset", {}, OpenMptSoundLibrary::kErrorFileNotFound},
        {"text", std::vector<unsigned char>(junk.begin(), junk.end()), OpenMptSoundLibrary::kErrorFormat},
        {"first 40 bytes of the header", std::vector<unsigned char>(real.begin(), real.begin() + 40),
         OpenMptSoundLibrary::kErrorFormat},
    };
    for (const Case& c : cases)
    {
        // Lives for one round of the loop, so the replacement is gone before the next one and
        // before the final load.
        AssetOverride broken(kMusicResource, c.bytes);
        EXPECT_EQ(m_sound.loadSong("dezazerudiv.xm"), nullptr) << c.what;
        EXPECT_EQ(m_sound.getError(), c.error) << c.what;
    }
    // The real module still loads afterwards.
    MusicModule* song = m_sound.loadSong("dezazerudiv.xm");
    EXPECT_NE(song, nullptr);
}

TEST_F(SilentSoundTest, TruncatedModuleNeverBreaksPlayback)
{
    // Cut inside the sample data: whether the loader accepts what is there or refuses it,
    // nothing may crash, and what loads must play.
    const std::vector<unsigned char> real = soundtest::moduleFileBytes();
    // 400 is cast so that the list has a single element type. The three lengths cut the module in
    // half, one byte short of its end, and very near its start.
    for (size_t keep : {real.size() / 2, real.size() - 1, static_cast<size_t>(400)})
    {
        AssetOverride cut(kMusicResource, std::vector<unsigned char>(real.begin(), real.begin() + keep));
        MusicModule* song = m_sound.loadSong("dezazerudiv.xm");
        // A refusal is accepted, but it must be reported as a format error.
        if (!song)
        {
            EXPECT_EQ(m_sound.getError(), OpenMptSoundLibrary::kErrorFormat) << keep << " bytes";
            continue;
        }
        EXPECT_TRUE(m_sound.playSong(song));
        std::vector<int16_t> out(2 * 4096, 0);
        EXPECT_TRUE(m_sound.mix(out.data(), 4096)) << keep << " bytes";
        EXPECT_TRUE(m_sound.freeSong(song));
    }
}

TEST_F(SilentSoundTest, UnknownAssetNameGivesNoSong)
{
    soundtest::ShownMessages messages;
    EXPECT_EQ(m_sound.loadSong("nosuchsong.xm"), nullptr);
    // The same code as for an empty asset: the callbacks still return a handle for an unknown
    // name, but that stream has no bytes.
    EXPECT_EQ(m_sound.getError(), OpenMptSoundLibrary::kErrorFileNotFound);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].second, "UNKNOWN RESOURCE");
}

TEST(SoundLibraryLifecycle, CallsOutOfOrderAreRefusedWithTheirCodes)
{
    soundtest::AudioDriver dummy("dummy");
    MusicCallbacks file;
    OpenMptSoundLibrary sound;
    file.attachTo(sound);
    // Attaching the callbacks is allowed before init, loading is not.
    EXPECT_EQ(sound.loadSong("dezazerudiv.xm"), nullptr);
    EXPECT_EQ(sound.getError(), OpenMptSoundLibrary::kErrorUninitialised);
    std::vector<int16_t> out(64);
    EXPECT_FALSE(sound.mix(out.data(), 32));
    EXPECT_FALSE(sound.setOutput(5));
    EXPECT_EQ(sound.getError(), OpenMptSoundLibrary::kErrorInvalidParam);

    ASSERT_TRUE(sound.setOutput(SoundLibrary::kOutputNone));
    ASSERT_TRUE(sound.init(22050, 32, 1));
    // A second init is refused even with identical settings, and until close() the output and the
    // driver are locked too.
    EXPECT_FALSE(sound.init(22050, 32, 1));
    EXPECT_EQ(sound.getError(), OpenMptSoundLibrary::kErrorBusy);
    EXPECT_FALSE(sound.setOutput(SoundLibrary::kOutputSystem));
    EXPECT_EQ(sound.getError(), OpenMptSoundLibrary::kErrorBusy);
    EXPECT_FALSE(sound.setDriver(0));
    EXPECT_EQ(sound.getError(), OpenMptSoundLibrary::kErrorBusy);
    sound.close();
    // Accepted again because close() has ended the initialised state.
    EXPECT_TRUE(sound.setOutput(SoundLibrary::kOutputSystem));
    // The rate is checked by init, so choosing the output beforehand succeeds and the bad value is
    // reported here.
    EXPECT_FALSE(sound.init(1000, 32, 1)) << "mixing rate far below anything playable";
    EXPECT_EQ(sound.getError(), OpenMptSoundLibrary::kErrorInvalidParam);
}

TEST(SoundLibraryVersion, RunTimeLibraryIsAtLeastTheMinimum)
{
    OpenMptSoundLibrary sound;
    const float version = sound.getVersion();
    EXPECT_GE(version, OpenMptSoundLibrary::kMinimumVersion);
    // The same major.minor as libopenmpt reports as text.
    const char* text = openmpt_get_string("library_version");
    ASSERT_NE(text, nullptr);
    int major = -1;
    int minor = -1;
    // Reads the two leading numbers and ignores whatever follows them in the text.
    ASSERT_EQ(std::sscanf(text, "%d.%d", &major, &minor), 2) << text;
    // Strings from openmpt_get_string belong to the caller and must go back through
    // openmpt_free_string.
    openmpt_free_string(text);
    // The version is a float with the minor number as tenths: "0.7" becomes 0 + 7 / 10 = 0.7.
    EXPECT_FLOAT_EQ(version, static_cast<float>(major) + static_cast<float>(minor) / 10.0f);
}

} // namespace

namespace
{

// A device with a long queue: it records the discards and holds the player asks of it.
class QueueingDevice : public AudioOutput
{
public:
    int deviceCount() override { return 1; }
    std::string deviceName(int) override { return "queue"; }
    // The mix function is dropped, so nothing pulls sound behind the test's back and the counts
    // depend only on the calls made below. That is also why lock and unlock can be empty.
    int open(const char*, int, int blockFrames, MixFunction, void*) override
    {
        m_open = true;
        return blockFrames;
    }
    void close() override { m_open = false; }
    bool isOpen() const override { return m_open; }
    void lock() override {}
    void unlock() override {}
    void discardQueued() override { ++discards; }
    // Keeps the latest request, so held shows what the player last asked for.
    void hold(bool on) override { held = on; }

    int discards = 0;
    bool held = false;

private:
    bool m_open = false;
};

// The device should be held exactly while at least one song is playing and all playing songs are
// paused. The steps add, stop, release and free songs to cross that condition in both directions.
TEST(SoundLibraryQueue, AStartOrSeekDropsTheQueueAndEveryPlayingSongPausedHoldsIt)
{
    // Declared before the library, which keeps a pointer to it, so the device is destroyed last.
    QueueingDevice device;
    OpenMptSoundLibrary sound(&device);
    MusicCallbacks file;
    ASSERT_TRUE(file.attachTo(sound));
    ASSERT_TRUE(sound.init(kRate, 32, 1));
    MusicModule* song = sound.loadSong("dezazerudiv.xm");
    MusicModule* other = sound.loadSong("dezazerudiv.xm");
    ASSERT_NE(song, nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(device.discards, 0) << "loading plays nothing";

    ASSERT_TRUE(sound.playSong(song));
    EXPECT_EQ(device.discards, 1) << "the silence queued before the start is not heard";
    ASSERT_TRUE(sound.setSongPaused(song, true));
    EXPECT_TRUE(device.held) << "the only playing song paused";
    ASSERT_TRUE(sound.seekSong(song, 60000));
    // A count of 2 also shows that the pause in between discarded nothing.
    EXPECT_EQ(device.discards, 2) << "the sound before the seek is not heard";
    EXPECT_TRUE(device.held) << "a seek while paused stays paused";
    ASSERT_TRUE(sound.playSong(other));
    EXPECT_FALSE(device.held) << "another song sounds";
    ASSERT_TRUE(sound.stopSong(other));
    // Stopping the other song leaves the paused one as the only playing song, so the hold returns
    // without a new pause call.
    EXPECT_TRUE(device.held);
    ASSERT_TRUE(sound.setSongPaused(song, false));
    EXPECT_FALSE(device.held);
    ASSERT_TRUE(sound.setSongPaused(song, true));
    ASSERT_TRUE(sound.freeSong(song));
    EXPECT_FALSE(device.held) << "no song left to wait for";
    sound.close();
}

} // namespace
