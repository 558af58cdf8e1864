// What applies the groups of one section of a translation file to its
// source: by content (MatchedSection, the default) or by the line numbers of
// the group headers (ForcedSection, /FORCE). The pass opens the source, hands
// over the groups as they come and completes the source; how it went comes
// back as one Failure.
#pragma once

#include <functional>
#include <string>

#include "disk.h"
#include "safe_rewrite.h"
#include "section_groups.h"
#include "translation_file.h"

namespace vox {

// Why a source was left as it was: the file a message names, and the error
// (an errno or a failure code); `reason`, when set, is the text shown for it.
struct Failure {
  std::string file;
  int error = 0;
  std::string reason;
  explicit operator bool() const { return error != 0; }
};

class SectionApplier {
 public:
  enum class Outcome {
    kGoOn,         // applied, or left for later
    kPlaceWhole,   // the section must be placed as a whole: Place
    kSkipSection,  // the rest of the section is not applied
  };

  virtual ~SectionApplier() = default;

  // Opens the resolved `path`, found at `source`, for rewriting; 0 or an errno.
  virtual int Begin(const std::string& path, const LocatedSource& source) = 0;
  virtual const SourceRewrite& rewrite() const = 0;
  // Called once when Begin must wait for another run that rewrites the source.
  virtual void set_wait_note(std::function<void()> note) = 0;
  // Whether groups unfit to be matched by their content are kept from it.
  virtual bool matches_content() const = 0;
  virtual Outcome Apply(TranslationGroup& group) = 0;
  // Places all of `groups` at once, replacing what Apply wrote; returns the
  // error reading them met, or 0.
  virtual int Place(SectionGroups& groups) = 0;
  // Copies the rest of the source and puts the new content in place; the
  // source is left as it was on a failure.
  virtual Failure Complete() = 0;
};

}  // namespace vox
