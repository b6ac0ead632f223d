#pragma once

#include <functional>

// The program's one way of telling the user something: a caption, a text and an icon, or a
// Yes/No question. By default the text goes to standard error (a question gets its safe answer);
// the program installs a presenter at start-up (modal boxes on screen), tests install one that
// records every message.
class MessageBox
{
public:
    enum class Icon
    {
        None,
        Information,
        Warning,
        Stop,
    };

    struct Message
    {
        const char* caption; // never null
        const char* text;    // never null
        bool question;       // a Yes/No answer is wanted
        Icon icon;
        bool unattendedAnswer; // the answer when nobody is there to give one (the safe one)
    };

    // Presents a message; returns the answer to a question (true for Yes), ignored otherwise.
    using Hook = std::function<bool(const Message& message)>;

    // A message with a single OK button.
    static void show(const char* caption, const char* text, Icon icon = Icon::None);

    // A Yes/No question, with a warning icon; true for Yes. Where nobody can answer (standard
    // error, an unattended run) the answer is unattendedAnswer.
    static bool ask(const char* caption, const char* text, bool unattendedAnswer = false);

    // Routes every later message to hook (an empty hook restores the standard-error default).
    // Returns the hook that was installed before.
    static Hook setHook(Hook hook);

    // The default presenter, for runs nobody watches: "caption: text" on standard error; a
    // question gets its unattended answer, which is written after it.
    static bool writeToStandardError(const Message& message);

private:
    static bool present(const Message& message);
};
