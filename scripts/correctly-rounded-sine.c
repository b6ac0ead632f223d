/* The single-precision sine and cosine rounded correctly (the double-precision results rounded to
 * float), for the browser checks (scripts/web_checks.py): loaded into the desktop's quorvinal-render
 * with LD_PRELOAD in place of the C library's own. The desktop's C library (glibc) computes sinf
 * and cosf with a fast polynomial whose result is one unit in the last place off the correctly
 * rounded one for about one input in a hundred; the browser's (musl, in emscripten) evaluates
 * them in double precision and rounds once, which gives the correctly rounded result for all but
 * a few inputs in a hundred thousand. With these the desktop's frames at the checked times are the
 * browser's, byte for byte. */
#define _GNU_SOURCE
#include <math.h>

float sinf(float x)
{
    return (float)sin((double)x);
}

float cosf(float x)
{
    return (float)cos((double)x);
}

void sincosf(float x, float* s, float* c)
{
    *s = (float)sin((double)x);
    *c = (float)cos((double)x);
}
