// Bytes as they can be shown in a message.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vox::test {

// Printable ASCII as it is, CR and LF as \r and \n, every other byte (the
// backslash too) as \xHH; cut to `limit` bytes, "..." marking the cut.
std::string Printable(std::string_view bytes, size_t limit = 120);

}  // namespace vox::test
