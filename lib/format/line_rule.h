// The line rule of sources and translation files: how lines end, how long a
// line may be, and what a reader of lines hands out.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vox {

// The two bytes that end lines: CR LF, or LF alone in an LF file.
inline constexpr char kCarriageReturn = '\r';
inline constexpr char kLineFeed = '\n';
enum class LineEnd { kCrLf, kLf };
inline constexpr char kCrLfBytes[] = {kCarriageReturn, kLineFeed};
// The bytes of a line end; every writer and reader of line ends asks here.
inline constexpr std::string_view LineEndText(LineEnd end) {
  return end == LineEnd::kCrLf ? std::string_view(kCrLfBytes, 2)
                               : std::string_view(kCrLfBytes + 1, 1);
}

inline constexpr size_t kLongLine = 210;  // a line this long or longer is too long

enum class ReadResult {
  kLine,     // a complete line of at most 209 characters
  kTooLong,  // the first 210 characters; the rest of the line was skipped
  kEnd,      // the file was at its end, or an error ended it; the line is unspecified
};

// Lines one after another, by the line rule, from wherever they come.
class LineSource {
 public:
  virtual ~LineSource() = default;
  // `line` stays valid until the next call.
  virtual ReadResult NextLine(std::string_view* line) = 0;
  // The line end the lines came with: kLf for an LF file, else kCrLf.
  virtual LineEnd line_end() = 0;
};

}  // namespace vox
