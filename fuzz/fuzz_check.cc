/*
 * Reports a failed check and aborts, and splits the options byte from an input.
 */
#include "fuzz_check.h"

#include <cstdio>
#include <cstdlib>

#include "printable.h"

namespace vox::fuzz {

void CheckFailed(const char* what, const char* file, int line, const std::string& detail) {
  std::fprintf(stderr, "\n*** fuzz check failed: %s\n    at %s:%d\n    %s\n", what, file, line,
               detail.c_str());
  // abort() need not flush stdio streams, so the report goes out first.
  std::fflush(stderr);
  std::abort();
}

std::string Escape(std::string_view s) { return test::Printable(s, s.size()); }

int RunWithOptions(const uint8_t* data, size_t size,
                   void (*check)(uint8_t options, std::string_view bytes)) {
  if (size == 0) return 0;
  // A one-byte input still reaches `check`, with empty data.
  check(data[0], std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
  return 0;
}

}  // namespace vox::fuzz
