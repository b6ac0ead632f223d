// The settings every program of a sanitized build (-DQUORVINAL_SANITIZE=ON) carries, so that
// it reports only our own leaks however it is started: by scripts/test.sh, by ctest, or by
// hand.

#include <dlfcn.h>

// The leak suppressions of tests/lsan.supp, built in: the system libraries whose memory lives
// as long as the process.
extern "C" const char* __lsan_default_suppressions()
{
    return
#include "LeakSuppressions.inc"
        ;
}

namespace
{

// Mesa unloads its software OpenGL driver when a context ends, and memory the driver keeps
// would then be reported under no module name, where no suppression can name it. Loaded here
// once and never unloaded, the driver stays and its frames keep their name.
struct KeepOpenGLDriverLoaded
{
    KeepOpenGLDriverLoaded() { dlopen(QUORVINAL_SOFTWARE_GL_DRIVER, RTLD_LAZY | RTLD_LOCAL | RTLD_NODELETE); }
} keepOpenGLDriverLoaded;

} // namespace
