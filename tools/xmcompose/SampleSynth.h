#pragma once

#include <cstdint>
#include <vector>

#include "tools/xmcompose/XmModule.h"

// Synthesizes the soundtrack's instruments. Everything is computed from formulas and a fixed
// pseudo-random sequence, so every run produces the same bytes.
class SampleSynth
{
public:
    // Drums and effects (unpitched: note C-4 plays them at their native rate).
    static XmInstrument kick();
    static XmInstrument snare();
    static XmInstrument clap();
    static XmInstrument closedHat();
    static XmInstrument openHat();
    static XmInstrument crash();
    static XmInstrument tom();
    static XmInstrument tick();
    static XmInstrument noiseSweep();

    // Pitched instruments (note C-4 sounds at middle C).
    static XmInstrument bass();
    static XmInstrument pad();
    static XmInstrument lead();
    static XmInstrument chipLead();
    static XmInstrument pluck();
    static XmInstrument electricPiano();

    // Converts floating-point samples (nominally -1..1) to 16-bit with the given gain,
    // saturating rather than wrapping.
    static std::vector<int16_t> toPcm(const std::vector<double>& samples, double gain);
};
