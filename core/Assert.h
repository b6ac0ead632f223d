#pragma once

#include <cstdio>
#include <cstdlib>

// QUORVINAL_ASSERT(condition): an invariant the code relies on, stated where it holds. Checked
// where QUORVINAL_ASSERTS is defined (Debug and sanitizer builds): a broken one prints its
// condition and place on standard error and aborts. Elsewhere the condition is compiled (so it
// keeps naming real things) but never evaluated.
#if defined(QUORVINAL_ASSERTS)
#define QUORVINAL_ASSERT(condition)                                                                                    \
    ((condition) ? static_cast<void>(0) : quorvinal::assertionFailed(#condition, __FILE__, __LINE__))
#else
#define QUORVINAL_ASSERT(condition) static_cast<void>(sizeof(static_cast<bool>(condition)))
#endif

namespace quorvinal
{

[[noreturn]] inline void assertionFailed(const char* condition, const char* file, int line)
{
    std::fprintf(stderr, "%s:%d: assertion failed: %s\n", file, line, condition);
    std::fflush(stderr);
    std::abort();
}

} // namespace quorvinal
