// Stops a compile that uses the library's headers with a standard older than
// C++20, with one reason instead of a wall of errors from the headers.
// #error alone lets the compiler go on; the include of a file that does not
// exist ends the compile at once, and its name repeats the reason.
#pragma once

#if __cplusplus < 202002L
#error "quenvar needs C++20: compile with -std=c++20 or later"
#include "quenvar needs C++20"
#endif
