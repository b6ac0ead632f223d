#pragma once

#include <cstdint>

// Gradient noise that repeats exactly: noise(x + period, y) == noise(x, y) and likewise in y,
// for integer periods in lattice cells. Pure integer hashing, so the values are the same on
// every run and every machine.
class TileNoise
{
public:
    explicit TileNoise(uint32_t seed) : m_seed(seed) {}

    // One octave in about -1..1, repeating every periodX cells in x and periodY in y.
    double gradient(double x, double y, int periodX, int periodY) const;
    // Sum of octaves: octave k has 2^k times the frequency and periods and half the amplitude.
    // The result is roughly -1..1.
    double fractal(double x, double y, int periodX, int periodY, int octaves) const;
    // Hash of a lattice point to 0..1.
    double cellValue(int x, int y) const;

    static uint32_t hash(uint32_t a, uint32_t b, uint32_t seed);

private:
    uint32_t m_seed;
};
