/*
 * Writes the report of an overlong line to a sink, passing the file name on as raw bytes.
 */
#include "long_line_message.h"

#include <charconv>

#include "line_sink.h"

namespace vox {

void WriteLineTooLong(LineSink& out, std::string_view name, uint64_t lines_before,
                      std::string_view aborted) {
  // The largest 64-bit number has 20 digits, so the conversion always fits.
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, lines_before).ptr;
  out.Write("VOXrep: line too long in file ");
  out.WriteBytes(name);
  out.Write(" (");
  out.Write(std::string_view(digits, static_cast<size_t>(end - digits)));
  out.Write(')');
  out.EndLine();
  out.WriteLine(aborted);
}

}  // namespace vox
