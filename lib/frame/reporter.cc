#include "reporter.h"

#include "failure_text.h"
#include "output_file.h"

namespace vox {

void Reporter::Fail(std::string_view file, int error) { Fail(file, FailureText(error)); }

void Reporter::Fail(std::string_view file, std::string_view text) {
  if (flush_first_ != nullptr) flush_first_->Flush();
  console_.Write(program_);
  console_.Write(": ");
  console_.Write(file);
  console_.Write(": ");
  console_.WriteLine(text);
  console_.Flush();
  failed_ = true;
}

void Reporter::Note(std::string_view text) {
  if (flush_first_ != nullptr) flush_first_->Flush();
  console_.Write(program_);
  console_.Write(": ");
  console_.WriteLine(text);
  console_.Flush();
}

}  // namespace vox
