#include "po_applier.h"

#include <string>

#include "po_catalogue.h"
#include "po_recognition.h"
#include "po_source.h"

namespace vox {
namespace {

constexpr size_t kBlock = 64 * 1024;
// A file whose first line of content lies further in is no PO file.
constexpr size_t kLongestHead = 1024 * 1024;

// Appends one block of `fd` to `text`; false at the end or at an error.
bool ReadBlock(Disk& disk, Fd fd, std::string* text, int* error) {
  const size_t had = text->size();
  text->resize(had + kBlock);
  size_t got = 0;
  *error = disk.Read(fd, text->data() + had, kBlock, &got);
  text->resize(had + (*error == 0 ? got : 0));
  return *error == 0 && got > 0;
}

}  // namespace

void ApplyTranslationOrPoFile(ApplyRun& run, HeldBytesDisk& held, Fd fd, std::string_view name) {
  std::string head;
  int error = 0;
  bool whole = false;
  PoVerdict verdict = PoVerdict::kUndecided;
  while (verdict == PoVerdict::kUndecided && head.size() < kLongestHead) {
    whole = !ReadBlock(held, fd, &head, &error);
    if (error != 0) {
      run.ctx.reporter.Fail(name, error);
      return;
    }
    verdict = RecognisePo(head, whole);
  }
  if (verdict != PoVerdict::kPo) {
    held.Hold(fd, std::move(head));
    ApplyTranslationFile(run, fd, name);
    return;
  }
  while (!whole) {
    whole = !ReadBlock(held, fd, &head, &error);
    if (error != 0) {
      run.ctx.reporter.Fail(name, error);
      return;
    }
  }
  ApplyPoFile(run, head, name);
}

void ApplyPoFile(ApplyRun& run, std::string_view text, std::string_view po_name) {
  PoCatalogue catalogue;
  if (!LoadPoCatalogue(text, po_name, run.ctx.reporter, &catalogue)) return;
  for (const PoSourceEntries& source : catalogue.sources)
    ApplyPoToSource(run, catalogue, source, po_name);
}

}  // namespace vox
