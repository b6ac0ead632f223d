#pragma once

#include <string>
#include <utility>
#include <vector>

#include "demo/TimelineSchedule.h"
#include "tools/xmcompose/XmModule.h"

// Composes the demo's soundtrack, "dezazerudiv.xm", as an XM module. The song follows the
// demo's timeline: a 14-second intro, six 37-second blocks (a 6-second title card, then the
// scene), the credits from 236 s, the final fade from 307 s and the end at 311 s; it rings
// out to 314 s. Speed 6 at 120 BPM makes a row last exactly 1/8 s, so every timeline
// moment falls on a row boundary.
//
// Dynamics follow the picture: the module's global volume drops on every title card and in
// each scene's breakdown and rises again with the scene, so that the biggest change of level
// and colour falls on each cut. Each scene has its own plan of bars (quiet opening, groove,
// breakdown, build) and its own feel; Tick-tock runs in bars of twelve rows, one per ball
// impact, and the Balance scene marks the ball's arrival at either end of the rails.
class SongComposer
{
public:
    static constexpr int kRowsPerSecond = 8;
    static constexpr int kRowsPerBar = 16;
    static constexpr int kChannels = 12;
    static constexpr int kSpeed = 6;
    static constexpr int kTempo = 120;

    // Every moment the music follows comes from the demo's timeline (TimelineSchedule); the
    // module rings out for a further three seconds after the demo's end.
    static constexpr int kRingOutMs = 3000;
    static constexpr int kSongEndMs = TimelineSchedule::kEnd + kRingOutMs;

    // One named stretch of the timeline, in milliseconds.
    struct Section
    {
        const char* name;
        int startMs;
        int endMs;
    };
    // The timeline's sections in order: intro, then for each block its title card and its
    // scene, then the credits, the final fade and the ring-out.
    static std::vector<Section> timeline();

    static int rowAtMs(int ms) { return ms * kRowsPerSecond / 1000; }

    XmModule compose();

private:
    struct Style;

    void put(int row, int channel, int note, int instrument, int volume, int effect = 0, int param = 0);
    // Sets the module's global volume (0..64) from this row on; written once all parts are in,
    // on a cell of the row whose effect is free.
    void globalVolume(int row, int level);
    void placeGlobalVolumes();
    void effect(int row, int channel, int effect, int param);
    void keyOff(int row, int channel);
    void drumLine(int channel, int instrument, int row0, int rows, const char* pattern, int baseVolume, int note = 49,
                  bool swing = false);
    void bassLine(int row0, int bars, const std::vector<std::string>& chords, const char* pattern, int volume,
                  int octave);
    void pads(int row0, int bars, const std::vector<std::string>& chords, int volume, int instrument,
              const char* rhythm, int rowsPerChord = 0); // 0: one chord per bar
    void arpeggio(int row0, int bars, const std::vector<std::string>& chords, int instrument, const char* pattern,
                  int octave, int volume);
    // Writes a melody in the text notation "E5:4 _:2 C6:6" (note or rest, length in rows) on
    // `channel`; with `echoVolume` > 0 an echo three rows later goes on the echo channel.
    int melody(int channel, int instrument, int row0, const char* text, int volume, int echoVolume,
               int longNoteEffect = 0, int longNoteParam = 0, int maxRow = -1);
    void fill(int row0, int rows, int volume);
    void riser(int row0, int rows, int volume);
    void volumeSlide(int row0, int rows, int channel, int param);

    void intro();
    void titleCard(int block, const Style& style);
    void scene(int block, const Style& style);
    void balanceAccents();
    void credits();
    void ending();

    std::vector<XmCell> m_grid;
    int m_rows = 0;
    int m_barRows = kRowsPerBar;                      // rows per bar of the part being written
    std::vector<std::pair<int, int>> m_globalVolumes; // (row, level)
};
