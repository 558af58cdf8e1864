// A section of a translation file on disk read again, as often as placing
// it needs, while the pass over the file goes on.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

#include "disk.h"
#include "line_reader.h"
#include "section_groups.h"
#include "translation_file.h"

namespace vox {

// The groups of a section read again from the translation file, from its
// file header to the next one, each time the section is rewound; only the
// groups that can be applied, by the pass's own rule. The first reading
// reports what makes a group unfit (beyond the groups reported already),
// rejected headers and the first line of the section's language that holds
// UTF-8 in a file read as code page bytes; the readings after it only pass
// over them.
class RereadSection final : public SectionGroups {
 public:
  // Whether a group can be applied; with `report`, says why when not.
  using FitCheck = std::function<bool(const TranslationGroup&, bool report)>;
  using RejectedReport = std::function<void(const RejectedHeader&)>;
  using MixedReport = std::function<void(uint64_t line)>;

  RereadSection(Disk& disk, Fd fd, TranslationStart start, const TranslationText* text,
                uint64_t reported, FitCheck fit, RejectedReport rejected, MixedReport mixed)
      : disk_(disk),
        fd_(fd),
        start_(start),
        text_(text),
        reported_(reported),
        fit_(std::move(fit)),
        rejected_(std::move(rejected)),
        mixed_(std::move(mixed)) {}

  int error() const override { return lines_ ? lines_->error() : 0; }

 protected:
  void Restart() override;
  TranslationGroup* Read() override;

 private:
  Disk& disk_;
  Fd fd_;
  TranslationStart start_;
  const TranslationText* text_;
  uint64_t reported_;
  FitCheck fit_;
  RejectedReport rejected_;
  MixedReport mixed_;
  std::optional<LineReader> lines_;
  std::optional<TranslationReader> reader_;
  uint64_t readings_ = 0;
  uint64_t groups_ = 0;  // groups of the section met in this reading
  bool in_section_ = false;
  bool done_ = false;
};

}  // namespace vox
