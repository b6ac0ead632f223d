/*
 * Passes messages and questions to one process-wide presenter. show and ask pack their arguments
 * into a Message and hand it to present, which calls the installed hook, or writes to standard
 * error when the hook is empty.
 */
#include "core/MessageBox.h"

#include "core/Assert.h"

#include <cstdio>
#include <utility>

namespace
{

MessageBox::Hook& installedHook()
{
    // Constructed at the first call, so a hook can be set even during static initialisation.
    static MessageBox::Hook hook;
    return hook;
}

const char* orEmpty(const char* text)
{
    return text != nullptr ? text : "";
}

} // namespace

void MessageBox::show(const char* caption, const char* text, Icon icon)
{
    // orEmpty turns null into "", which keeps Message's never-null rule that present asserts.
    present({orEmpty(caption), orEmpty(text), false, icon, false});
}

bool MessageBox::ask(const char* caption, const char* text, bool unattendedAnswer)
{
    return present({orEmpty(caption), orEmpty(text), true, Icon::Warning, unattendedAnswer});
}

MessageBox::Hook MessageBox::setHook(Hook hook)
{
    Hook previous = std::move(installedHook());
    installedHook() = std::move(hook);
    return previous;
}

bool MessageBox::writeToStandardError(const Message& message)
{
    if (message.question)
    {
        std::fprintf(stderr, "quorvinal: %s: %s [answered %s]\n", message.caption, message.text,
                     message.unattendedAnswer ? "Yes" : "No");
        return message.unattendedAnswer;
    }
    std::fprintf(stderr, "quorvinal: %s: %s\n", message.caption, message.text);
    return false;
}

bool MessageBox::present(const Message& message)
{
    QUORVINAL_ASSERT(message.caption != nullptr && message.text != nullptr);
    if (installedHook())
    {
        return installedHook()(message);
    }
    return writeToStandardError(message);
}
