// Why an operation failed, and the one text that tells it. A failure travels
// as an int result: 0 for none, an errno value from the system, or one of the
// reasons below, which have no errno and are negative so that they never
// equal one. The Disk returns errno values (and kInUse); every layer above
// passes them on unchanged and adds its own reasons here.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace vox {

enum FailureCode : int {
  // The source under its name is no longer the file that was read.
  kChangedMeanwhile = -1,
  // A source that the line rule would not read back byte for byte.
  kCrWithoutLf = -2,  // a CR followed by a byte other than LF
  kNulByte = -3,      // a NUL byte: no text file
  kBareLf = -4,       // an LF without CR in a file of CR LF lines
  // Output that a rewrite must not put in place.
  kLongOutput = -5,  // a group line written would be too long to read back
  kHiddenText = -6,  // a group line rewritten would lose text of its annotation
  // A line of 210 characters or more, where the reading of its file ended.
  kLineTooLong = -7,
  // A file that another program holds open without allowing its replacement
  // (a Windows sharing violation).
  kInUse = -8,
  // A name given without wildcards that leads to a device, FIFO or socket.
  kNotRegularFile = -9,
};

// The reason for a message: the text of a FailureCode, or the system's for an
// errno value.
inline std::string_view FailureText(int error) {
  switch (error) {
    case kChangedMeanwhile:
      return "changed by another program during the rewrite";
    case kCrWithoutLf:
      return "CR not followed by LF (line ends must be CR LF or LF)";
    case kNulByte:
      return "NUL byte (not a text file)";
    case kBareLf:
      return "LF without CR in a file of CR LF lines";
    case kLongOutput:
      return "a line of its group would be 210 characters or more";
    case kHiddenText:
      return "text in or after the language annotation would be lost";
    case kLineTooLong:
      return "210 characters or more, the rest of the file was not read";
    case kInUse:
      return "The process cannot access the file because it is being used by another process";
    case kNotRegularFile:
      return "not a regular file";
    default:
      return std::strerror(error);
  }
}

// "line N: " and the reason: a failure that concerns one line of a source.
inline std::string AtLine(uint64_t line, int error) {
  std::string text = "line " + std::to_string(line) + ": ";
  text += FailureText(error);
  return text;
}

}  // namespace vox
