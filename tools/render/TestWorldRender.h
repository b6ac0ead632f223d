#pragma once

#include "tools/render/RenderOptions.h"

// Renders one frame of the test world as the options say and writes the PNG.
// Returns the process exit code (0, or 1 with a message on stderr).
int renderTestWorld(const RenderOptions& options);
