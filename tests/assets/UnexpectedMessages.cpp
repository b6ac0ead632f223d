// A message box outside a MessageRecorder is a test failure, never a modal window that
// would wait forever on the test machine's virtual display.
#include "shell/MessageBox.h"

#include <gtest/gtest.h>

namespace {

const bool installed = [] {
    MessageBox::setHook([](const char* caption, const char* text, bool) {
        ADD_FAILURE() << "unexpected message box \"" << caption << "\": " << text;
        return false;
    });
    return true;
}();

} // namespace
