/*
 * Looks up a table of error codes through SoundLibrary::errorText and compares the texts,
 * including the fallback for codes outside the known range.
 */
#include "music/SoundLibrary.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

struct ErrorTextCase
{
    // Signed, because the lookup must also cope with negative codes down to the smallest int, not
    // just with ones past the end.
    int code;
    // Compared character by character, so the double space in code 1 and the trailing space in
    // code 12 are part of the expected text.
    const char* text;
};

// Every code of the table with its exact text, and codes outside it.
const ErrorTextCase kErrorTexts[] = {
    {0, "No errors"},
    {1, "Cannot call this command after SoundLibrary::init.  Call SoundLibrary::close first."},
    {2, "This command failed because SoundLibrary::init was not called"},
    {3, "Error initializing output device."},
    {4, "The output device is already in use and cannot be reused."},
    {5, "Playing the sound failed."},
    {6, "Soundcard does not support the features needed for this soundsystem (16bit stereo output)"},
    {7, "Error setting cooperative level for hardware."},
    {8, "Error creating hardware sound buffer."},
    {9, "File not found"},
    {10, "Unknown file format"},
    {11, "Error loading file"},
    {12, "Not enough memory "},
    {13, "The version number of this file format is not supported"},
    {14, "An invalid parameter was passed to this function"},
    {15, "Tried to use an EAX command on a non EAX enabled channel or output."},
    {16, "Tried to use an advanced EAX2 command on a non EAX2 enabled channel or output."},
    {17, "Failed to allocate a new channel"},
    {18, "Recording not supported on this device"},
    {19, "Required Mediaplayer codec is not installed"},
    {20, "Unknown error"},
    {-1, "Unknown error"},
    {255, "Unknown error"},
    {-2147483647 - 1, "Unknown error"},
};

TEST(SoundLibraryErrorText, EveryCodeHasItsExactText)
{
    for (const ErrorTextCase& c : kErrorTexts)
    {
        const char* text = SoundLibrary::errorText(c.code);
        // Stops at a null pointer, from which the std::string below could not be built.
        ASSERT_NE(text, nullptr) << "code " << c.code;
        // Wrapped in std::string because EXPECT_EQ on two char pointers would compare addresses.
        EXPECT_EQ(std::string(text), c.text) << "code " << c.code;
    }
}

} // namespace
