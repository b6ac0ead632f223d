/*
 * Sends the program's messages to the page: once install has set the hook, present logs each
 * message, then blocks its caller until the page has answered.
 */
#include "platform/web/WebMessageBox.h"

#include <emscripten/emscripten.h>
#include <emscripten/threading.h>

void WebMessageBox::install()
{
    MessageBox::setHook(&WebMessageBox::present);
}

bool WebMessageBox::present(const MessageBox::Message& message)
{
    MessageBox::writeToStandardError(message);
    // True only for a question the viewer confirms; a plain message yields false.
    return MAIN_THREAD_EM_ASM_INT(
               {
                   const caption = UTF8ToString($0);
                   const text = UTF8ToString($1);
                   if ($2)
                       return window.confirm(caption + "\n\n" + text) ? 1 : 0;
                   if (Module.quorvinalMessage)
                       Module.quorvinalMessage(caption, text);
                   return 0;
               },
               message.caption, message.text, message.question ? 1 : 0) != 0;
}
