/*
 * Turns an error code into fixed user-facing text by using the code as an index into a static
 * table, so the pointer handed back stays valid for the whole run.
 */
#include "music/SoundLibrary.h"

const char* SoundLibrary::errorText(int code)
{
    // The position of a text is its code: entry 9 is "File not found", entry 14 the invalid
    // parameter. Inserting or removing an entry shifts the codes after it.
    static const char* const texts[] = {
        "No errors",
        "Cannot call this command after SoundLibrary::init.  Call SoundLibrary::close first.",
        "This command failed because SoundLibrary::init was not called",
        "Error initializing output device.",
        "The output device is already in use and cannot be reused.",
        "Playing the sound failed.",
        "Soundcard does not support the features needed for this soundsystem (16bit stereo output)",
        "Error setting cooperative level for hardware.",
        "Error creating hardware sound buffer.",
        "File not found",
        "Unknown file format",
        "Error loading file",
        "Not enough memory ",
        "The version number of this file format is not supported",
        "An invalid parameter was passed to this function",
        "Tried to use an EAX command on a non EAX enabled channel or output.",
        "Tried to use an advanced EAX2 command on a non EAX2 enabled channel or output.",
        "Failed to allocate a new channel",
        "Recording not supported on this device",
        "Required Mediaplayer codec is not installed",
    };
    constexpr int count = static_cast<int>(sizeof(texts) / sizeof(texts[0]));
    // With 20 texts, code 19 is the last one found; 20 and -1 are turned away before indexing.
    if (code < 0 || code >= count)
    {
        return "Unknown error";
    }
    return texts[code];
}
