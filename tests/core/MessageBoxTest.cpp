/*
 * Checks where message boxes and yes/no questions go: to an installed hook, or to standard error
 * when there is none. A MessageRecorder acts as the hook for its own scope, keeps what it receives
 * and answers questions with the value given to it. The hook outlives a single call, so a test
 * that replaces it has to put the previous one back.
 */
#include "core/MessageBox.h"
#include "tests/support/MessageRecorder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace
{

TEST(MessageBox, AHookReceivesCaptionTextAndKind)
{
    MessageRecorder recorder(true);
    MessageBox::show("ERROR", "Something failed", MessageBox::Icon::Stop);
    EXPECT_TRUE(MessageBox::ask("SHUTDOWN ERROR", "Continue?"));
    // Null caption and text must reach the hook as empty strings, and a call that names no icon as
    // Icon::None.
    MessageBox::show(nullptr, nullptr);
    ASSERT_EQ(recorder.messages().size(), 3u);
    EXPECT_EQ(recorder.messages()[0].caption, "ERROR");
    EXPECT_EQ(recorder.messages()[0].text, "Something failed");
    EXPECT_FALSE(recorder.messages()[0].question);
    EXPECT_EQ(recorder.messages()[0].icon, MessageBox::Icon::Stop);
    EXPECT_EQ(recorder.messages()[1].icon, MessageBox::Icon::Warning);
    EXPECT_EQ(recorder.messages()[2].icon, MessageBox::Icon::None);
    EXPECT_EQ(recorder.messages()[1].caption, "SHUTDOWN ERROR");
    EXPECT_EQ(recorder.messages()[1].text, "Continue?");
    EXPECT_TRUE(recorder.messages()[1].question);
    EXPECT_EQ(recorder.messages()[2].caption, "");
    EXPECT_EQ(recorder.messages()[2].text, "");
}

TEST(MessageBox, AQuestionGetsTheHooksAnswer)
{
    MessageRecorder no(false);
    EXPECT_FALSE(MessageBox::ask("Error", "Yes or no?"));
}

TEST(MessageBox, SetHookReturnsThePreviousHookAndNestedRecordersRestoreIt)
{
    MessageRecorder outer;
    {
        MessageRecorder inner;
        MessageBox::show("Error", "inner");
        EXPECT_EQ(inner.messages().size(), 1u);
    }
    MessageBox::show("Error", "outer");
    // One message, not two: "inner" went to the inner recorder alone, and the end of its scope put
    // this one back.
    ASSERT_EQ(outer.messages().size(), 1u);
    EXPECT_EQ(outer.messages()[0].text, "outer");
}

// Until a presenter is installed, the text goes to standard error and a question is answered
// No, with or without a display.
TEST(MessageBox, ByDefaultTheTextGoesToStandardError)
{
    // The values are copied before unsetenv because getenv's pointers may not survive the change;
    // afterwards the pointers only tell whether each variable was set.
    const char* display = std::getenv("DISPLAY");
    const std::string savedDisplay = display != nullptr ? display : "";
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const std::string savedWayland = wayland != nullptr ? wayland : "";
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");

    // An empty hook selects the default output; the previous hook is restored before the
    // expectations run.
    MessageBox::Hook previous = MessageBox::setHook({});
    testing::internal::CaptureStderr();
    MessageBox::show("EXCEPTION", "u = 1.000000");
    const bool answer = MessageBox::ask("Error", "Go on?");
    const std::string output = testing::internal::GetCapturedStderr();
    MessageBox::setHook(std::move(previous));

    if (display != nullptr)
        setenv("DISPLAY", savedDisplay.c_str(), 1);
    if (wayland != nullptr)
        setenv("WAYLAND_DISPLAY", savedWayland.c_str(), 1);

    EXPECT_NE(output.find("EXCEPTION: u = 1.000000\n"), std::string::npos) << output;
    EXPECT_NE(output.find("Error: Go on?"), std::string::npos) << output;
    EXPECT_FALSE(answer);
}

} // namespace
