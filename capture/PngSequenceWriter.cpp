/*
 * Writes a video as numbered PNG images, with a WAV file beside them when there is a sample rate,
 * all named from one pattern such as "take_%04d.png". open() checks the pattern and its folder,
 * writeVideo() and writeAudio() add to the sequence, then finish() completes it or discard() takes
 * it back. Images go straight to their final names until one would replace a regular file; from
 * then on a hidden staging folder collects them, links and devices excepted, and finish() renames
 * them out. finish() and discard() both walk the numbers from firstFrameNumber up to m_nextNumber.
 */
#include "capture/PngSequenceWriter.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "capture/OutputFile.h"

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
    // npos doubles as "no field seen yet": a second field is recognised by it inside the loop, and
    // a pattern without any after it.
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
        // When the pattern ends before a 'd', j is already its size, so the quoted excerpt is
        // clipped to what is there.
        if (j >= pattern.size() || pattern[j] != 'd')
            return refuse("'" + pattern.substr(i, std::min<size_t>(j + 1, pattern.size()) - i) +
                          "' is not a frame-number field (%d, or %0Nd with N from 1 to 9; %% for a percent sign)");
        // Accepts no digits at all or exactly '0' and one digit from 1 to 9: "%05d" gives width 5,
        // while "%5d", "%00d" and "%010d" are refused.
        if (!digits.empty() && (digits.size() != 2 || digits[0] != '0' || digits[1] == '0'))
            return refuse("the frame-number field '" + pattern.substr(i, j + 1 - i) +
                          "' has a width other than %0Nd with N from 1 to 9");
        if (at != std::string::npos)
            return refuse("the name holds more than one frame-number field; the images are numbered by one");
        at = i;
        length = j + 1 - i;
        width = digits.empty() ? 0 : digits[1] - '0';
        i = j;
    }
    if (at == std::string::npos)
        return refuse("a PNG sequence needs one frame-number field such as %d or %05d");
    return true;
}

// Turns each "%%" into one '%': "50%%_a" becomes "50%_a". Field positions count characters of the
// escaped pattern, so callers cut the pattern first and unescape the pieces afterwards.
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

// The folder of a pattern ("." for none) and the unescaped file names around its field.
bool splitPattern(const std::string& pattern, std::string& folder, std::string& before, std::string& after)
{
    size_t at = 0;
    size_t length = 0;
    int width = 0;
    if (!findField(pattern, at, length, width))
        return false;
    const size_t slash = pattern.find_last_of('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    // A field that starts before the last slash would number folders instead of files.
    if (at < nameStart)
        return false;
    // A slash at position 0 means the root folder, which the plain cut before the slash would turn
    // into an empty name.
    folder = slash == std::string::npos ? "." : slash == 0 ? "/" : unescape(pattern.substr(0, slash));
    before = unescape(pattern.substr(nameStart, at - nameStart));
    after = unescape(pattern.substr(at + length));
    return true;
}

std::string baseName(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The hidden folders a sequence makes its images in: ".<sound name>.images-" then "PID-N".
std::string stagingPrefix(const std::string& pattern)
{
    // The pattern must have passed patternProblem(): audioPath() is then never empty and ends in
    // ".wav", which the erase below counts on. "shots/take_%04d.png" gives "take.wav" and so
    // ".take.images-".
    std::string name = baseName(PngSequenceWriter::audioPath(pattern));
    name.erase(name.size() - 4); // ".wav"
    return "." + name + ".images-";
}

// Removes the entries directly inside the folder, then the folder itself. It does not descend: a
// subfolder survives the unlinkat() call, and rmdir() then leaves the folder standing because it
// is not empty.
void removeFolder(const std::string& path)
{
    if (DIR* listing = opendir(path.c_str()))
    {
        while (const dirent* entry = readdir(listing))
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                (void)unlinkat(dirfd(listing), entry->d_name, 0);
        closedir(listing);
    }
    (void)rmdir(path.c_str());
}

// Removes the hidden folders that sequences of processes no longer running left in `folder`.
void removeStaleStaging(const std::string& folder, const std::string& prefix)
{
    OutputFile::forEachLeftByTheDead(folder, prefix,
                                     [&folder](const std::string& name) { removeFolder(folder + "/" + name); });
}

} // namespace

// Any '%' that is not doubled makes a pattern, even a malformed field: "a%x.png" counts and is
// left for patternProblem() to explain, while "50%%.png" is an ordinary name.
bool PngSequenceWriter::isPattern(const std::string& path)
{
    for (size_t i = 0; i < path.size(); ++i)
    {
        if (path[i] != '%')
            continue;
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
    // The field is known to be valid by now, so an empty sound path can only mean that it stands
    // in a directory name.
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
    // The width is a minimum: with %03d, 7 becomes "007" and 12345 stays whole. The sign is added
    // after the padding and not counted in it, so -7 becomes "-007".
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
    // Drops the extension but keeps other text behind the field: "take_%04d_left.png" gives
    // "take__left.wav".
    const size_t dot = after.find_last_of('.');
    if (dot != std::string::npos)
        after.erase(dot);
    std::string name = before + after;
    // Strips the separators that led up to the number, so "take_%04d.png" gives "take.wav". A name
    // made of nothing else, as with "%d.png", falls back to "audio.wav".
    while (!name.empty() && std::strchr("_-. ", name.back()))
        name.pop_back();
    if (name.empty())
        name = "audio";
    return unescape(pattern.substr(0, nameStart) + name) + ".wav";
}

std::string PngSequenceWriter::existingImage(const std::string& pattern)
{
    std::string folder, before, after;
    if (!splitPattern(pattern, folder, before, after))
        return "";
    DIR* listing = opendir(folder.c_str());
    if (listing == nullptr)
        return "";
    std::string found;
    while (const dirent* entry = readdir(listing))
    {
        const std::string name = entry->d_name;
        // The strict length check demands at least one character for the number and keeps the text
        // before and after the field from matching the same characters of a short name.
        if (name.size() <= before.size() + after.size() || name.compare(0, before.size(), before) != 0 ||
            name.compare(name.size() - after.size(), after.size(), after) != 0)
            continue;
        const size_t digitsEnd = name.size() - after.size();
        size_t i = before.size();
        // Digits of any count match, whatever the field's width: "take_7.png" is found for
        // "take_%04d.png" too.
        while (i < digitsEnd && name[i] >= '0' && name[i] <= '9')
            ++i;
        if (i == digitsEnd)
        {
            found = folder == "." ? name : folder + (folder == "/" ? "" : "/") + name;
            break;
        }
    }
    closedir(listing);
    return found;
}

std::string PngSequenceWriter::folderProblem(const std::string& pattern, bool replaceImages)
{
    std::string folder, before, after;
    if (!splitPattern(pattern, folder, before, after))
        return patternProblem(pattern);
    struct stat info;
    if (stat(folder.c_str(), &info) != 0)
        return "cannot write " + pattern + ": the folder " + folder +
               (errno == ENOENT ? " does not exist" : std::string(": ") + std::strerror(errno));
    if (!S_ISDIR(info.st_mode))
        return "cannot write " + pattern + ": " + folder + " is not a folder";
    // One image of any number is enough to refuse, even one outside the range this run would
    // write, since the length of the sequence is not known here.
    if (!replaceImages)
    {
        const std::string image = existingImage(pattern);
        if (!image.empty())
            return "cannot write " + pattern + ": " + image +
                   " is there already, and the sequence would replace images of its name";
    }
    return "";
}

// Once there is a staging folder, new images go into it as well as replacements. lstat() does not
// follow links, so a link or a device at the image's path is still written through directly.
std::string PngSequenceWriter::writePath(int64_t number) const
{
    const std::string image = imagePath(m_pattern, number);
    struct stat info;
    if (m_staging.empty() || (lstat(image.c_str(), &info) == 0 && !S_ISREG(info.st_mode)))
        return image;
    return m_staging + "/" + baseName(image);
}

// Asks the disk rather than a list, so the answer holds only while the staging folder exists and
// before finish() has renamed that image out of it.
bool PngSequenceWriter::isStaged(int64_t number) const
{
    return !m_staging.empty() && access((m_staging + "/" + baseName(imagePath(m_pattern, number))).c_str(), F_OK) == 0;
}

void PngSequenceWriter::removeStaging()
{
    if (!m_staging.empty())
        removeFolder(m_staging);
    m_staging.clear();
}

bool PngSequenceWriter::open(const std::string& pattern, const VideoSettings& settings)
{
    // Clears what an earlier, unfinished sequence of this object staged, while m_staging still
    // names it.
    removeStaging();
    m_error = patternProblem(pattern);
    if (m_error.empty())
        m_error = folderProblem(pattern, settings.replaceImages);
    if (!m_error.empty())
        return false;
    m_pattern = pattern;
    m_settings = settings;
    m_nextNumber = settings.firstFrameNumber;
    m_path.reserve(pattern.size() + 32);
    m_hasAudio = settings.sampleRate > 0;
    std::string folder, before, after;
    // The result can be ignored: folderProblem() has already split this same pattern successfully.
    splitPattern(pattern, folder, before, after);
    removeStaleStaging(folder, stagingPrefix(pattern));
    if (m_hasAudio && !m_wav.open(audioPath(pattern), settings.sampleRate))
    {
        m_error = m_wav.error();
        removeStaging();
        return false;
    }
    return true;
}

bool PngSequenceWriter::makeStaging()
{
    // Images of this name are there: the new ones replace them only when all are made.
    const size_t slash = m_pattern.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : m_pattern.substr(0, slash);
    // The process id followed by '-' is the form OutputFile::forEachLeftByTheDead() looks for, so
    // a later open() can clear the folder if this process dies.
    const std::string prefix = folder + "/" + stagingPrefix(m_pattern) + std::to_string(getpid()) + "-";
    // A folder that already has the name, such as one of another sequence in this process, only
    // moves on to the next number; any other error ends the search.
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        const std::string candidate = prefix + std::to_string(attempt);
        if (mkdir(candidate.c_str(), 0700) == 0)
        {
            m_staging = candidate;
            return true;
        }
        if (errno != EEXIST)
            break;
    }
    m_error = "cannot write " + m_pattern + ": cannot make a folder for the new images in " + folder + ": " +
              std::strerror(errno);
    return false;
}

bool PngSequenceWriter::writeVideo(const uint8_t* rgba)
{
    // An image that would replace a file there before is made in the hidden folder; any other
    // (a new one, or one through a link or into a device, which OutputFile writes safely) in place.
    struct stat info;
    // Checked only until staging begins. If numbers 1 and 2 are free and 3 exists, the first two
    // are written in place, and 3 and those after it are staged.
    if (m_staging.empty() && lstat(imagePath(m_pattern, m_nextNumber).c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        !makeStaging())
        return false;
    m_path = writePath(m_nextNumber);
    if (!m_png.write(m_path, rgba, m_settings.width, m_settings.height, PngWriter::Format::Rgba8,
                     PngWriter::Format::Rgb8))
    {
        m_error = m_png.error();
        return false;
    }
    // Counted only after a successful write, so m_nextNumber stays one past the last image made.
    ++m_nextNumber;
    return true;
}

bool PngSequenceWriter::writeAudio(const float* interleaved, size_t frames)
{
    // Sound for a silent sequence is accepted and dropped, so the caller need not treat it as a
    // failure.
    if (!m_hasAudio)
        return true;
    if (!m_wav.write(interleaved, frames))
    {
        m_error = m_wav.error();
        return false;
    }
    return true;
}

bool PngSequenceWriter::finish()
{
    // The sound is completed before any image is renamed, so a failure here leaves the earlier
    // images untouched.
    if (m_hasAudio && !m_wav.finish())
    {
        m_error = m_wav.error();
        return false;
    }
    if (m_staging.empty())
        return true;
    for (int64_t number = m_settings.firstFrameNumber; number < m_nextNumber; ++number)
    {
        // Numbers without a staged file were written in place and need no rename.
        if (!isStaged(number))
            continue;
        const std::string image = imagePath(m_pattern, number);
        if (std::rename((m_staging + "/" + baseName(image)).c_str(), image.c_str()) != 0)
        {
            m_error = "cannot replace " + image + ": " + std::strerror(errno) + "; the new images from it on are in " +
                      m_staging;
            m_staging.clear(); // kept for the user: the images before it have been replaced
            return false;
        }
    }
    removeStaging();
    return true;
}

void PngSequenceWriter::discard()
{
    // A sequence is complete only with all its images and its sound: a failed one leaves none
    // of the images this run wrote, and every image that was there before.
    m_wav.discard();
    for (int64_t number = m_settings.firstFrameNumber; number < m_nextNumber; ++number)
    {
        // Written in place: a new image, or through a link that was there before and stays.
        const std::string image = imagePath(m_pattern, number);
        struct stat info;
        // A staged number is skipped because the file at its final path is the earlier one, which
        // must stay. The staging folder may therefore be removed only after this loop.
        if (!isStaged(number) && lstat(image.c_str(), &info) == 0 && S_ISREG(info.st_mode))
            ::unlink(image.c_str());
    }
    removeStaging();
    // Empties the range of written numbers, so a second discard() finds no images to delete.
    m_nextNumber = m_settings.firstFrameNumber;
}
