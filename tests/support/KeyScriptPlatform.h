#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "demo/LoopPlatform.h"
#include "music/OpenMptSoundLibrary.h"

// The main loop's platform on a script of viewer keys, with a clock that moves on by `step` ms
// at every poll that finds no event (just before each frame, or each rest of a paused loop).
// Each press comes as an event just before the idle poll it names (counted from 0); the quit
// event comes before idle poll `quitAt`. With a sound library, the music is pulled as a sound
// card would pull it: `step` ms of frames whenever the clock moves on, and the song's position
// is noted after each pull.
class KeyScriptPlatform : public LoopPlatform
{
public:
    struct Press
    {
        int32_t beforeIdlePoll;
        ViewerKey key;
    };

    KeyScriptPlatform(uint32_t step, std::vector<Press> presses, int32_t quitAt, OpenMptSoundLibrary* sound = nullptr,
                      MusicModule* song = nullptr)
        : m_step(step), m_presses(std::move(presses)), m_quitAt(quitAt), m_sound(sound), m_song(song)
    {
        if (m_sound != nullptr)
            m_mix.resize(static_cast<size_t>(framesPerStep()) * 2);
    }

    bool pollEvent(bool& quit) override
    {
        m_key = ViewerKey::None;
        if (m_next < m_presses.size() && m_presses[m_next].beforeIdlePoll <= m_idlePolls)
        {
            m_key = m_presses[m_next++].key;
            return true;
        }
        if (m_idlePolls >= m_quitAt)
        {
            quit = true;
            return true;
        }
        ++m_idlePolls;
        m_now += m_step;
        if (m_sound != nullptr)
        {
            m_sound->mix(m_mix.data(), framesPerStep());
            songSeconds.push_back(m_sound->songPosition(m_song));
        }
        return false;
    }
    uint32_t ticks() override { return m_now; }
    ViewerKey lastKey() const override { return m_key; }
    const char* fullScreenKey() const override { return fullScreen; }
    void waitForEvent(int32_t timeoutMs) override
    {
        ++rests;
        restMs = timeoutMs;
    }

    FlightInput takeFlightInput() override
    {
        // The input scripted for the idle poll just made (counted from 1), once.
        const size_t i = static_cast<size_t>(m_idlePolls);
        if (i == 0 || i > flight.size() || m_flightTaken == m_idlePolls)
            return FlightInput();
        m_flightTaken = m_idlePolls;
        return flight[i - 1];
    }
    void holdPointer(bool held) override
    {
        pointerHeld = held;
        pointerChanges.push_back(held);
    }
    void frameDrawn(int32_t timeMs) override
    {
        if (onFrame)
            onFrame(timeMs);
    }

    const char* fullScreen = "Alt+Enter"; // the key the key list names for full screen (nullptr: none)
    // The free camera's input before each frame: flight[i] comes with the frame after idle poll i + 1.
    std::vector<FlightInput> flight;
    bool pointerHeld = false;
    std::vector<bool> pointerChanges;
    std::function<void(int32_t timeMs)> onFrame; // after each frame is drawn, before its swap
    int32_t rests = 0;                           // waits of a paused loop
    int32_t restMs = 0;                          // the last wait's longest time
    // The song's position in seconds after each pull (one per idle poll).
    std::vector<double> songSeconds;

private:
    int framesPerStep() const { return static_cast<int>(m_sound->mixRate() * static_cast<int64_t>(m_step) / 1000); }

    uint32_t m_step;
    std::vector<Press> m_presses;
    int32_t m_quitAt;
    OpenMptSoundLibrary* m_sound;
    MusicModule* m_song;
    std::vector<int16_t> m_mix;
    uint32_t m_now = 5000;
    int32_t m_idlePolls = 0;
    size_t m_next = 0;
    ViewerKey m_key = ViewerKey::None;
    int32_t m_flightTaken = 0;
};
