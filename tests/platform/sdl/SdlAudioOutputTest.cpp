#include <gtest/gtest.h>

#include <SDL.h>

#include "demo/CreditsScroller.h"
#include "music/MusicCallbacks.h"
#include "music/OpenMptSoundLibrary.h"
#include "platform/sdl/SdlAudioOutput.h"
#include "tests/support/AssetOverride.h"
#include "tests/support/SoundTestSupport.h"

// The module player on a real SDL audio device (SDL's dummy driver on the test machine).
namespace
{

TEST(SoundLibraryDevice, DummyDevicePlaysTheModuleOnItsOwnThread)
{
    soundtest::AudioDriver dummy("dummy");
    MusicCallbacks file;
    SdlAudioOutput audio;
    OpenMptSoundLibrary sound(&audio);
    ASSERT_TRUE(sound.setOutput(SoundLibrary::kOutputSystem));
    ASSERT_TRUE(file.attachTo(sound));
    const int count = sound.getNumDrivers();
    ASSERT_GE(count, 1);
    for (int i = 0; i < count; ++i)
    {
        EXPECT_STRNE(sound.getDriverName(i), "") << "device " << i;
    }
    EXPECT_STREQ(sound.getDriverName(count), "") << "past the list: an empty name, never null";
    ASSERT_TRUE(sound.setDriver(0));
    ASSERT_TRUE(sound.init(44100, 32, 1)) << SoundLibrary::errorText(sound.getError());
    EXPECT_TRUE(sound.deviceOpen());
    MusicModule* song = sound.loadSong("dezazerudiv.xm");
    ASSERT_NE(song, nullptr);
    ASSERT_TRUE(sound.setMasterVolume(song, 128));
    ASSERT_TRUE(sound.playSong(song));
    // The device's thread pulls the music; wait (generously) until it has moved on.
    double position = 0.0;
    for (int i = 0; i < 500 && position < 0.2; ++i)
    {
        SDL_Delay(10);
        // The fade's volume changes while the device plays: exercised from this thread.
        ASSERT_TRUE(sound.setMasterVolume(song, 127 - i % 128));
        position = sound.songPosition(song);
    }
    EXPECT_GE(position, 0.2);
    EXPECT_TRUE(sound.stopSong(song));
    EXPECT_TRUE(sound.freeSong(song));
    sound.close();
    EXPECT_FALSE(sound.deviceOpen());
}

TEST(SoundLibraryDevice, NoUsableDeviceIsErrorThreeAndTheDemoGoesOnSilently)
{
    soundtest::AudioDriver none("no-such-audio-driver");
    MusicCallbacks file;
    SdlAudioOutput audio;
    OpenMptSoundLibrary sound(&audio);
    ASSERT_TRUE(sound.setOutput(SoundLibrary::kOutputSystem));
    file.attachTo(sound);
    EXPECT_EQ(sound.getNumDrivers(), 0);
    EXPECT_STREQ(sound.getDriverName(0), "");
    // The dialog passes the empty list's "no selection".
    EXPECT_FALSE(sound.setDriver(-1));
    EXPECT_FALSE(sound.init(22050, 32, 1));
    EXPECT_EQ(sound.getError(), 3);
    EXPECT_STREQ(SoundLibrary::errorText(sound.getError()), "Error initializing output device.");
    EXPECT_FALSE(sound.deviceOpen());
    // The dialog's recovery: close, output none, device 0.
    sound.close();
    EXPECT_TRUE(sound.setOutput(SoundLibrary::kOutputNone));
    EXPECT_TRUE(sound.setDriver(0));
}

TEST(SoundLibraryDevice, DeviceIndexOutsideTheListCannotInitialise)
{
    soundtest::AudioDriver dummy("dummy");
    MusicCallbacks file;
    SdlAudioOutput audio;
    OpenMptSoundLibrary sound(&audio);
    ASSERT_TRUE(sound.setOutput(SoundLibrary::kOutputSystem));
    const int count = sound.getNumDrivers();
    EXPECT_FALSE(sound.setDriver(count));
    EXPECT_FALSE(sound.init(44100, 32, 1));
    EXPECT_EQ(sound.getError(), 3);
    EXPECT_FALSE(sound.deviceOpen());
}

TEST(SoundLibraryDevice, TheDesktopCreditsNameLibopenmptOnSdl)
{
    // The desktop's credits, as the classic picture shows them.
    CreditsScroller credits;
    credits.buildLines(SdlAudioOutput::kCredit);
    const char* const expected[] = {"Sound System:", "libopenmpt on SDL2", "https://lib.openmpt.org/",
                                    "https://www.libsdl.org/"};
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_STREQ(credits.line(31 + i), expected[i]) << "line " << 31 + i;
}

} // namespace
