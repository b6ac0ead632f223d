/*
 * Writes a capture as one PNG per picture and, when there is sound, a WAV file. patternProblem(),
 * imagePath() and audioPath() all parse the pattern through findField(), so they agree on what a
 * valid field is. open() checks the pattern and starts the WAV; writeVideo() then derives each
 * image's path from m_nextNumber and advances it. That counter also tells discard() which images
 * to remove.
 */
#include "capture/PngSequenceWriter.h"

#include <algorithm>
#include <cstring>

#include <unistd.h>

namespace
{

// The position and length of the frame-number field, and its zero-padded width (0: none).
// False when there is none, or anything else is wrong with the pattern; `problem` (when given)
// then says what.
bool findField(const std::string& pattern, size_t& at, size_t& length, int& width, std::string* problem = nullptr)
{
    auto refuse = [problem](const std::string& why)
    {
        if (problem != nullptr)
            *problem = why;
        return false;
    };
    at = std::string::npos;
    for (size_t i = 0; i < pattern.size(); ++i)
    {
        if (pattern[i] != '%')
            continue;
        if (i + 1 < pattern.size() && pattern[i + 1] == '%')
        {
            ++i; // a literal percent sign
            continue;
        }
        size_t j = i + 1;
        while (j < pattern.size() && pattern[j] >= '0' && pattern[j] <= '9')
            ++j;
        const std::string digits = pattern.substr(i + 1, j - i - 1);
        if (j >= pattern.size() || pattern[j] != 'd')
            return refuse("'" + pattern.substr(i, std::min<size_t>(j + 1, pattern.size()) - i) +
                          "' is not a frame-number field (%d, or %0Nd with N from 1 to 9; %% for a percent sign)");
        // Accepts "%d" (no digits) and "%01d" to "%09d" (a zero and one digit from 1 to 9). "%5d",
        // "%00d" and "%012d" are refused.
        if (!digits.empty() && (digits.size() != 2 || digits[0] != '0' || digits[1] == '0'))
            return refuse("the frame-number field '" + pattern.substr(i, j + 1 - i) +
                          "' has a width other than %0Nd with N from 1 to 9");
        if (at != std::string::npos)
            return refuse("the name holds more than one frame-number field; the images are numbered by one");
        // For "%05d" the length is 4, percent sign and 'd' included, and the width is 5. The scan
        // goes on after the 'd' to catch a second field or a stray '%'.
        at = i;
        length = j + 1 - i;
        width = digits.empty() ? 0 : digits[1] - '0';
        i = j;
    }
    if (at == std::string::npos)
        return refuse("a PNG sequence needs one frame-number field such as %d or %05d");
    return true;
}

// Keeps the first sign of each "%%" pair and skips the second, so "50%%_" becomes "50%_". It is
// meant for the text around the field, not for the field itself.
std::string unescape(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
    {
        out += text[i];
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == '%')
            ++i;
    }
    return out;
}

bool endsWithPng(const std::string& path)
{
    if (path.size() < 4)
        return false;
    std::string tail = path.substr(path.size() - 4);
    for (char& c : tail)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return tail == ".png";
}

} // namespace

bool PngSequenceWriter::isPattern(const std::string& path)
{
    for (size_t i = 0; i < path.size(); ++i)
    {
        if (path[i] != '%')
            continue;
        // A lone '%' at the very end counts as well, so such a name reaches patternProblem() and
        // gets an explanation.
        if (i + 1 < path.size() && path[i + 1] == '%')
            ++i;
        else
            return true;
    }
    return false;
}

std::string PngSequenceWriter::patternProblem(const std::string& pattern)
{
    size_t at = 0;
    size_t length = 0;
    int width = 0;
    std::string problem;
    if (!findField(pattern, at, length, width, &problem))
        return "cannot write " + pattern + ": " + problem;
    if (!endsWithPng(pattern))
        return "cannot write " + pattern + ": a frame sequence is written as PNG images, so its name ends in .png";
    // The field was found valid above, so an empty result here can only mean that it stands before
    // the last slash.
    if (audioPath(pattern).empty())
        return "cannot write " + pattern + ": the frame number belongs in the file name, not in a directory";
    return "";
}

std::string PngSequenceWriter::imagePath(const std::string& pattern, int64_t number)
{
    size_t at = 0;
    size_t length = 0;
    int width = 0;
    if (!findField(pattern, at, length, width))
        return "";
    std::string digits = std::to_string(number < 0 ? -number : number);
    // Padding widens but never cuts: with width 5, 42 becomes "00042" and 1234567 stays whole. A
    // minus sign is added after padding, on top of the width, so -7 becomes "-00007".
    if (digits.size() < static_cast<size_t>(width))
        digits.insert(0, static_cast<size_t>(width) - digits.size(), '0');
    if (number < 0)
        digits.insert(0, 1, '-');
    return unescape(pattern.substr(0, at)) + digits + unescape(pattern.substr(at + length));
}

std::string PngSequenceWriter::audioPath(const std::string& pattern)
{
    size_t at = 0;
    size_t length = 0;
    int width = 0;
    if (!findField(pattern, at, length, width))
        return "";
    const size_t slash = pattern.find_last_of('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    if (at < nameStart)
        return ""; // the field is in a directory name
    std::string before = pattern.substr(nameStart, at - nameStart);
    std::string after = pattern.substr(at + length);
    const size_t dot = after.find_last_of('.');
    if (dot != std::string::npos)
        after.erase(dot);
    // For "frame_%05d.png" the parts are "frame_" and, without its extension, "", which trims to
    // "frame". "%d_cam.png" gives "_cam", as only trailing separators are dropped. The "%%" pairs
    // are still doubled here and are reduced at the end.
    std::string name = before + after;
    while (!name.empty() && std::strchr("_-. ", name.back()))
        name.pop_back();
    if (name.empty())
        name = "audio";
    return unescape(pattern.substr(0, nameStart) + name) + ".wav";
}

bool PngSequenceWriter::open(const std::string& pattern, const VideoSettings& settings)
{
    m_error = patternProblem(pattern);
    if (!m_error.empty())
        return false;
    m_pattern = pattern;
    m_settings = settings;
    m_nextNumber = settings.m_firstFrameNumber;
    m_path.reserve(pattern.size() + 32);
    // A sample rate of 0 means a capture without sound: no WAV is opened, and writeAudio() accepts
    // and drops whatever it gets.
    m_hasAudio = settings.m_sampleRate > 0;
    if (m_hasAudio && !m_wav.open(audioPath(pattern), settings.m_sampleRate))
    {
        m_error = m_wav.error();
        return false;
    }
    return true;
}

bool PngSequenceWriter::writeVideo(const uint8_t* rgba)
{
    m_path = imagePath(m_pattern, m_nextNumber);
    if (!m_png.write(m_path, rgba, m_settings.m_width, m_settings.m_height, PngWriter::Format::Rgba8,
                     PngWriter::Format::Rgb8))
    {
        m_error = m_png.error();
        return false;
    }
    // Advances only after the image is in place, so the numbers from the first up to, but not
    // including, m_nextNumber are exactly the images written.
    ++m_nextNumber;
    return true;
}

bool PngSequenceWriter::writeAudio(const float* interleaved, size_t frames)
{
    if (!m_hasAudio)
        return true;
    if (!m_wav.write(interleaved, frames))
    {
        m_error = m_wav.error();
        return false;
    }
    return true;
}

// The images were each committed as they were written, so only the WAV is left to complete.
bool PngSequenceWriter::finish()
{
    if (m_hasAudio && !m_wav.finish())
    {
        m_error = m_wav.error();
        return false;
    }
    return true;
}

void PngSequenceWriter::discard()
{
    // A sequence is complete only with all its images and its sound: a failed one leaves none
    // of the images this run wrote.
    m_wav.discard();
    // With a first number of 10 and three images written, m_nextNumber is 13 and 10, 11 and 12 are
    // removed. finish() does not reset the counter, so a call after it removes the images too.
    for (int64_t number = m_settings.m_firstFrameNumber; number < m_nextNumber; ++number)
        ::unlink(imagePath(m_pattern, number).c_str());
    // Empties the range, so a second call unlinks nothing.
    m_nextNumber = m_settings.m_firstFrameNumber;
}
