// The lines of one source in one language: lines without annotation as they
// are, language-independent lines without their annotation, and of every line
// group only the line of the language (else its active line), as its code.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "line_group.h"
#include "line_sink.h"

namespace vox {

class CleanListing {
 public:
  // `group` is the run's one line group; it is emptied here. `tag` must
  // outlive the listing.
  CleanListing(LineSink& out, std::string_view tag, LineGroup& group);
  CleanListing(const CleanListing&) = delete;
  CleanListing& operator=(const CleanListing&) = delete;

  // One line as read, without its line end. Throws GroupOverflow when a group
  // would outgrow its capacity.
  void Line(std::string_view text);
  // The same when the index of the last "&" in `text` (npos for none) is known.
  void Line(std::string_view text, size_t last_ampersand);
  // The end of the source: writes the pending group.
  void Finish();
  // How many lines have been handed in.
  uint64_t lines() const { return line_no_; }

 private:
  // The line up to its annotation's "&&", trailing blanks removed.
  void WriteCutLine(std::string_view text);

  LineSink& out_;
  std::string_view tag_;
  LineGroup& group_;       // its staged entry holds the annotated line in hand
  LanguageTag found_tag_;  // scratch for the cut line's annotation
  uint64_t line_no_ = 0;
};

}  // namespace vox
