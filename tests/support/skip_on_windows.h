// Skips a test that checks what a Windows machine cannot show: names that
// differ only in case on a case-blind file system, names Windows forbids,
// a pseudo-terminal, or shell scripts; and the one difference of names that
// tests expect otherwise there.
#pragma once

#include <gtest/gtest.h>

#ifdef _WIN32
#define VOX_SKIP_ON_WINDOWS(reason) GTEST_SKIP() << (reason)
#else
#define VOX_SKIP_ON_WINDOWS(reason) static_cast<void>(0)
#endif

// A Windows file system finds a name in any ASCII case itself, and a name
// found keeps the spelling it was given; elsewhere the programs find it by
// its folded spelling, and it keeps the spelling it has on disk.
namespace vox::test {
#ifdef _WIN32
inline constexpr bool kCaseBlindFileSystem = true;
#else
inline constexpr bool kCaseBlindFileSystem = false;
#endif
}  // namespace vox::test
