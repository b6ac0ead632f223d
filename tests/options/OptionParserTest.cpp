/*
 * Checks the strict text parsers for numbers, sizes, times and lists, and then the complete
 * command line parser built on CLI11. The text parsers return false for anything but a whole,
 * valid text within its limits. The command line tests go through run(), which binds options to
 * the fields of a Parsed, parses, and hands back the action with what was printed. Help and
 * version text goes to the output stream and ends in Exit, while a bad argument gives Error and a
 * message on the error stream.
 */
#include <gtest/gtest.h>

#include "tests/support/CapturedText.h"

#include <cstdio>
#include <string>
#include <vector>

#include "options/OptionParser.h"

namespace
{

TEST(OptionParser, IntegersAreDecimalWholeAndInRange)
{
    struct Case
    {
        const char* text;
        bool ok;
        int64_t value;
    };
    // Both limits are included: -5 and 100 pass while -6 and 101 fail. The last text has 20
    // digits, more than a 64-bit integer can hold, and must be refused, not wrapped.
    const Case cases[] = {
        {"0", true, 0},       {"32", true, 32},   {"-5", true, -5},  {"100", true, 100},
        {"101", false, 0},    {"-6", false, 0},   {"", false, 0},    {"-", false, 0},
        {"+32", false, 0},    {"0x10", false, 0}, {" 7", false, 0},  {"7 ", false, 0},
        {"16junk", false, 0}, {"1e2", false, 0},  {"3.0", false, 0}, {"99999999999999999999", false, 0},
    };
    for (const Case& c : cases)
    {
        // Lies outside the range -5 to 100, so no accepted text could produce it and a stray write
        // on failure is seen.
        int64_t value = 12345;
        EXPECT_EQ(OptionParser::parseInteger(c.text, -5, 100, value), c.ok) << '"' << c.text << '"';
        EXPECT_EQ(value, c.ok ? c.value : 12345) << '"' << c.text << '"';
    }
}

TEST(OptionParser, SizesListsAndDecimals)
{
    int32_t w = 0, h = 0;
    EXPECT_TRUE(OptionParser::parseSize("640x480", 8, 4096, w, h));
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    // The limits 8 and 4096 hold for each side separately, so 5000x10 fails on its width alone.
    // The separator is a small x, and 0x10x10 must not be taken as a hexadecimal width.
    for (const char* bad : {"16x16junk", "640X480", "640x", "x480", "640x480x2", "4x4", "5000x10", "0x10x10"})
        EXPECT_FALSE(OptionParser::parseSize(bad, 8, 4096, w, h)) << bad;

    std::vector<int64_t> list;
    EXPECT_TRUE(OptionParser::parseIntegerList("3000,30000,0", 0, 400000, list));
    EXPECT_EQ(list, (std::vector<int64_t>{3000, 30000, 0}));
    // Empty items are errors at the start, in the middle and at the end. 500000 is a proper number
    // but above the limit of 400000.
    for (const char* bad : {"", "1,,2", "1,", ",1", "1;2", "500000", "abc"})
    {
        std::vector<int64_t> untouched{7};
        EXPECT_FALSE(OptionParser::parseIntegerList(bad, 0, 400000, untouched)) << bad;
        EXPECT_EQ(untouched, std::vector<int64_t>{7}) << bad;
    }

    double d = 0.0;
    // Only digits with at most one point are meant to pass, which shuts out the signs, exponents,
    // hexadecimal and nan or inf that the C library's strtod would accept.
    EXPECT_TRUE(OptionParser::parseDecimal("236.25", d));
    EXPECT_DOUBLE_EQ(d, 236.25);
    EXPECT_TRUE(OptionParser::parseDecimal("12", d));
    for (const char* bad : {"", ".", "nan", "inf", "1e3", "0x10", "+1", "1.2.3", " 1"})
        EXPECT_FALSE(OptionParser::parseDecimal(bad, d)) << bad;
}

// The outcome of one run: the action, the text printed to each stream, and the option values,
// which keep their defaults when an option is not given.
struct Parsed
{
    OptionParser::Action action;
    std::string out, err;
    int32_t count = 1;
    bool flag = false;
    int32_t width = 320;
    int32_t height = 240;
};

// Parses the arguments as a program named tool would. The vector is taken by value, so inserting
// the program name leaves the caller's list as it was.
Parsed run(std::vector<const char*> args)
{
    args.insert(args.begin(), "tool");
    Parsed p{};
    p.count = 1;
    // Declared after p, because parsing writes into p's fields; p therefore outlives the parser
    // bound to it.
    OptionParser parser("tool", "A tool.");
    parser.addInteger("--count", p.count, 1, 10, "count", "how many");
    // In CLI11 an exclamation mark before a name makes that name set the flag to false.
    parser.addFlag("--on,!--off", p.flag, "switch");
    p.width = 320;
    p.height = 240;
    parser.addSize("--size", p.width, p.height, 8, 4096, "picture size");
    // Temporary files stand in for stdout and stderr, so each stream's text can be examined
    // separately.
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    p.action = parser.parse(static_cast<int>(args.size()), args.data(), out, err);
    p.out = readAll(out);
    p.err = readAll(err);
    std::fclose(out);
    std::fclose(err);
    return p;
}

// Times in seconds, as the demo and the tools take them, become whole milliseconds; a list
// takes all or nothing.
TEST(OptionParser, SecondsBecomeMilliseconds)
{
    struct Case
    {
        const char* text;
        bool ok;
        int64_t ms;
    };
    // Rounding is to the nearest millisecond: 0.0004 s is 0.4 ms and becomes 0, 0.0005 s becomes
    // 1. The limit of 311 s is itself allowed, but one millisecond more is refused.
    const Case cases[] = {
        {"0", true, 0},      {"59", true, 59000},   {"272.5", true, 272500}, {"0.0004", true, 0},
        {"0.0005", true, 1}, {"311", true, 311000}, {"311.001", false, 0},   {"-1", false, 0},
        {"", false, 0},      {"1e3", false, 0},     {"2s", false, 0},        {" 2", false, 0},
    };
    for (const Case& c : cases)
    {
        // Accepted times are not negative, so -7 cannot be mistaken for a result.
        int64_t ms = -7;
        EXPECT_EQ(OptionParser::parseSeconds(c.text, 311.0, ms), c.ok) << c.text;
        if (c.ok)
            EXPECT_EQ(ms, c.ms) << c.text;
        else
            EXPECT_EQ(ms, -7) << c.text << " leaves the value alone";
    }
    // Begins with an entry to show that parsed times are added behind what the list already holds.
    std::vector<int64_t> list{1};
    EXPECT_TRUE(OptionParser::parseSecondsList("3,30,272.5", 311.0, list));
    EXPECT_EQ(list, (std::vector<int64_t>{1, 3000, 30000, 272500}));
    // In 3,400 the first item is good and the second exceeds 311; the 3 must not remain in the
    // list.
    for (const char* bad : {"3,,30", "3,", ",3", "3,400", "a"})
    {
        std::vector<int64_t> none;
        EXPECT_FALSE(OptionParser::parseSecondsList(bad, 311.0, none)) << bad;
        EXPECT_TRUE(none.empty()) << bad;
    }
}

TEST(OptionParser, HelpVersionAndErrorsBehaveAlikeInEveryProgram)
{
    const Parsed help = run({"--help"});
    EXPECT_EQ(help.action, OptionParser::Action::Exit);
    EXPECT_NE(help.out.find("--count"), std::string::npos);
    EXPECT_NE(help.out.find("--version"), std::string::npos);

    const Parsed version = run({"--version"});
    EXPECT_EQ(version.action, OptionParser::Action::Exit);
    // The whole output is compared, so extra text before or after the version line and the licence
    // notice would fail.
    EXPECT_EQ(version.out, std::string("tool ") + OptionParser::version() + "\n" + OptionParser::kLicenceNotice);
    // The licence, and the notices the built-in libraries' licences ask for.
    for (const char* notice : {"GPL-2.0-or-later", "Dear ImGui (MIT", "CLI11 (BSD-3-Clause", "Highway (Apache-2.0",
                               "The FreeType Project", "NO WARRANTY"})
        EXPECT_NE(version.out.find(notice), std::string::npos) << notice;

    const Parsed good = run({"--count", "7", "--on", "--off", "--on"});
    EXPECT_EQ(good.action, OptionParser::Action::Run);
    EXPECT_EQ(good.count, 7);
    EXPECT_TRUE(good.flag); // the last one given wins
    EXPECT_TRUE(good.err.empty());

    const Parsed sized = run({"--size", "640x480"});
    EXPECT_EQ(sized.action, OptionParser::Action::Run);
    EXPECT_EQ(sized.width, 640);
    EXPECT_EQ(sized.height, 480);

    // Covers a malformed value, one out of range, an unknown option, a missing value, an
    // unexpected word, a side below 8 and a missing height. Each run builds a new parser, so
    // nothing carries over from one to the next.
    for (std::vector<const char*> args : {std::vector<const char*>{"--count", "0x7"},
                                          {"--count", "11"},
                                          {"--bogus"},
                                          {"--count"},
                                          {"stray"},
                                          {"--size", "7x480"},
                                          {"--size", "640x"}})
    {
        const Parsed bad = run(args);
        EXPECT_EQ(bad.action, OptionParser::Action::Error) << args[0];
        EXPECT_NE(bad.err.find("Try 'tool --help'"), std::string::npos) << bad.err;
        // Errors go to the error stream only, which keeps them out of output that is piped
        // elsewhere.
        EXPECT_TRUE(bad.out.empty());
    }
    // The word after "invalid" is the value name given to addInteger, here count.
    EXPECT_NE(run({"--count", "0x7"}).err.find("invalid count '0x7'"), std::string::npos);
    EXPECT_NE(run({"--size", "640x4097"}).err.find("invalid size '640x4097' (WxH, each from 8 to 4096)"),
              std::string::npos);
}

// --help (and the manual pages written from it) names each option and its value only: CLI11's
// own annotations made lines like "--on,--off{false}" and "scene TEXT:{a,b} REQUIRED".
TEST(OptionParser, HelpLinesNameTheOptionsWithoutAnnotations)
{
    OptionParser parser("tool", "A tool.");
    bool flag = false;
    int32_t count = 1;
    std::string scene, output;
    parser.addFlag("--on,!--off", flag, "switch");
    parser.addInteger("-c,--count", count, 1, 10, "count", "how many");
    // Options added straight through app() bypass the parser's own add functions, so this checks
    // that the help format also applies to plain CLI11 options.
    parser.app().add_option("-o,--output", output, "file to write")->required();
    parser.app().add_option("scene", scene, "which scene")->check(CLI::IsMember({"sheep", "candy"}))->required();
    // Help can be produced without parsing, so the two required options need no values here.
    const std::string help = parser.app().help();
    struct Line
    {
        const char* text;
        bool present;
    };
    // The two leading spaces and the trailing space matter: with an annotation directly after
    // --off, as in --off{false}, the first text would not be found. The entries marked false are
    // pieces of CLI11's annotations that must not appear anywhere in the help.
    const Line lines[] = {
        {"  --on, --off ", true}, {"  -c, --count N ", true}, {"  -o, --output TEXT ", true},
        {"  scene ", true},       {"{false}", false},         {"REQUIRED", false},
        {"TEXT:", false},         {"{sheep", false},          {"INT", false},
    };
    for (const Line& line : lines)
        EXPECT_EQ(help.find(line.text) != std::string::npos, line.present) << line.text << " in\n" << help;
}

} // namespace
