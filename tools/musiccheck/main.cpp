// quorvinal-musiccheck <module.xm>: plays the soundtrack through libopenmpt at 48 kHz, as the
// demo does (with its final fade from 307 s to the end at 311 s), and prints its figures:
// warnings while loading, length, integrated loudness, loudness range and true peak of the
// whole, loudness and stereo width per timeline section, how much quieter each title card is
// than the sections around it, how each card's closing riser lands on the scene it opens, how
// far the scenes' levels spread, and where the strongest change lies near every cut.
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <sys/stat.h>

#include <libopenmpt/libopenmpt.h>

#include "options/InputFile.h"

#include "demo/TimelineSchedule.h"
#include "options/OptionParser.h"
#include "tools/musiccheck/AudioMetrics.h"
#include "tools/musiccheck/SectionLevels.h"
#include "tools/xmcompose/XmModule.h"

namespace
{

const char* const kProgram = "quorvinal-musiccheck";
constexpr int kRate = 48000;
constexpr int kFadeStartMs = TimelineSchedule::kFinalFadeStart;
constexpr int kEndMs = TimelineSchedule::kEnd;
// XM modules hold 8- and 16-bit samples: 64 MB is far beyond any the demo plays.
constexpr uint64_t kMaxModuleBytes = 64ull << 20;

int g_warnings = 0;

void logMessage(const char* message, void*)
{
    if (message && *message)
    {
        std::fprintf(stderr, "libopenmpt: %s\n", message);
        ++g_warnings;
    }
}

long frameAt(int ms)
{
    return static_cast<long>(ms) * kRate / 1000;
}

// Reads a module whole: a regular file of at most kMaxModuleBytes, checked before reading.
bool readModule(const std::string& path, std::vector<uint8_t>& bytes, std::string& error)
{
    struct stat info;
    std::FILE* file = InputFile::openRegular(path, info, error);
    if (file == nullptr)
        ; // error says why
    else if (info.st_size == 0)
        error = "the file is empty";
    else if (static_cast<uint64_t>(info.st_size) > kMaxModuleBytes)
        error = "the file has " + std::to_string(info.st_size) + " bytes, more than a module may have (" +
                std::to_string(kMaxModuleBytes) + ")";
    else
    {
        bytes.resize(static_cast<size_t>(info.st_size));
        if (std::fread(bytes.data(), 1, bytes.size(), file) != bytes.size())
            error = std::ferror(file) ? std::strerror(errno) : "the file ended early";
    }
    if (file != nullptr)
        std::fclose(file);
    return error.empty();
}

} // namespace

int main(int argc, char** argv)
{
    std::string path;
    OptionParser parser(kProgram,
                        "Plays an XM module through libopenmpt at 48 kHz with the demo's final fade and prints its\n"
                        "loudness, loudness range, true peak and stereo width, the loudness of every timeline\n"
                        "section and the strongest change of the music near every cut.");
    parser.app().add_option("module", path, "XM module to measure")->required();
    int exitCode = 0;
    if (!parser.proceed(argc, argv, exitCode))
        return exitCode;

    std::vector<uint8_t> bytes;
    std::string error;
    if (!readModule(path, bytes, error))
    {
        std::fprintf(stderr, "%s: cannot read %s: %s\n", kProgram, path.c_str(), error.c_str());
        return 1;
    }
    const uint64_t declared = XmModule::declaredLength(bytes.data(), bytes.size(), error);
    if (declared == 0 || declared > bytes.size())
    {
        if (declared > bytes.size())
            error = "the module is cut: its headers declare " + std::to_string(declared) + " bytes, the file holds " +
                    std::to_string(bytes.size());
        std::fprintf(stderr, "%s: %s: %s\n", kProgram, path.c_str(), error.c_str());
        return 1;
    }
    openmpt_module* module = openmpt_module_create_from_memory2(bytes.data(), bytes.size(), logMessage, nullptr,
                                                                nullptr, nullptr, nullptr, nullptr, nullptr);
    if (!module)
    {
        std::fprintf(stderr, "%s: libopenmpt cannot load %s\n", kProgram, path.c_str());
        return 1;
    }
    const double length = openmpt_module_get_duration_seconds(module);
    std::vector<float> audio(static_cast<size_t>(frameAt(kEndMs)) * 2, 0.0f);
    size_t done = 0;
    const size_t total = audio.size() / 2;
    while (done < total)
    {
        const size_t chunk = std::min<size_t>(4096, total - done);
        const size_t got = openmpt_module_read_interleaved_float_stereo(module, kRate, chunk, audio.data() + 2 * done);
        if (got == 0)
            break;
        done += got;
    }
    openmpt_module_destroy(module);
    // Change points of the music itself, before the demo's fade is applied: 1 s before against
    // 1 s after, every 10 ms.
    const int hop = kRate / 100;
    const std::vector<double> curve = AudioMetrics::changeCurve(audio, kRate, hop, kRate);
    // The demo's final fade: the volume falls linearly to nothing over the last four seconds.
    for (long f = frameAt(kFadeStartMs); f < static_cast<long>(total); ++f)
    {
        const double gain =
            1.0 - static_cast<double>(f - frameAt(kFadeStartMs)) / (frameAt(kEndMs) - frameAt(kFadeStartMs));
        audio[2 * f] = static_cast<float>(audio[2 * f] * gain);
        audio[2 * f + 1] = static_cast<float>(audio[2 * f + 1] * gain);
    }

    const AudioMetrics::Loudness whole = AudioMetrics::loudness(audio, kRate, 0, static_cast<long>(total), true);
    std::printf("load warnings %d, length %.2f s\n", g_warnings, length);
    std::printf("integrated %.1f LUFS, loudness range %.1f LU, true peak %.2f dBTP, side %.1f dB below mid\n",
                whole.integrated, whole.range, whole.truePeak,
                AudioMetrics::sideBelowMid(audio, 0, static_cast<long>(total)));

    const SectionLevels levels(audio, kRate, kEndMs);
    const std::vector<SectionLevels::Level>& sections = levels.sections();
    for (const SectionLevels::Level& s : sections)
    {
        std::printf("  %-16s %6.1f-%6.1f s  %6.1f LUFS  side %5.1f dB below mid\n", s.name, s.startMs / 1000.0,
                    s.endMs / 1000.0, s.lufs, AudioMetrics::sideBelowMid(audio, frameAt(s.startMs), frameAt(s.endMs)));
    }
    for (size_t i = 1; i + 1 < sections.size(); ++i)
    {
        if (!SectionLevels::isCard(sections[i].name))
            continue;
        const double around = 0.5 * (sections[i - 1].lufs + sections[i + 1].lufs);
        std::printf("  %-16s %.1f LU quieter than the sections around it\n", sections[i].name,
                    around - sections[i].lufs);
    }
    for (const SectionLevels::Landing& l : levels.landings())
    {
        std::printf("  %-16s riser peak %6.1f LUFS (momentary, last %d s), %s opens at %6.1f LUFS (first %d s): "
                    "%+.1f LU\n",
                    l.card, l.riserPeak, SectionLevels::kRiserMs / 1000, l.scene, l.opening,
                    SectionLevels::kOpeningMs / 1000, l.opening - l.riserPeak);
    }
    std::printf("  scene levels spread over %.1f LU\n", levels.sceneSpread());

    // The strongest change within 3 s of each cut.
    for (int32_t i = 0; i < TimelineSchedule::kCutCount; ++i)
    {
        const int32_t at = TimelineSchedule::cut(i);
        const int cut = static_cast<int>(frameAt(at) / hop);
        const int best = AudioMetrics::strongest(curve, cut - 300, cut + 300);
        std::printf("  cut %6.1f s: strongest change at %+.2f s (%.1f dB, at the cut %.1f dB)\n", at / 1000.0,
                    (best - cut) * hop / static_cast<double>(kRate), curve[best], curve[cut]);
    }
    return 0;
}
