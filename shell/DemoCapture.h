#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "capture/VideoSettings.h"
#include "raytracer/AnatomyOverlay.h"
#include "demo/SoundSystemCredit.h"
#include "demo/RunSettings.h"

// The demo rendered offline into a video file, with no window and no audio device: frame n
// shows timeline time n x 1000 / fps ms, drawn by the demo's own assembly on the CPU display;
// the music is rendered from the embedded module with the timeline's volume applied to every
// sample by its own time, so picture and sound stay together over the whole demo.
class DemoCapture
{
public:
    static constexpr int kExitDone = 0;
    static constexpr int kExitFailed = 1;        // nothing, or no complete file, was written (also: out of memory)
    static constexpr int kExitInterrupted = 130; // stopped by Ctrl-C; the file holds the frames so far
    static constexpr int32_t kSampleRate = 48000;

    struct Options
    {
        std::string path; // .mp4, .mkv, .webm, or a name with %d for PNG images and a WAV
        // How the frames are made (detail, flares, look and tracing threads (0: every core) as on
        // screen; supersample is n x n samples per pixel, traced at n times the size and
        // averaged), the frames' size (screen) and the part of the timeline captured (range).
        RunSettings settings{.screen = {.width = 1280, .height = 720}};
        int32_t fps = 60;
        int32_t crf = -1;                                      // the codec's default quality
        std::string preset = VideoSettings().preset;           // H.264's speed preset
        bool quiet = false;                                    // no progress line
        AnatomyOverlay::Mode show = AnatomyOverlay::Mode::Off; // how the frames are made, drawn over them
        bool overwrite = false;                                // a PNG sequence may replace images of its name
        SoundSystemCredit soundSystem; // the credits' lines on what plays the music (the platform's)
        // Called after every frame handed to the encoder with the number of frames so far.
        std::function<void(int64_t framesDone)> onFrame;
    };

    // The first frame and the frame after the last of a range at a frame rate.
    static int64_t firstFrame(int32_t fromMs, int32_t fps);
    static int64_t endFrame(int32_t toMs, int32_t fps);
    // The audio sample frame where video frame n begins.
    static int64_t sampleAt(int64_t frame, int32_t fps);

    // How fast a capture went: "311.0 s of demo in 402.1 s: 0.77x real time".
    static std::string speedLine(double demoSeconds, double wallSeconds);

    // What the capture is encoded as.
    static VideoSettings videoSettings(const Options& options);

    // The memory a capture needs, in bytes: the traced picture (width x height x supersample^2
    // samples) and the encoder's frames, over a fixed base.
    static uint64_t memoryNeeded(const Options& options);
    // The memory this process can still take, in bytes: what the system has available, within
    // the process's address-space limit (ulimit -v).
    static uint64_t memoryAvailable();
    // Why a capture does not fit in `available` bytes, with the figures and what would fit;
    // "" when it fits.
    static std::string memoryProblem(const Options& options, uint64_t available);

    // Captures; returns the exit code. Progress and messages go to err.
    static int run(const Options& options, std::FILE* err = stderr);

    // Asks a running capture to stop after the frame it is on (safe from a signal handler).
    static void requestStop();

private:
    static int capture(const Options& options, std::FILE* err);

    static std::atomic<bool> s_stopRequested;
};
