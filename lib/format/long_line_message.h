// The two lines that report a source line of 210 characters or more.
#pragma once

#include <cstdint>
#include <string_view>

namespace vox {

class LineSink;

// The second line as the extractor writes it, and as the switcher and the
// cleaner write it.
inline constexpr std::string_view kScanningAborted = "VOXrep: file scanning aborted!";
inline constexpr std::string_view kScanningAbortedLoud = "VOXrep: file scanning aborted!!!";

// "VOXrep: line too long in file NAME (LINES)" and `aborted`, each with a line
// end. `lines_before` is the number of lines read before the long one.
void WriteLineTooLong(LineSink& out, std::string_view name, uint64_t lines_before,
                      std::string_view aborted);

}  // namespace vox
