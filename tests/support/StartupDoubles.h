#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "demo/LoopPlatform.h"
#include "music/SoundLibrary.h"
#include "tests/support/CallRecordingDisplay.h"

// One list of what the sound system, the display and the loop platform were asked, in order,
// so a test can check the order of a whole run.
struct EventLog
{
    std::vector<std::string> events;
    void add(const std::string& e) { events.push_back(e); }

    // Index of the first event equal to e, or -1.
    int indexOf(const std::string& e) const
    {
        for (size_t i = 0; i < events.size(); ++i)
            if (events[i] == e)
                return static_cast<int>(i);
        return -1;
    }
    bool has(const std::string& e) const { return indexOf(e) >= 0; }
    // The events that start with prefix, in order.
    std::vector<std::string> startingWith(const std::string& prefix) const
    {
        std::vector<std::string> out;
        for (const std::string& e : events)
            if (e.rfind(prefix, 0) == 0)
                out.push_back(e);
        return out;
    }
};

// A sound system that plays nothing and logs every call with its arguments.
class LoggingSoundLibrary : public SoundLibrary
{
public:
    explicit LoggingSoundLibrary(EventLog& log) : m_log(log) {}

    float version = 1.0f;
    std::vector<std::string> devices = {"Default device", "USB headset"};
    bool initSucceeds = true;
    bool loadSucceeds = true;
    int errorCode = 3;
    std::string reason; // what the system under the library says about a failure

    std::string errorReason() override { return reason; }

    float getVersion() override { return m_log.add("sound.getVersion"), version; }
    bool setOutput(int type) override { return m_log.add("sound.setOutput " + std::to_string(type)), true; }
    bool setFileCallbacks(MusicOpenCallback open, MusicCloseCallback close, MusicReadCallback read,
                          MusicSeekCallback seek, MusicTellCallback tell, void* user) override
    {
        const bool all = open && close && read && seek && tell && user;
        m_log.add(all ? "sound.setFileCallbacks" : "sound.setFileCallbacks incomplete");
        return true;
    }
    int getNumDrivers() override { return m_log.add("sound.getNumDrivers"), static_cast<int>(devices.size()); }
    const char* getDriverName(int index) override
    {
        m_log.add("sound.getDriverName " + std::to_string(index));
        return devices[static_cast<size_t>(index)].c_str();
    }
    bool setDriver(int index) override { return m_log.add("sound.setDriver " + std::to_string(index)), true; }
    bool init(int rate, int channels, unsigned int flags) override
    {
        m_log.add("sound.init " + std::to_string(rate) + " " + std::to_string(channels) + " " + std::to_string(flags));
        return initSucceeds;
    }
    int getError() override { return m_log.add("sound.getError"), errorCode; }
    void close() override { m_log.add("sound.close"); }
    MusicModule* loadSong(const char* name) override
    {
        m_log.add(std::string("sound.loadSong ") + name);
        return loadSucceeds ? song() : nullptr;
    }
    bool setMasterVolume(MusicModule* s, int volume) override
    {
        m_log.add(std::string("sound.setMasterVolume ") + (s == song() ? "song " : "other ") + std::to_string(volume));
        return true;
    }
    bool playSong(MusicModule* s) override { return m_log.add(tag("sound.playSong", s)), true; }
    bool stopSong(MusicModule* s) override { return m_log.add(tag("sound.stopSong", s)), true; }
    bool freeSong(MusicModule* s) override { return m_log.add(tag("sound.freeSong", s)), true; }
    bool setSongPosition(MusicModule* s, int ms) override
    {
        return m_log.add(tag("sound.setSongPosition", s) + " " + std::to_string(ms)), true;
    }

    // The handle loadSong gives out.
    MusicModule* song() { return reinterpret_cast<MusicModule*>(&m_songToken); }

private:
    std::string tag(const char* call, MusicModule* s) { return std::string(call) + (s == song() ? " song" : " other"); }
    EventLog& m_log;
    int m_songToken = 0;
};

// A recording display that also logs its life-cycle calls (window, clear, fonts, swap, shutdown).
class LoggingDisplay : public CallRecordingDisplay
{
public:
    explicit LoggingDisplay(EventLog& log) : CallRecordingDisplay(1, 1), m_log(log) {}

    bool windowSucceeds = true;
    // configure takes a size whose sample grid no renderer can hold (kHugeSide x kHugeSide)
    bool gridFails = false;
    static constexpr int32_t kHugeSide = 50000;

    void configure(int32_t width, int32_t height, float viewScale, int32_t bitsPerPixel, bool fullscreen) override
    {
        CallRecordingDisplay::configure(gridFails ? kHugeSide : width, gridFails ? kHugeSide : height, viewScale,
                                        bitsPerPixel, fullscreen);
    }

    bool createWindow() override { return m_log.add("display.createWindow"), windowSucceeds; }
    void clear(const Vector3& colour) override
    {
        if (!m_inLoop)
            m_log.add("display.clear");
        CallRecordingDisplay::clear(colour);
    }
    void swapBuffers() override
    {
        m_log.add(m_inLoop ? "display.frame" : "display.swapBuffers");
        m_inLoop = m_fontsMade == 5; // after the first swap every clear and swap is a loop frame
        CallRecordingDisplay::swapBuffers();
    }
    void shutdown() override { m_log.add("display.shutdown"); }
    int32_t createFont(const char* typeface, int32_t pixelHeight, bool bold, bool italic, bool underline) override
    {
        m_log.add("display.createFont " + std::to_string(pixelHeight));
        return CallRecordingDisplay::createFont(typeface, pixelHeight, bold, italic, underline);
    }

private:
    EventLog& m_log;
    bool m_inLoop = false;
};

// The main loop's platform with a clock that moves on by a fixed step at every reading, and an
// optional quit event after a number of polls.
class SteppingPlatform : public LoopPlatform
{
public:
    SteppingPlatform(EventLog& log, uint32_t stepMs) : m_log(log), m_step(stepMs) {}

    int quitAfterPolls = -1; // -1: never

    bool pollEvent(bool& quit) override
    {
        ++m_polls;
        if (quitAfterPolls >= 0 && m_polls > quitAfterPolls)
        {
            m_log.add("platform.quit");
            quit = true;
            return true;
        }
        return false;
    }
    uint32_t ticks() override
    {
        m_now += m_step;
        return m_now;
    }

private:
    EventLog& m_log;
    uint32_t m_step;
    uint32_t m_now = 1000;
    int m_polls = 0;
};
