#pragma once

#include "core/MessageBox.h"

// The program's messages in the page: each one is written to the console and shown in the
// page's message panel; a question is asked with the browser's confirm box.
class WebMessageBox
{
public:
    // Routes every later message to the page.
    static void install();
    static bool present(const MessageBox::Message& message);
};
