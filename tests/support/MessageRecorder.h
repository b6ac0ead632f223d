#pragma once

#include "core/MessageBox.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

// In a test program that includes this header, a message box outside a MessageRecorder is a
// test failure, never a modal window waiting forever on the test machine's virtual display.
inline const bool unexpectedMessagesFail = []
{
    MessageBox::setHook(
        [](const MessageBox::Message& m)
        {
            ADD_FAILURE() << "unexpected message box \"" << m.caption << "\": " << m.text;
            return false;
        });
    return true;
}();

// Collects every message the code under test shows, for as long as it is alive, and answers
// Yes/No questions with a fixed answer.
class MessageRecorder
{
public:
    struct Message
    {
        std::string caption;
        std::string text;
        bool question;
        MessageBox::Icon icon;
    };

    explicit MessageRecorder(bool answer = false) : m_answer(answer)
    {
        m_previous = MessageBox::setHook(
            [this](const MessageBox::Message& m)
            {
                m_messages.push_back({m.caption, m.text, m.question, m.icon});
                return m_answer;
            });
    }

    ~MessageRecorder() { MessageBox::setHook(std::move(m_previous)); }

    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    const std::vector<Message>& messages() const { return m_messages; }
    void clear() { m_messages.clear(); }

private:
    bool m_answer;
    std::vector<Message> m_messages;
    MessageBox::Hook m_previous;
};
