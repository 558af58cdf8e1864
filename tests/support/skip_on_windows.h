// Skips a test that checks what a Windows machine cannot show: names that
// differ only in case on a case-blind file system, names Windows forbids,
// a pseudo-terminal, or shell scripts.
#pragma once

#include <gtest/gtest.h>

#ifdef _WIN32
#define VOX_SKIP_ON_WINDOWS(reason) GTEST_SKIP() << (reason)
#else
#define VOX_SKIP_ON_WINDOWS(reason) static_cast<void>(0)
#endif
