#pragma once

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "core/MessageBox.h"

// Helpers shared by the sound layer's tests.
namespace soundtest
{

// The committed soundtrack, read from the source tree.
inline std::vector<unsigned char> moduleFileBytes()
{
    std::ifstream in(std::string(QUORVINAL_SOURCE_DIR) + "/resources/dezazerudiv.xm", std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Collects the message boxes shown while it is alive.
class ShownMessages
{
public:
    ShownMessages()
    {
        m_previous = MessageBox::setHook(
            [this](const MessageBox::Message& m)
            {
                m_shown.emplace_back(m.caption, m.text);
                return false;
            });
    }
    ~ShownMessages() { MessageBox::setHook(std::move(m_previous)); }
    ShownMessages(const ShownMessages&) = delete;
    ShownMessages& operator=(const ShownMessages&) = delete;

    const std::vector<std::pair<std::string, std::string>>& shown() const { return m_shown; }

private:
    MessageBox::Hook m_previous;
    std::vector<std::pair<std::string, std::string>> m_shown;
};

// Chooses SDL's audio driver for the audio subsystem started after this point.
class AudioDriver
{
public:
    explicit AudioDriver(const char* name)
    {
        const char* old = std::getenv("SDL_AUDIODRIVER");
        m_hadOld = old != nullptr;
        if (old)
        {
            m_old = old;
        }
        setenv("SDL_AUDIODRIVER", name, 1);
    }
    ~AudioDriver()
    {
        if (m_hadOld)
        {
            setenv("SDL_AUDIODRIVER", m_old.c_str(), 1);
        }
        else
        {
            unsetenv("SDL_AUDIODRIVER");
        }
    }
    AudioDriver(const AudioDriver&) = delete;
    AudioDriver& operator=(const AudioDriver&) = delete;

private:
    bool m_hadOld = false;
    std::string m_old;
};

} // namespace soundtest
