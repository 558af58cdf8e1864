// Checks inside fuzz targets: a failed check prints what differed and aborts,
// which libFuzzer records as a crash together with the input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vox::fuzz {

// Prints `what` and `detail` to standard error and aborts.
[[noreturn]] void CheckFailed(const char* what, const char* file, int line,
                              const std::string& detail);

// The bytes of `s` for a message, whole: printable ASCII as is, the rest as
// \r, \n or \xHH.
std::string Escape(std::string_view s);

// An input whose first byte chooses the options and whose other bytes are
// the data, given to `check`; an empty input is passed over. Returns 0, for
// LLVMFuzzerTestOneInput to return.
int RunWithOptions(const uint8_t* data, size_t size,
                   void (*check)(uint8_t options, std::string_view bytes));

}  // namespace vox::fuzz

// DETAIL is only evaluated when the check fails.
#define FUZZ_CHECK(condition, detail)                                                     \
  do {                                                                                    \
    if (!(condition)) ::vox::fuzz::CheckFailed(#condition, __FILE__, __LINE__, (detail)); \
  } while (false)
