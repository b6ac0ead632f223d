#include "tools/xmcompose/SongComposer.h"

#include <algorithm>
#include <cstring>
#include <sstream>

#include "tools/xmcompose/SampleSynth.h"

namespace
{

// Instrument numbers (1-based, in the order compose() adds them).
enum Instrument
{
    kKick = 1,
    kSnare,
    kClap,
    kClosedHat,
    kOpenHat,
    kCrash,
    kTom,
    kTick,
    kSweep,
    kBass,
    kPad,
    kLead,
    kChip,
    kPluck,
    kPiano,
};

// Channels.
enum Channel
{
    kChKick = 0,
    kChSnare,
    kChHat,
    kChPerc,
    kChBass,
    kChPad1,
    kChPad2,
    kChPad3,
    kChLead,
    kChEcho,
    kChArp,
    kChFx,
};

constexpr int kKeyOff = 97;
constexpr int kFxArpeggio = 0x0;
constexpr int kFxTonePorta = 0x3;
constexpr int kFxVibrato = 0x4;
constexpr int kFxVolumeSlide = 0xA;
constexpr int kFxPanning = 0x8;
constexpr int kFxPortaUp = 0x1;
constexpr int kFxExtended = 0xE;

int xmNote(int midi)
{
    return std::clamp(midi - 11, 1, 96);
}

int volumeByte(int volume)
{
    return 0x10 + std::clamp(volume, 0, 64);
}

// Parses "C#5", "Bb4", "E6" into a MIDI note; -1 when not a note.
int parseNote(const std::string& text)
{
    static const int pcs[7] = {9, 11, 0, 2, 4, 5, 7}; // A..G
    if (text.empty() || text[0] < 'A' || text[0] > 'G')
    {
        return -1;
    }
    int pc = pcs[text[0] - 'A'];
    size_t i = 1;
    if (i < text.size() && text[i] == '#')
    {
        ++pc;
        ++i;
    }
    else if (i < text.size() && text[i] == 'b')
    {
        --pc;
        ++i;
    }
    if (i >= text.size())
    {
        return -1;
    }
    const int octave = text[i] - '0';
    return 12 * (octave + 1) + pc;
}

// A chord as its root pitch class and the intervals of its tones above the root.
struct Chord
{
    int root = 0;
    std::vector<int> intervals;
};

Chord parseChord(const std::string& name)
{
    static const int pcs[7] = {9, 11, 0, 2, 4, 5, 7};
    Chord c;
    c.root = pcs[name[0] - 'A'];
    size_t i = 1;
    if (i < name.size() && name[i] == '#')
    {
        ++c.root;
        ++i;
    }
    else if (i < name.size() && name[i] == 'b')
    {
        c.root += 11;
        ++i;
    }
    c.root %= 12;
    const std::string quality = name.substr(i);
    if (quality == "m")
    {
        c.intervals = {0, 3, 7};
    }
    else if (quality == "7")
    {
        c.intervals = {0, 4, 7, 10};
    }
    else if (quality == "m7")
    {
        c.intervals = {0, 3, 7, 10};
    }
    else if (quality == "maj7")
    {
        c.intervals = {0, 4, 7, 11};
    }
    else if (quality == "sus4")
    {
        c.intervals = {0, 5, 7};
    }
    else
    {
        c.intervals = {0, 4, 7};
    }
    return c;
}

// Three pad voices in close position around E4: the triad, or for a seventh chord the
// third, fifth and seventh (the bass has the root).
std::vector<int> voicing(const Chord& c, int centre = 64)
{
    std::vector<int> tones;
    if (c.intervals.size() == 4)
    {
        tones = {c.intervals[1], c.intervals[2], c.intervals[3]};
    }
    else
    {
        tones = c.intervals;
    }
    std::vector<int> notes;
    for (int interval : tones)
    {
        const int pc = (c.root + interval) % 12;
        int n = centre - 6 + ((pc - (centre - 6)) % 12 + 12) % 12;
        notes.push_back(n);
    }
    std::sort(notes.begin(), notes.end());
    return notes;
}

// Root of the chord placed between E1 and D#2, shifted by whole octaves.
int bassRoot(const Chord& c, int octaveShift)
{
    const int low = 28; // E1
    return low + ((c.root - low) % 12 + 12) % 12 + 12 * octaveShift;
}

} // namespace

// What makes each scene block sound like itself.
struct SongComposer::Style
{
    std::vector<std::string> chords; // one per bar, looped
    const char* kick;
    const char* snare;
    int snareInstrument;
    const char* hat;
    const char* perc; // may be null
    int percInstrument;
    int percNote;
    bool swing;
    const char* bass;
    int bassVolume;
    int padInstrument;
    const char* padRhythm; // null: sustained chords
    int padVolume;
    int arpInstrument; // 0: none
    const char* arp;
    int arpOctave;
    int arpVolume;
    int leadInstrument;
    const char* melodyA;
    const char* melodyB;
    int leadTranspose;
    int leadVolume;
    int echoVolume;
    int longNoteEffect;
    int longNoteParam;
    // One letter per bar: 'i' a quiet opening (pads, bass, soft hats), 'g' the groove,
    // 'b' a breakdown (no kick or snare, the level down), 'u' a build (kick on every beat,
    // a riser, the level climbing). The last letter holds to the scene's end.
    const char* plan;
    int barRows;           // 16, or 12 for a bar of three beats
    bool percMarksPicture; // the percussion line follows the picture: it plays in every bar
    int level;             // the module's global volume in the groove (64 full); every other
                           // part of the scene scales with it, so that the scenes sit level
};

std::vector<SongComposer::Section> SongComposer::timeline()
{
    using T = TimelineSchedule;
    static_assert(T::kSceneCount == 6, "one card and one scene name per block");
    static const char* const cards[6] = {"SheepWorld card", "Candy card", "Music card",
                                         "Tick-tock card",  "Pills card", "Balance card"};
    static const char* const scenes[6] = {"SheepWorld", "Candy", "Music", "Tick-tock", "Pills", "Balance"};
    std::vector<Section> sections;
    sections.push_back({"intro", 0, T::kFirstBlockStart});
    for (int k = 0; k < T::kSceneCount; ++k)
    {
        sections.push_back({cards[k], T::blockStart(k), T::sceneStart(k)});
        sections.push_back({scenes[k], T::sceneStart(k), T::blockStart(k + 1)});
    }
    sections.push_back({"credits", T::kCreditsStart, T::kFinalFadeStart});
    sections.push_back({"final fade", T::kFinalFadeStart, T::kEnd});
    sections.push_back({"ring-out", T::kEnd, kSongEndMs});
    return sections;
}

void SongComposer::put(int row, int channel, int note, int instrument, int volume, int fx, int param)
{
    if (row < 0 || row >= m_rows)
    {
        return;
    }
    // The mix: each channel's level relative to the volumes written in the parts.
    static const double mix[kChannels] = {0.9, 1.2, 1.05, 1.2, 0.62, 1.0, 1.0, 1.0, 1.2, 1.2, 1.1, 1.0};
    static const double master = 1.12;
    if (volume > 0)
    {
        volume = std::min(64, static_cast<int>(volume * mix[channel] * master + 0.5));
    }
    // Where a part sets no panning of its own, each channel sits at its own place in the
    // stereo picture: kick and bass in the middle, the rest spread wide.
    static const int pan[kChannels] = {0x80, 0x60, 0xC8, 0x34, 0x80, 0x10, 0x80, 0xF0, 0x58, 0xB0, 0x30, 0xD0};
    if (fx == 0 && param == 0 && note >= 1 && note <= 96)
    {
        fx = kFxPanning;
        param = pan[channel];
    }
    XmCell& c = m_grid[static_cast<size_t>(row) * kChannels + channel];
    c.note = static_cast<uint8_t>(note);
    c.instrument = static_cast<uint8_t>(note == kKeyOff ? 0 : instrument);
    c.volume = static_cast<uint8_t>(volume < 0 ? 0 : volumeByte(volume));
    c.effect = static_cast<uint8_t>(fx);
    c.param = static_cast<uint8_t>(param);
}

void SongComposer::effect(int row, int channel, int fx, int param)
{
    if (row < 0 || row >= m_rows)
    {
        return;
    }
    XmCell& c = m_grid[static_cast<size_t>(row) * kChannels + channel];
    c.effect = static_cast<uint8_t>(fx);
    c.param = static_cast<uint8_t>(param);
}

void SongComposer::keyOff(int row, int channel)
{
    if (row < 0 || row >= m_rows)
    {
        return;
    }
    XmCell& c = m_grid[static_cast<size_t>(row) * kChannels + channel];
    if (c.note == 0)
    {
        c.note = kKeyOff;
        c.instrument = 0;
    }
}

void SongComposer::drumLine(int channel, int instrument, int row0, int rows, const char* pattern, int baseVolume,
                            int note, bool swing)
{
    if (!pattern)
    {
        return;
    }
    const int length = static_cast<int>(std::strlen(pattern));
    for (int r = 0; r < rows; ++r)
    {
        const char ch = pattern[r % length];
        int volume = 0;
        int n = note;
        switch (ch)
        {
        case 'X':
            volume = baseVolume;
            break;
        case 'x':
            volume = baseVolume * 3 / 4;
            break;
        case 'o':
            volume = baseVolume * 2 / 5;
            break;
        case 'h':
            volume = baseVolume * 3 / 4;
            n = note + 7;
            break;
        case 'l':
            volume = baseVolume * 3 / 5;
            break;
        default:
            continue;
        }
        const bool late = swing && (r % 2 == 1);
        put(row0 + r, channel, n, instrument, volume, late ? kFxExtended : 0, late ? 0xD2 : 0);
    }
}

void SongComposer::bassLine(int row0, int bars, const std::vector<std::string>& chords, const char* pattern, int volume,
                            int octave)
{
    const int length = static_cast<int>(std::strlen(pattern));
    for (int r = 0; r < bars * m_barRows; ++r)
    {
        const Chord c = parseChord(chords[(r / m_barRows) % chords.size()]);
        const int root = bassRoot(c, octave);
        const char ch = pattern[r % length];
        switch (ch)
        {
        case 'R':
            put(row0 + r, kChBass, xmNote(root), kBass, volume);
            break;
        case 'r':
            put(row0 + r, kChBass, xmNote(root), kBass, volume * 3 / 5);
            break;
        case 'O':
            put(row0 + r, kChBass, xmNote(root + 12), kBass, volume * 9 / 10);
            break;
        case 'F':
            put(row0 + r, kChBass, xmNote(root + 7), kBass, volume * 9 / 10);
            break;
        case 'k':
            keyOff(row0 + r, kChBass);
            break;
        default:
            break;
        }
    }
}

void SongComposer::pads(int row0, int bars, const std::vector<std::string>& chords, int volume, int instrument,
                        const char* rhythm, int rowsPerChord)
{
    static const int channels[3] = {kChPad1, kChPad2, kChPad3};
    static const int pans[3] = {0x10, 0x80, 0xF0};
    if (rowsPerChord <= 0)
    {
        rowsPerChord = m_barRows;
    }
    const int rows = bars * m_barRows;
    int sounding[3] = {-1, -1, -1};
    for (int r = 0; r < rows; ++r)
    {
        const std::vector<int> notes = voicing(parseChord(chords[(r / rowsPerChord) % chords.size()]));
        bool trigger = false;
        bool release = false;
        if (rhythm)
        {
            const char ch = rhythm[r % std::strlen(rhythm)];
            trigger = ch == 'x' || ch == 'X';
            release = ch == 'k';
        }
        else
        {
            trigger = r % rowsPerChord == 0;
        }
        for (int v = 0; v < 3; ++v)
        {
            if (release)
            {
                keyOff(row0 + r, channels[v]);
                sounding[v] = -1;
            }
            else if (trigger && (rhythm || notes[v] != sounding[v]))
            {
                put(row0 + r, channels[v], xmNote(notes[v]), instrument, volume, kFxPanning, pans[v]);
                sounding[v] = notes[v];
            }
        }
    }
    for (int v = 0; v < 3; ++v)
    {
        keyOff(row0 + rows, channels[v]);
    }
}

void SongComposer::arpeggio(int row0, int bars, const std::vector<std::string>& chords, int instrument,
                            const char* pattern, int octave, int volume)
{
    const int length = static_cast<int>(std::strlen(pattern));
    bool left = true;
    for (int r = 0; r < bars * m_barRows; ++r)
    {
        const char ch = pattern[r % length];
        if (ch < '0' || ch > '9')
        {
            continue;
        }
        const Chord c = parseChord(chords[(r / m_barRows) % chords.size()]);
        const int n = static_cast<int>(c.intervals.size());
        const int d = ch - '0';
        const int midi = 12 * (octave + 1) + c.root + c.intervals[d % n] + 12 * (d / n);
        put(row0 + r, kChArp, xmNote(midi), instrument, volume, kFxPanning, left ? 0x20 : 0xE0);
        left = !left;
    }
}

int SongComposer::melody(int channel, int instrument, int row0, const char* text, int volume, int echoVolume,
                         int longNoteEffect, int longNoteParam, int maxRow)
{
    struct Event
    {
        int midi; // -1 rest
        int length;
        bool glide;
    };
    std::vector<Event> events;
    std::istringstream in(text);
    std::string token;
    while (in >> token)
    {
        if (token == "|")
        {
            continue;
        }
        const size_t colon = token.find(':');
        const std::string name = token.substr(0, colon);
        std::string len = token.substr(colon + 1);
        const bool glide = !len.empty() && len.back() == '~';
        if (glide)
        {
            len.pop_back();
        }
        events.push_back({name == "_" ? -1 : parseNote(name), std::stoi(len), glide});
    }
    int row = row0;
    const int limit = maxRow < 0 ? m_rows : maxRow;
    bool echoLeft = true;
    for (size_t i = 0; i < events.size(); ++i)
    {
        const Event& e = events[i];
        if (row >= limit)
        {
            break;
        }
        if (e.midi >= 0)
        {
            const int note = xmNote(e.midi);
            if (e.glide && i > 0 && events[i - 1].midi >= 0)
            {
                put(row, channel, note, 0, -1, kFxTonePorta, 0x30);
                if (e.length > 1)
                {
                    effect(row + 1, channel, kFxTonePorta, 0);
                }
            }
            else
            {
                put(row, channel, note, instrument, volume);
            }
            if (longNoteEffect >= 0 && (longNoteEffect != 0 || longNoteParam != 0) && e.length >= 6)
            {
                const int from = longNoteEffect == kFxVibrato ? 3 : 0;
                for (int k = from; k < e.length && row + k < limit; ++k)
                {
                    if (k == 0 && e.glide)
                    {
                        continue;
                    }
                    effect(row + k, channel, longNoteEffect, longNoteParam);
                }
            }
            const bool nextIsNote = i + 1 < events.size() && events[i + 1].midi >= 0;
            if (!nextIsNote)
            {
                keyOff(std::min(row + e.length, limit), channel);
            }
            if (echoVolume > 0)
            {
                const int echoRow = row + 3;
                if (echoRow < limit)
                {
                    put(echoRow, kChEcho, note, instrument, echoVolume, kFxPanning, echoLeft ? 0x00 : 0xFF);
                    echoLeft = !echoLeft;
                    if (!nextIsNote)
                    {
                        keyOff(std::min(echoRow + e.length, limit), kChEcho);
                    }
                }
            }
        }
        row += e.length;
    }
    return row - row0;
}

void SongComposer::fill(int row0, int rows, int volume)
{
    // A snare run growing louder, with toms falling underneath.
    for (int r = 0; r < rows; ++r)
    {
        const int v = volume * (6 + 4 * r / std::max(1, rows - 1)) / 10;
        if (r % 2 == 0 || r >= rows / 2)
        {
            put(row0 + r, kChSnare, 49, kSnare, v);
        }
        if (r % 4 == 1)
        {
            put(row0 + r, kChPerc, xmNote(60 + 7 - 5 * (r / 4)), kTom, volume * 4 / 5);
        }
    }
}

void SongComposer::riser(int row0, int rows, int volume)
{
    put(row0, kChFx, xmNote(52), kSweep, 6, kFxPortaUp, 0x0A);
    for (int r = 1; r < rows; ++r)
    {
        XmCell& c = m_grid[static_cast<size_t>(row0 + r) * kChannels + kChFx];
        const int target = 6 + (volume - 6) * r / rows;
        c.volume = static_cast<uint8_t>(volumeByte(target));
        c.effect = kFxPortaUp;
        c.param = 0x0A;
    }
    keyOff(row0 + rows, kChFx);
}

void SongComposer::volumeSlide(int row0, int rows, int channel, int param)
{
    for (int r = 0; r < rows; ++r)
    {
        XmCell& c = m_grid[static_cast<size_t>(row0 + r) * kChannels + channel];
        if (c.effect == 0 && c.param == 0)
        {
            c.effect = kFxVolumeSlide;
            c.param = static_cast<uint8_t>(param);
        }
    }
}

void SongComposer::globalVolume(int row, int level)
{
    m_globalVolumes.emplace_back(row, std::clamp(level, 0, 64));
}

void SongComposer::placeGlobalVolumes()
{
    constexpr int kFxGlobalVolume = 0x10; // G
    for (const auto& [row, level] : m_globalVolumes)
    {
        // The first cell of the row, or of the next rows, whose effect is free; channels from
        // the effects channel down, where melodies and drums rarely need one.
        bool placed = false;
        for (int r = row; r < m_rows && !placed; ++r)
        {
            for (int ch = kChannels - 1; ch >= 0 && !placed; --ch)
            {
                XmCell& c = m_grid[static_cast<size_t>(r) * kChannels + ch];
                if (c.effect == 0 && c.param == 0)
                {
                    c.effect = kFxGlobalVolume;
                    c.param = static_cast<uint8_t>(level);
                    placed = true;
                }
            }
        }
    }
}

namespace
{

const char* const kTheme =
    "E5:3 A5:3 B5:2 C6:4 B5:2 A5:2 | C6:3 D6:3 C6:2 A5:8 | G5:3 E5:3 G5:2 C6:4 B5:2 C6:2 | D6:6 B5:2 G5:8 | "
    "E5:3 A5:3 B5:2 C6:4 B5:2 A5:2 | C6:3 D6:3 E6:2 F6:4 E6:2 D6:2 | E6:6 D6:2 C6:4 G5:4 | B5:4 C6:2 D6:2 B5:8";

const std::vector<std::string> kThemeChords = {"Am", "F", "C", "G"};

} // namespace

void SongComposer::intro()
{
    // The intro grows from hushed to full, to drop back on the first title card.
    globalVolume(0, 40);
    globalVolume(60, 50);
    globalVolume(88, 58);
    globalVolume(104, 64);
    // 0 - 2 s: the group's name fades in over a swelling A minor pad and a low A.
    pads(0, 2, {"Am"}, 6, kPad, nullptr);
    for (int r = 1; r < 24; ++r)
    {
        for (int ch : {kChPad1, kChPad2, kChPad3})
        {
            m_grid[static_cast<size_t>(r) * kChannels + ch].volume = 0x91; // fine volume up
        }
    }
    put(0, kChBass, xmNote(33), kBass, 34);
    put(0, kChFx, xmNote(43), kSweep, 8, 0, 0);
    for (int r = 1; r < 24; ++r)
    {
        m_grid[static_cast<size_t>(r) * kChannels + kChFx].volume = 0x91; // fine volume up
    }
    keyOff(40, kChFx);

    // 2 s: "presents" - the theme's first notes on the electric piano, echoed.
    melody(kChArp, kPiano, 16, "E5:3 A5:3 B5:2 C6:8", 30, 12);
    // F from 4 s, answered by the piano.
    pads(32, 2, {"F"}, 30, kPad, nullptr);
    put(32, kChBass, xmNote(29), kBass, 34);
    melody(kChArp, kPiano, 40, "C6:3 D6:3 C6:2 A5:12", 28, 12, 0, 0, 60);

    // 7.5 s: the title - a crash and the full A minor chord.
    put(60, kChPerc, 49, kCrash, 48);
    put(60, kChKick, 49, kKick, 60);
    put(60, kChBass, xmNote(33), kBass, 50);
    for (int v = 0; v < 3; ++v)
    {
        put(60, kChPad1 + v, xmNote(voicing(parseChord("Am"))[v]), kPad, 34, kFxPanning, 0x10 + 0x70 * v);
    }

    // 8 - 14 s: the groove gathers: arpeggio, lead, then kick, hats and a run into the first scene.
    const std::vector<std::string> build = {"F", "C", "G"};
    pads(64, 3, build, 32, kPad, nullptr);
    arpeggio(64, 3, build, kPluck, "0.1.2.3.4.3.2.1.", 4, 30);
    melody(kChLead, kLead, 64, "A5:3 C6:3 D6:2 E6:8 | D6:3 C6:3 B5:2 G5:8 | B5:4 C6:4 D6:8", 36, 14);
    bassLine(64, 2, {"F", "C"}, "R.......R.......", 46, 0);
    bassLine(96, 1, {"G"}, "R.R.R.R.O.O.O.O.", 48, 0);
    drumLine(kChKick, kKick, 64, 16, "x...............", 56);
    drumLine(kChKick, kKick, 80, 24, "x...x...x...x...", 56);
    drumLine(kChHat, kClosedHat, 88, 24, "x.x.x.x.", 40);
    riser(96, 16, 44);
    fill(104, 8, 48);
}

void SongComposer::titleCard(int block, const Style& style)
{
    const int row0 = rowAtMs(TimelineSchedule::blockStart(block));
    // The card is a pause between scenes: the level drops on the cut.
    globalVolume(row0, 30);
    const std::vector<std::string> cardChords = {style.chords[0], style.chords[1], style.chords[3]};
    // Bar 1 and a half: the new key's first chord, held, and a glimpse of the coming melody; no
    // hit on the cut itself, so that the scene's groove simply gives way to the calm.
    pads(row0, 3, cardChords, 30, kPad, nullptr);
    bassLine(row0, 3, cardChords, "R...............", 44, 0);
    std::string head;
    {
        // The first bar of the scene's melody, on the electric piano an octave lower.
        std::istringstream in(style.melodyA);
        std::string token;
        while (in >> token && token != "|")
        {
            head += token + " ";
        }
    }
    melody(kChArp, kPiano, row0, head.c_str(), 30, 12, 0, 0, row0 + 16);
    // From 3.5 s a pulse comes in.
    drumLine(kChKick, kKick, row0 + 28, 12, "x.......", 52);
    drumLine(kChHat, kClosedHat, row0 + 28, 20, "..x.", 36);
    if (style.arpInstrument)
    {
        arpeggio(row0 + 16, 1, {style.chords[1]}, style.arpInstrument, style.arp, style.arpOctave,
                 style.arpVolume * 3 / 4);
    }
    // Bar 3: the title fades out over a riser and a snare run into the scene.
    drumLine(kChKick, kKick, row0 + 40, 8, "x...", 54);
    riser(row0 + 32, 16, 36);
    fill(row0 + 40, 8, 42);
    globalVolume(row0 + 40, 33);
}

void SongComposer::scene(int block, const Style& style)
{
    const int row0 = rowAtMs(TimelineSchedule::sceneStart(block));
    const int rows = rowAtMs(TimelineSchedule::blockStart(block + 1)) - row0;
    m_barRows = style.barRows;
    const int bars = (rows + m_barRows - 1) / m_barRows;
    const int planLength = static_cast<int>(std::strlen(style.plan));
    constexpr int kLandingBars = 2;
    const auto kind = [&](int bar)
    {
        return style.plan[std::min(bar, planLength - 1)];
    };

    // Harmony for the whole scene, a chord per bar; a part bar at the end holds the chord before
    // it, so that the next change of harmony comes with the cut. The bass follows the plan.
    std::vector<std::string> harmony;
    for (int bar = 0; bar < bars; ++bar)
    {
        const int held = bar * m_barRows + m_barRows > rows && bar > 0 ? bar - 1 : bar;
        harmony.push_back(style.chords[static_cast<size_t>(held) % style.chords.size()]);
    }
    pads(row0, bars, harmony, style.padVolume, style.padInstrument, style.padRhythm);
    // Cymbals go on the effects channel where the percussion line marks the picture.
    const int crashChannel = style.percMarksPicture ? kChFx : kChPerc;
    char previous = 0;
    for (int bar = 0; bar < bars; ++bar)
    {
        const int r = row0 + bar * m_barRows;
        const int n = std::min(m_barRows, rows - bar * m_barRows);
        const char k = kind(bar);
        const std::vector<std::string> chord = {harmony[static_cast<size_t>(bar)]};
        if (style.percMarksPicture && k != 'g')
        {
            drumLine(kChPerc, style.percInstrument, r, n, style.perc, 44, style.percNote);
        }
        switch (k)
        {
        case 'i':
        {
            // The card's riser lands on the scene's first two bars: a crash on the cut, a kick
            // every half bar and the bass in full, at the full level, so that the opening is no
            // quieter than the riser's peak; then the calm opening.
            const bool landing = bar < kLandingBars;
            drumLine(kChHat, kClosedHat, r, n, style.hat, 24, 49, style.swing);
            if (landing)
            {
                if (bar == 0)
                {
                    put(r, crashChannel, 49, kCrash, 54);
                }
                drumLine(kChKick, kKick, r, n, "x.......", 60);
                bassLine(r, 1, chord, "R.......R.......", style.bassVolume, 0);
            }
            else
            {
                bassLine(r, 1, chord, "R...............", style.bassVolume * 4 / 5, 0);
            }
            if (previous != 'i' || bar == 0 || bar == kLandingBars)
            {
                globalVolume(r, (landing ? 64 : 50) * style.level / 64);
            }
            break;
        }
        case 'b':
            drumLine(kChHat, kClosedHat, r, n, "..x...x...x...x.", 20);
            bassLine(r, 1, chord, "R...............", style.bassVolume * 3 / 4, 0);
            if (previous != 'b')
            {
                globalVolume(r, 34 * style.level / 64);
            }
            break;
        case 'u':
            drumLine(kChKick, kKick, r, n, "x...", 58);
            drumLine(kChHat, kClosedHat, r, n, style.hat, 34, 49, style.swing);
            bassLine(r, 1, chord, style.bass, style.bassVolume, 0);
            if (previous != 'u')
            {
                riser(r, n, 44);
            }
            globalVolume(r, (previous == 'u' ? 56 : 48) * style.level / 64);
            break;
        default:
            drumLine(kChKick, kKick, r, n, style.kick, 62);
            drumLine(kChSnare, style.snareInstrument, r, n, style.snare, 52);
            drumLine(kChHat, kClosedHat, r, n, style.hat, 40, 49, style.swing);
            drumLine(kChPerc, style.percInstrument, r, n, style.perc, 44, style.percNote);
            bassLine(r, 1, chord, style.bass, style.bassVolume, 0);
            if (style.arpInstrument)
            {
                arpeggio(r, 1, chord, style.arpInstrument, style.arp, style.arpOctave, style.arpVolume);
            }
            if (previous != 'g')
            {
                globalVolume(r, style.level);
                put(r, crashChannel, 49, kCrash, 50);
            }
            else if (bar % 4 == 0 && rows - bar * m_barRows > 2 * kRowsPerSecond)
            {
                // A lighter crash every four bars, but none in the last two seconds:
                // the cut brings the change.
                put(r, crashChannel, 49, kCrash, 38);
            }
            break;
        }
        previous = k;
    }
    // No run into the cut: the groove holds to the last row, and the cut to the calm title card
    // is the change.

    // Melody: A and B from the fourth bar, then A's first half again while the scene winds down.
    const int phrase = 4 * m_barRows;
    const int leadRow = row0 + phrase;
    melody(kChLead, style.leadInstrument, leadRow, style.melodyA, style.leadVolume, style.echoVolume,
           style.longNoteEffect, style.longNoteParam, row0 + rows);
    melody(kChLead, style.leadInstrument, leadRow + phrase, style.melodyB, style.leadVolume, style.echoVolume,
           style.longNoteEffect, style.longNoteParam, row0 + rows);
    melody(kChLead, style.leadInstrument, leadRow + 2 * phrase, style.melodyA, style.leadVolume * 4 / 5,
           style.echoVolume, style.longNoteEffect, style.longNoteParam,
           std::min(row0 + rows, leadRow + 5 * phrase / 2));
    // The parts are written in whole bars; what spills past the cut (the rest of the last
    // bar, the pads' key-offs) is cleared before the next title card is written there.
    const int spillEnd = std::min(m_rows, row0 + (bars + 1) * m_barRows + 1);
    std::fill(m_grid.begin() + static_cast<long>(row0 + rows) * kChannels,
              m_grid.begin() + static_cast<long>(spillEnd) * kChannels, XmCell{});
    m_barRows = kRowsPerBar;
}

void SongComposer::balanceAccents()
{
    // The Balance ball reaches either end of the rails at scene time pi/2 s and every pi s after:
    // a low knock for one end, a higher one for the other, in the scene and softer under the
    // credits, on the percussion channel or, where that is taken, the effects channel.
    const int sceneStart = TimelineSchedule::sceneStart(TimelineSchedule::kSceneCount - 1);
    for (int k = 0;; ++k)
    {
        const double ms = sceneStart + 1000.0 * (1.5707963267948966 + 3.141592653589793 * k);
        if (ms >= TimelineSchedule::kFinalFadeStart)
        {
            break;
        }
        const int row = static_cast<int>(ms * kRowsPerSecond / 1000.0 + 0.5);
        const int volume = ms < TimelineSchedule::kCreditsStart ? 54 : 34;
        const int note = xmNote(k % 2 == 0 ? 45 : 52);
        for (int channel : {kChPerc, kChFx})
        {
            if (m_grid[static_cast<size_t>(row) * kChannels + channel].empty())
            {
                put(row, channel, note, kTom, volume);
                break;
            }
        }
    }
}

void SongComposer::credits()
{
    const int row0 = rowAtMs(TimelineSchedule::kCreditsStart);
    const auto bar = [&](int b)
    {
        return row0 + b * kRowsPerBar;
    };
    globalVolume(row0, 64);
    globalVolume(bar(20), 36); // breakdown
    globalVolume(bar(24), 48); // build
    globalVolume(bar(26), 56);
    globalVolume(bar(28), 64);

    // Bars 1-20: the full groove.
    drumLine(kChKick, kKick, bar(0), 20 * kRowsPerBar, "x...x...x...x...", 62);
    drumLine(kChSnare, kClap, bar(0), 20 * kRowsPerBar, "....x.......x...", 54);
    drumLine(kChHat, kClosedHat, bar(0), 20 * kRowsPerBar, "xoxoxoxoxoxoxoxo", 40);
    drumLine(kChPerc, kOpenHat, bar(0), 20 * kRowsPerBar, "..o...o...o...o.", 40);
    put(row0, kChPerc, 49, kCrash, 52);
    for (int b : {4, 12})
    {
        put(bar(b), kChPerc, 49, kCrash, 42);
    }
    bassLine(bar(0), 20, kThemeChords, "R..R..R.R..R..O.", 50, 0);
    pads(bar(0), 20, kThemeChords, 26, kPad, nullptr);
    arpeggio(bar(0), 20, kThemeChords, kPluck, "0.1.2.3.4.3.2.1.", 4, 28);
    // The theme, then again with the chip doubling it an octave up.
    melody(kChLead, kLead, bar(4), kTheme, 40, 14, kFxVibrato, 0x34);
    melody(kChLead, kLead, bar(12), kTheme, 40, 0, kFxVibrato, 0x34);
    {
        // Chip double, an octave higher, quiet.
        std::string up;
        std::istringstream in(kTheme);
        std::string token;
        while (in >> token)
        {
            if (token == "|")
            {
                continue;
            }
            const size_t colon = token.find(':');
            std::string name = token.substr(0, colon);
            if (name != "_")
            {
                name.back() = static_cast<char>(name.back() + 1);
            }
            up += name + token.substr(colon) + " ";
        }
        melody(kChEcho, kChip, bar(12), up.c_str(), 16, 0);
    }

    // Bars 21-24: breakdown - pads, soft hats and the theme's opening on the piano.
    pads(bar(20), 4, kThemeChords, 34, kPad, nullptr);
    drumLine(kChHat, kClosedHat, bar(20), 4 * kRowsPerBar, "..x...x...x...x.", 28);
    bassLine(bar(20), 4, kThemeChords, "R...............", 40, 0);
    melody(kChArp, kPiano, bar(20),
           "E5:3 A5:3 B5:2 C6:4 B5:2 A5:2 | C6:3 D6:3 C6:2 A5:8 | G5:3 E5:3 G5:2 C6:8 | D6:6 B5:2 G5:8", 34, 14);

    // Bars 25-28: the build back up.
    drumLine(kChKick, kKick, bar(24), 4 * kRowsPerBar, "x...x...x...x...", 58);
    drumLine(kChHat, kClosedHat, bar(24), 4 * kRowsPerBar, "x.x.x.x.x.x.x.x.", 34);
    bassLine(bar(24), 4, kThemeChords, "R.R.R.R.R.R.R.R.", 46, 0);
    pads(bar(24), 4, kThemeChords, 30, kPad, nullptr);
    arpeggio(bar(24), 4, kThemeChords, kPluck, "0123012301230123", 4, 24);
    riser(bar(26), 32, 46);
    fill(bar(27) + 8, 8, 52);

    // Bars 29-36: the theme at full strength; a run leads into the final chord at 307 s.
    const int finalBars = 7; // and a half
    drumLine(kChKick, kKick, bar(28), finalBars * kRowsPerBar + 8, "x...x...x...x...", 62);
    drumLine(kChSnare, kClap, bar(28), finalBars * kRowsPerBar, "....x.......x...", 54);
    drumLine(kChHat, kClosedHat, bar(28), finalBars * kRowsPerBar + 8, "xoxoxoxoxoxoxoxo", 42);
    drumLine(kChPerc, kOpenHat, bar(28), finalBars * kRowsPerBar, "..o...o...o...o.", 42);
    put(bar(28), kChPerc, 49, kCrash, 54);
    put(bar(32), kChPerc, 49, kCrash, 44);
    bassLine(bar(28), 8, kThemeChords, "R..R..R.R..R..O.", 52, 0);
    pads(bar(28), 8, kThemeChords, 28, kPad, nullptr);
    arpeggio(bar(28), 8, kThemeChords, kPluck, "0.1.2.3.4.3.2.1.", 4, 28);
    melody(kChLead, kLead, bar(28), kTheme, 44, 16, kFxVibrato, 0x34, bar(35));
    fill(bar(35), 8, 54);
}

void SongComposer::ending()
{
    // 307 s: the last chord, A major, rings out under the final fade; released at 311 s.
    const int row0 = rowAtMs(TimelineSchedule::kFinalFadeStart);
    const int release = rowAtMs(TimelineSchedule::kEnd);
    // Whatever the credits' parts left running past 307 s gives way to the last chord.
    std::fill(m_grid.begin() + static_cast<long>(row0) * kChannels, m_grid.end(), XmCell{});
    m_globalVolumes.erase(std::remove_if(m_globalVolumes.begin(), m_globalVolumes.end(),
                                         [&](const std::pair<int, int>& g) { return g.first >= row0; }),
                          m_globalVolumes.end());
    globalVolume(row0, 64);
    put(row0, kChKick, 49, kKick, 62);
    put(row0, kChBass, xmNote(33), kBass, 52);
    const std::vector<int> chord = voicing(parseChord("A"));
    for (int v = 0; v < 3; ++v)
    {
        put(row0, kChPad1 + v, xmNote(chord[v]), kPad, 40, kFxPanning, 0x10 + 0x70 * v);
        keyOff(release, kChPad1 + v);
    }
    put(row0, kChLead, xmNote(76), kLead, 40, kFxVibrato, 0x34);
    for (int r = 3; r < release - row0; ++r)
    {
        effect(row0 + r, kChLead, kFxVibrato, 0x34);
    }
    keyOff(release, kChLead);
    // After 311 s everything dies away quickly.
    for (int ch = 0; ch < kChannels; ++ch)
    {
        for (int r = release; r < m_rows; ++r)
        {
            XmCell& c = m_grid[static_cast<size_t>(r) * kChannels + ch];
            c.effect = kFxVolumeSlide;
            c.param = 0x01;
        }
    }
    melody(kChArp, kPiano, row0, "A4:2 C#5:2 E5:2 A5:26", 34, 14, 0, 0, release);
    keyOff(release, kChBass);
}

XmModule SongComposer::compose()
{
    m_rows = rowAtMs(kSongEndMs);
    m_grid.assign(static_cast<size_t>(m_rows) * kChannels, XmCell{});

    const Style styles[6] = {
        // SheepWorld: C major, bouncy and pastoral - plucked arpeggios, swung hats, the saw lead.
        {{"C", "G", "Am", "F"},
         "x.......x.....x.",
         "....x.......x...",
         kClap,
         "xoxoxoxoxoxoxoxo",
         nullptr,
         0,
         49,
         true,
         "R..R..F.R..R..O.",
         48,
         kPad,
         nullptr,
         24,
         kPluck,
         "0.1.2.3.4.3.2.1.",
         4,
         30,
         kLead,
         "G5:2 E5:2 G5:2 C6:2 _:2 C6:2 D6:2 E6:2 | D6:4 B5:2 G5:2 _:4 G5:2 A5:2 | C6:4 A5:2 E5:2 _:2 E5:2 G5:2 A5:2 | "
         "F5:6 A5:2 C6:4 A5:4",
         "G5:2 E5:2 G5:2 C6:2 _:2 C6:2 D6:2 E6:2 | G6:4 F6:2 E6:2 D6:4 B5:2 D6:2 | C6:4 E6:2 A5:2 _:2 A5:2 B5:2 C6:2 | "
         "A5:4 G5:2 F5:2 G5:8",
         0,
         40,
         14,
         kFxVibrato,
         0x24,
         "iiggggggbbgggggg",
         16,
         false,
         64},
        // Candy: F major chiptune - square lead with octave arpeggios, fast chip arpeggios.
        {{"F", "Dm", "Bb", "C"},
         "x...x...x...x...",
         "....x.......x...",
         kSnare,
         "x.X.x.X.x.X.x.X.",
         "..x...x...x...x.",
         kOpenHat,
         49,
         false,
         "R.O.R.O.R.O.R.O.",
         46,
         kPad,
         nullptr,
         20,
         kChip,
         "0123012301230123",
         5,
         11,
         kChip,
         "C5:2 A4:2 C5:2 F5:4 E5:2 D5:2 C5:2 | D5:2 F5:2 A5:4 G5:2 F5:2 D5:4 | Bb4:2 D5:2 F5:2 Bb5:4 A5:2 G5:2 F5:2 | "
         "E5:4 G5:4 C6:8",
         "A5:2 G5:2 F5:2 C5:2 F5:4 A5:4 | G5:2 F5:2 D5:2 A4:2 D5:8 | F5:2 E5:2 D5:2 Bb4:2 D5:4 F5:4 | E5:2 F5:2 G5:2 "
         "E5:2 C5:8",
         0,
         27,
         9,
         kFxArpeggio,
         0x0C,
         "ggggggbbgggggggg",
         16,
         false,
         56},
        // Music: D minor funk - electric piano stabs, syncopated bass, ghosted snare, vibrato lead.
        {{"Dm7", "G7", "Cmaj7", "A7"},
         "X.....x...x.....",
         "....X..o.o..X..o",
         kSnare,
         "xoxoxoxoxoxoxoxo",
         nullptr,
         0,
         49,
         true,
         "R..r..O..R.F.r.k",
         50,
         kPiano,
         "..x...x..x...x..",
         36,
         0,
         "",
         0,
         0,
         kLead,
         "A5:3 C6:3 D6:2 F6:4 E6:2 D6:2 | B5:3 D6:3 F6:2 E6:8 | E6:3 D6:3 C6:2 B5:4 G5:4 | C#6:3 E6:3 G6:2 A6:6 _:2",
         "A6:3 G6:3 F6:2 E6:4 D6:4 | F6:3 E6:3 D6:2 B5:8 | C6:3 B5:3 A5:2 G5:4 E5:4 | E5:3 G5:3 A5:2 C#6:6 E6:2",
         0,
         38,
         14,
         kFxVibrato,
         0x35,
         "iiiggggbbbbggggg",
         16,
         false,
         62},
        // Tick-tock: E minor clockwork in bars of three beats, one bar per ball impact (every
        // 1.5 s from the scene's start): a loud tick on every impact, wood-block ticks between,
        // staccato bass, Alberti piano, plucked lead.
        {{"Em", "C", "D", "B7"},
         "x...........",
         "....x...x...",
         kClap,
         "..x...x...x.",
         "X.l.h.l.h.l.",
         kTick,
         61,
         false,
         "Rk..Fk..Ok..",
         50,
         kPad,
         nullptr,
         26,
         kPiano,
         "0.2.1.2.0.2.",
         4,
         36,
         kPluck,
         "E5:4 G5:4 B5:4 | C6:4 B5:2 A5:2 G5:4 | F#5:4 A5:4 D6:4 | D#6:6 B5:6",
         "B5:2 E6:2 G6:4 E6:4 | G6:4 E6:2 C6:2 G5:4 | A5:2 D6:2 F#6:4 D6:4 | B5:4 A5:2 F#5:2 D#5:4",
         0,
         46,
         18,
         0,
         0,
         "iiiiggggggbbbgggggggg",
         12,
         true,
         64},
        // Pills: G minor trance - rolling off-beat bass, open hats, gliding lead, plucked sixteenths.
        {{"Gm", "Eb", "Cm", "D"},
         "x...x...x...x...",
         "....x.......x...",
         kClap,
         "xxXxxxXxxxXxxxXx",
         "..x...x...x...x.",
         kOpenHat,
         49,
         false,
         ".rRr.rRr.rRr.rRr",
         50,
         kPad,
         nullptr,
         22,
         kPluck,
         "0123432101234321",
         4,
         24,
         kLead,
         "G5:4 Bb5:4 D6:4~ C6:2 Bb5:2 | Bb5:4 G5:2 Eb6:6~ D6:4 | C6:4 Eb6:4 G6:4~ F6:2 Eb6:2 | F#6:8~ D6:4 A5:4",
         "G6:4 F6:2 D6:2 Bb5:4 D6:4 | Eb6:4 D6:2 Bb5:2 G5:8 | C6:2 D6:2 Eb6:4 G6:4~ F6:2 Eb6:2 | D6:8 F#6:4~ A6:4",
         0,
         38,
         14,
         kFxVibrato,
         0x24,
         "iiiiiuuggggggggg",
         16,
         false,
         64},
        // Balance: B flat major, half time - wide pads, slow piano, long singing lead notes.
        {{"Bb", "F", "Gm", "Eb"},
         "x.........x.....",
         "........x.......",
         kSnare,
         "x.x.x.x.x.x.x.x.",
         nullptr,
         0,
         49,
         false,
         "R.......F.......",
         50,
         kPad,
         nullptr,
         30,
         kPiano,
         "0...1...2...3...",
         4,
         30,
         kLead,
         "F5:8 D6:4 C6:4 | C6:8 A5:4 F5:4 | D6:6 C6:2 Bb5:4 G5:4 | G5:8 Bb5:4 Eb6:4",
         "F6:8 D6:4 Bb5:4 | C6:6 D6:2 C6:4 A5:4 | Bb5:4 C6:4 D6:4 G6:4 | F6:12 Eb6:2 D6:2",
         0,
         40,
         16,
         kFxVibrato,
         0x34,
         "iiiiggggggggbbbb",
         16,
         false,
         64},
    };

    m_globalVolumes.clear();
    intro();
    for (int k = 0; k < TimelineSchedule::kSceneCount; ++k)
    {
        titleCard(k, styles[k]);
        scene(k, styles[k]);
    }
    credits();
    balanceAccents();
    ending();
    placeGlobalVolumes();

    XmModule module;
    module.m_name = "dezazerudiv";
    module.m_channels = kChannels;
    module.m_speed = kSpeed;
    module.m_tempo = kTempo;
    module.m_instruments = {SampleSynth::kick(),      SampleSynth::snare(),   SampleSynth::clap(),
                            SampleSynth::closedHat(), SampleSynth::openHat(), SampleSynth::crash(),
                            SampleSynth::tom(),       SampleSynth::tick(),    SampleSynth::noiseSweep(),
                            SampleSynth::bass(),      SampleSynth::pad(),     SampleSynth::lead(),
                            SampleSynth::chipLead(),  SampleSynth::pluck(),   SampleSynth::electricPiano()};

    // Cut the grid into patterns: a new pattern at every section start, at most 64 rows each;
    // identical patterns are stored once.
    std::vector<int> cuts;
    for (const Section& s : timeline())
    {
        cuts.push_back(rowAtMs(s.startMs));
    }
    cuts.push_back(m_rows);
    for (size_t i = 0; i + 1 < cuts.size(); ++i)
    {
        for (int start = cuts[i]; start < cuts[i + 1]; start += 64)
        {
            const int rows = std::min(64, cuts[i + 1] - start);
            XmPattern p(rows, kChannels);
            std::copy(m_grid.begin() + static_cast<long>(start) * kChannels,
                      m_grid.begin() + static_cast<long>(start + rows) * kChannels, p.cells.begin());
            size_t index = 0;
            while (index < module.m_patterns.size() &&
                   !(module.m_patterns[index].rows == rows &&
                     std::equal(p.cells.begin(), p.cells.end(), module.m_patterns[index].cells.begin(),
                                [](const XmCell& a, const XmCell& b)
                                {
                                    return a.note == b.note && a.instrument == b.instrument && a.volume == b.volume &&
                                           a.effect == b.effect && a.param == b.param;
                                })))
            {
                ++index;
            }
            if (index == module.m_patterns.size())
            {
                module.m_patterns.push_back(std::move(p));
            }
            module.m_orders.push_back(static_cast<uint8_t>(index));
        }
    }
    return module;
}
