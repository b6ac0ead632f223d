#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

// The ring of 16-bit stereo frames between the browser's mixer thread (the producer) and the
// page's AudioWorklet (the consumer, web/page/audio-worklet.js, which follows take() line by
// line), with the control words both share: frames written, the read position, frames
// played (heard: the demo's clock), underruns, where a discard ends, the hold, and the played
// count at which the sound after the last discard began. Positions are 32-bit counts of
// frames since the ring was made; they wrap, and are compared as signed differences.
//
// A discard drops every frame written so far that is not yet read: the consumer skips to
// where the discard was made, and the played count (the clock) goes on from where it was, so
// that dropped sound is never counted as heard. A held ring plays silence and keeps its frames.
class AudioRing
{
public:
    // The control words, in this order in memory (the worklet reads them by index).
    enum Word
    {
        kWritten,   // frames written since the ring was made (the producer moves it)
        kRead,      // frames read or skipped (the consumer moves it)
        kPlayed,    // frames taken and played (the consumer moves it)
        kUnderruns, // takes that found the ring short while sound was due
        kDiscardTo, // the position a discard dropped everything before (the producer)
        kHeld,      // 1 while held (the producer)
        kResumedAt, // the played count when the first frame after the last discard was taken
        kWordCount
    };

    explicit AudioRing(int32_t frames);
    AudioRing(const AudioRing&) = delete;
    AudioRing& operator=(const AudioRing&) = delete;

    int32_t frames() const { return m_frames; }

    // The producer's side.
    // Frames that can be written now without overwriting any frame still to be read.
    int32_t freeFrames() const;
    // Appends count frames (at most freeFrames()) of interleaved stereo, wrapping at the end.
    void write(const int16_t* stereo, int32_t count);
    void discard();
    void hold(bool held);
    bool held() const { return m_words[kHeld].load() != 0; }

    // The consumer's side: fills `count` frames at `stereo` with the next frames when that many
    // are there (true), or with silence (false; an underrun is counted unless the ring is held
    // or nothing was written since the last discard).
    bool take(int16_t* stereo, int32_t count);

    uint32_t playedFrames() const { return static_cast<uint32_t>(m_words[kPlayed].load()); }
    uint32_t resumedAt() const { return static_cast<uint32_t>(m_words[kResumedAt].load()); }
    int32_t underruns() const { return m_words[kUnderruns].load(); }
    // Milliseconds of `frames` at `rate`, for a frame count that wraps at 2^32 (so do they).
    static uint32_t milliseconds(uint32_t frames, int32_t rate);

    // Where the page's worklet finds the samples and the control words.
    int16_t* samples() { return m_samples.data(); }
    std::atomic<int32_t>* words() { return m_words; }

private:
    // The first position still to be read: the read position, or where a pending discard ends.
    uint32_t readFrom() const;

    int32_t m_frames;
    std::vector<int16_t> m_samples; // m_frames interleaved stereo frames
    std::atomic<int32_t> m_words[kWordCount] = {};
};
