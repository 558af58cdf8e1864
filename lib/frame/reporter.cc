#include "reporter.h"

#include "failure.h"
#include "output_file.h"

namespace vox {

void Reporter::Fail(std::string_view file, int error) { Fail(file, FailureText(error)); }

// A message names files as the system gives their names: its bytes are never
// converted, also where the console carries a result in UTF-8.
void Reporter::Fail(std::string_view file, std::string_view text) {
  if (flush_first_ != nullptr) flush_first_->Flush();
  console_.WriteBytes(program_);
  console_.WriteBytes(": ");
  console_.WriteBytes(file);
  console_.WriteBytes(": ");
  console_.WriteBytes(text);
  console_.EndLine();
  console_.Flush();
  failed_ = true;
}

void Reporter::Note(std::string_view text) {
  if (flush_first_ != nullptr) flush_first_->Flush();
  console_.WriteBytes(program_);
  console_.WriteBytes(": ");
  console_.WriteBytes(text);
  console_.EndLine();
  console_.Flush();
}

}  // namespace vox
