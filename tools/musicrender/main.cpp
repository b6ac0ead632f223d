// quorvinal-musicrender: plays the soundtrack embedded in the program, read through the same
// file callbacks the demo uses, into a 44100 Hz 16-bit stereo WAV file, and prints the length,
// the peak and the RMS level of every section of the demo's timeline.
//
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "capture/WavWriter.h"
#include "demo/TimelineSchedule.h"
#include "music/MusicCallbacks.h"
#include "music/OpenMptSoundLibrary.h"
#include "options/OptionParser.h"
#include "tools/xmcompose/SongComposer.h"

namespace
{

const char* const kProgram = "quorvinal-musicrender";
constexpr int kRate = 44100;

double toDb(double v)
{
    return v > 0.0 ? 20.0 * std::log10(v) : -999.0;
}

// Peak and RMS (both in dBFS, full scale = 32768) of the frames [from, to).
void measure(const std::vector<int16_t>& s, size_t from, size_t to, double& peakDb, double& rmsDb)
{
    to = std::min(to, s.size() / 2);
    double peak = 0.0;
    double sum = 0.0;
    for (size_t i = 2 * from; i < 2 * to; ++i)
    {
        const double v = s[i] / 32768.0;
        peak = std::max(peak, std::fabs(v));
        sum += v * v;
    }
    const size_t n = to > from ? 2 * (to - from) : 1;
    peakDb = toDb(peak);
    rmsDb = sum > 0.0 ? 10.0 * std::log10(sum / n) : -999.0;
}

} // namespace

int main(int argc, char** argv)
{
    bool demoFade = false;
    std::string path = "dezazerudiv.wav";
    OptionParser parser(kProgram,
                        "Plays the soundtrack embedded in the program through the demo's file callbacks into a\n"
                        "44100 Hz 16-bit stereo WAV file and prints the level of every section of the timeline.\n"
                        "Exit status: 0 on success, 1 when the song cannot be played or the file written, 2 on a\n"
                        "bad option.");
    parser.app()
        .add_option("output", path, "WAV file to write (default: dezazerudiv.wav in the current folder)")
        ->check(OptionParser::outputName());
    parser.addFlag("--demo-fade", demoFade, "apply the demo's music volume over the timeline (its final fade)");
    int exitCode = 0;
    if (!parser.proceed(argc, argv, exitCode))
        return exitCode;

    // Opened first, so that an output that cannot be written is reported before the song is
    // played; the target is replaced only once the whole file is written.
    WavWriter wav;
    if (!wav.open(path, kRate))
    {
        std::fprintf(stderr, "%s: %s\n", kProgram, wav.error().c_str());
        return 1;
    }

    MusicCallbacks file;
    OpenMptSoundLibrary sound;
    sound.setOutput(SoundLibrary::kOutputNone);
    file.attachTo(sound);
    if (!sound.init(kRate, 32, 1))
    {
        std::fprintf(stderr, "%s: %s\n", kProgram, SoundLibrary::errorText(sound.getError()));
        return 1;
    }
    MusicModule* song = sound.loadSong("dezazerudiv.xm");
    if (!song)
    {
        std::fprintf(stderr, "%s: %s\n", kProgram, SoundLibrary::errorText(sound.getError()));
        return 1;
    }
    const double duration = sound.songDuration(song);
    sound.setMasterVolume(song, 128);
    sound.playSong(song);

    // Render in steps of one 60 Hz video frame, as the demo would change the volume.
    std::vector<int16_t> samples;
    samples.reserve(static_cast<size_t>((duration + 1.0) * kRate * 2));
    std::vector<int16_t> block;
    long long framesDone = 0;
    int step = 0;
    while (sound.isPlaying(song))
    {
        const long long nextFrame = static_cast<long long>(step + 1) * kRate / 60;
        const int frames = static_cast<int>(nextFrame - framesDone);
        if (demoFade)
        {
            const int32_t volume = TimelineSchedule::musicVolume(static_cast<int32_t>(framesDone * 1000 / kRate));
            if (volume >= 0)
            {
                sound.setMasterVolume(song, volume);
            }
        }
        block.resize(static_cast<size_t>(frames) * 2);
        sound.mix(block.data(), frames);
        samples.insert(samples.end(), block.begin(), block.end());
        framesDone = nextFrame;
        ++step;
    }
    sound.freeSong(song);
    sound.close();

    if (!wav.write(samples.data(), samples.size() / WavWriter::kChannels) || !wav.finish())
    {
        std::fprintf(stderr, "%s: %s\n", kProgram, wav.error().c_str());
        wav.discard();
        return 1;
    }
    std::printf("%s\n", path.c_str());
    std::printf("module length %.3f s, rendered %.3f s%s\n", duration, samples.size() / 2.0 / kRate,
                demoFade ? " (with the demo's final fade)" : "");
    std::printf("%-18s %9s %9s %10s %10s\n", "section", "from s", "to s", "peak dBFS", "RMS dBFS");
    for (const SongComposer::Section& s : SongComposer::timeline())
    {
        double peak = 0.0;
        double rms = 0.0;
        measure(samples, static_cast<size_t>(s.startMs) * kRate / 1000, static_cast<size_t>(s.endMs) * kRate / 1000,
                peak, rms);
        std::printf("%-18s %9.3f %9.3f %10.2f %10.2f\n", s.name, s.startMs / 1000.0, s.endMs / 1000.0, peak, rms);
    }
    double peak = 0.0;
    double rms = 0.0;
    // The body: from the first title card to the final fade.
    const int32_t bodyFrom = TimelineSchedule::kFirstBlockStart;
    const int32_t bodyTo = TimelineSchedule::kFinalFadeStart;
    measure(samples, static_cast<size_t>(bodyFrom) * kRate / 1000, static_cast<size_t>(bodyTo) * kRate / 1000, peak,
            rms);
    const std::string body = "body (" + std::to_string(bodyFrom / 1000) + "-" + std::to_string(bodyTo / 1000) + " s)";
    std::printf("%-18s %9.3f %9.3f %10.2f %10.2f\n", body.c_str(), bodyFrom / 1000.0, bodyTo / 1000.0, peak, rms);
    measure(samples, 0, samples.size() / 2, peak, rms);
    std::printf("%-18s %9.3f %9.3f %10.2f %10.2f\n", "whole", 0.0, samples.size() / 2.0 / kRate, peak, rms);
    return 0;
}
