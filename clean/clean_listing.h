// The lines of one source in one language: lines without annotation as they
// are, language-independent lines without their annotation, and of every line
// group only the line of the language (else its active line), as its code.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "line_group.h"
#include "line_reader.h"
#include "line_sink.h"
#include "tagged_line.h"

namespace vox {

class CleanListing {
 public:
  // `group` is the run's one line group; it is emptied here. `tag` must
  // outlive the listing.
  CleanListing(LineSink& out, std::string_view tag, LineGroup& group);
  CleanListing(const CleanListing&) = delete;
  CleanListing& operator=(const CleanListing&) = delete;

  // Lists the lines of `in` to its end, or to a line too long (the result
  // is then true). Throws GroupOverflow when a group would outgrow its
  // capacity.
  bool List(LineReader& in);
  // How many lines were listed.
  uint64_t lines() const { return lines_; }

 private:
  // The line up to its annotation's "&&", trailing blanks removed; `entry`
  // is the line taken apart.
  void WriteCutLine(std::string_view text, const LineEntry& entry);

  LineSink& out_;
  WantedTag tag_;
  LineGroup& group_;
  uint64_t lines_ = 0;
};

}  // namespace vox
