// Whether a file that VOXapply is given is a PO file: its first line that
// is neither blank nor a comment begins with msgid or msgctxt. A
// translation file's first lines are anything else (its file header).
#pragma once

#include <string_view>

namespace vox {

enum class PoVerdict {
  kPo,
  kNotPo,
  kUndecided,  // `head` ends before the deciding line does
};

// `head` is the beginning of the file, `whole` whether it is all of it.
PoVerdict RecognisePo(std::string_view head, bool whole);

}  // namespace vox
