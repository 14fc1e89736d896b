// Stops a compile with -ffast-math (or -Ofast) of the headers whose templates
// compute pixels in the user's own program: those options let the compiler
// reassociate, fuse and drop NaN checks, which silently changes the pixels.
// The include of a file that does not exist ends the compile at once (see
// needs_cxx20.h).
#pragma once

#include <quenvar/platform/needs_cxx20.h>

#ifdef __FAST_MATH__
#error "quenvar: -ffast-math and -Ofast change the pixels these headers compute; compile without them"
#include "quenvar cannot be compiled with -ffast-math"
#endif
