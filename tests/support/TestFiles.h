#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Small helpers of the capture tests.
namespace testfiles
{

std::vector<uint8_t> readBytes(const std::string& path);
bool writeBytes(const std::string& path, const std::vector<uint8_t>& bytes);

// Runs `work` in a child process and returns what it returned. With `unprivileged`, the child
// first gives up root (to the "nobody" ids) so that permissions bind it; with `fileSizeLimit`
// > 0, files it writes may not grow beyond that many bytes (writes beyond fail with EFBIG).
// A child that dies returns "child died".
std::string runInChild(const std::function<std::string()>& work, bool unprivileged, long fileSizeLimit = 0);

// A picture with a pattern that moves with `index`: smooth gradients plus a bright square.
std::vector<uint8_t> testFrame(int32_t width, int32_t height, int32_t index);
// A picture of noise (which no image or video coder squeezes much).
std::vector<uint8_t> noiseFrame(int32_t width, int32_t height, uint32_t seed);
// Interleaved stereo sine waves (left `hz`, right 1.5 * `hz`), `frames` long from frame `start`.
std::vector<float> sine(int32_t rate, double hz, int64_t start, size_t frames, float amplitude = 0.5f);
// Interleaved stereo rising tones (from 300 Hz, 1000 Hz higher every second; the right
// channel a fifth above): unlike a steady tone, no two stretches of it are alike.
std::vector<float> sweep(int32_t rate, int64_t start, size_t frames);

} // namespace testfiles
