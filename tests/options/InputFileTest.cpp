#include "options/InputFile.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

// An input that would block its reader is refused at once with what it is, a folder is named
// as one, and a regular file opens at its start. The alarm ends the test should open() wait
// for a writer of the pipe that never comes.
TEST(InputFile, OnlyARegularFileOpensAndNothingBlocks)
{
    TempDir dir;
    ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
    std::ofstream(dir / "file") << "bytes";
    struct Case
    {
        std::string path;
        const char* error; // "" when it opens
    };
    const Case cases[] = {
        {dir / "pipe", "it is not a regular file (a pipe)"},
        {dir.path(), "it is a folder, not a file"},
        {"/dev/null", "it is not a regular file (a device)"},
        {dir / "missing", "No such file or directory"},
        {dir / "file", ""},
    };
    alarm(20);
    for (const Case& c : cases)
    {
        struct stat info;
        std::string error;
        std::FILE* file = InputFile::openRegular(c.path, info, error);
        EXPECT_EQ(error, c.error) << c.path;
        EXPECT_EQ(file != nullptr, *c.error == '\0') << c.path;
        if (file != nullptr)
        {
            char text[8] = {};
            EXPECT_EQ(std::fread(text, 1, sizeof text, file), 5u);
            EXPECT_STREQ(text, "bytes");
            EXPECT_EQ(info.st_size, 5);
            std::fclose(file);
        }
    }
    alarm(0);
}
