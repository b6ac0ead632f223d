#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstdlib>

#include "platform/sdl/SdlWindow.h"

namespace
{

bool haveDisplay()
{
    const char* display = std::getenv("DISPLAY");
    return display != nullptr && display[0] != '\0';
}

} // namespace

// Mesa's software rasterisers, and drivers that call themselves software, draw on the processor;
// a graphics card's driver does not, whatever compiler it names.
TEST(SoftwareOpenGl, RendererNamesOfSoftwareDriversAreKnown)
{
    const struct
    {
        const char* name;
        bool software;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Mesa X11 swrast", true},
        {"Software Rasterizer", true},
        {"GDI Generic SOFTWARE renderer", true},
        {nullptr, true},
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"NVIDIA GeForce RTX 3060/PCIe/SSE2", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SdlWindow::softwareRenderer(c.name), c.software) << (c.name ? c.name : "no name");
}

// The probe's answer is what the demo's own OpenGL window reports.
TEST(SoftwareOpenGl, TheProbeAgreesWithTheWindowsRenderer)
{
    if (!haveDisplay())
        GTEST_SKIP() << "no X display (run the tests under xvfb-run)";
    const bool probed = SdlWindow::softwareOpenGl();
    SdlWindow window;
    bool fullscreen = false;
    ASSERT_TRUE(window.open(64, 48, 32, fullscreen));
    const char* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    EXPECT_EQ(probed, SdlWindow::softwareRenderer(name)) << (name ? name : "no renderer");
    window.close();
}
