// What the line format refuses. The codes are negative, so that they never
// equal an errno value, and travel through the same int results as errno
// values do.
#pragma once

#include <string_view>

namespace vox {

// A source that the line rule would not read back byte for byte.
inline constexpr int kCrWithoutLf = -2;  // a CR followed by a byte other than LF
inline constexpr int kNulByte = -3;      // a NUL byte: no text file
inline constexpr int kBareLf = -4;       // an LF without CR in a file of CR LF lines
// A line of 210 characters or more, where the reading of its file ended.
inline constexpr int kLineTooLong = -7;
// Output that a rewrite must not put in place.
inline constexpr int kLongOutput = -5;  // a group line written would be too long to read back
inline constexpr int kHiddenText = -6;  // a group line rewritten would lose text of its annotation

// The reason for one of these codes; empty for any other value.
inline std::string_view FormatFailureText(int error) {
  switch (error) {
    case kCrWithoutLf:
      return "CR not followed by LF (line ends must be CR LF or LF)";
    case kNulByte:
      return "NUL byte (not a text file)";
    case kBareLf:
      return "LF without CR in a file of CR LF lines";
    case kLineTooLong:
      return "210 characters or more, the rest of the file was not read";
    case kLongOutput:
      return "a line of its group would be 210 characters or more";
    case kHiddenText:
      return "text in or after the language annotation would be lost";
    default:
      return {};
  }
}

}  // namespace vox
