#pragma once

// The credits' two lines that say what plays the music: its name ("libopenmpt on ...") and
// its web address. Only the platform knows what the sound reaches the listener through, so
// it hands these to the demo; null lines stay empty.
struct SoundSystemCredit
{
    const char* name = nullptr;
    const char* address = nullptr;
};
