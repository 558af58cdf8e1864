// The PO reader over arbitrary bytes: it never crashes, names a line within
// the text when it refuses it, and what it reads, written again by the PO
// writer, reads back as the same entries.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "po_reader.h"
#include "po_writer.h"

namespace vox::fuzz {
namespace {

void CheckPo(std::string_view text) {
  std::vector<PoEntry> entries;
  const PoReadFailure failure = ReadPo(text, &entries);
  if (failure) {
    uint64_t lines = 1;
    for (char c : text) lines += c == '\n' ? 1 : 0;
    FUZZ_CHECK(failure.line <= lines && !failure.reason.empty(),
               "refused at line " + std::to_string(failure.line) + "; \"" + Escape(text) + "\"");
    return;
  }
  std::string written;
  for (const PoEntry& e : entries) {
    PoEntry plain = e;
    plain.plural = false;  // the writer writes one msgstr
    AppendPoEntry(plain, &written);
  }
  std::vector<PoEntry> again;
  const PoReadFailure reread = ReadPo(written, &again);
  FUZZ_CHECK(!reread, "written entries refused at line " + std::to_string(reread.line) + ": " +
                          reread.reason + "; \"" + Escape(written) + "\"");
  FUZZ_CHECK(again.size() == entries.size(),
             "entries written and read back: " + std::to_string(again.size()) + " of " +
                 std::to_string(entries.size()));
  for (size_t i = 0; i < entries.size(); ++i) {
    const PoEntry& a = entries[i];
    const PoEntry& b = again[i];
    FUZZ_CHECK(a.has_context == b.has_context && a.context == b.context && a.id == b.id &&
                   a.translation == b.translation && a.fuzzy == b.fuzzy,
               "entry " + std::to_string(i) + " read back as \"" + Escape(b.id) + "\"; \"" +
                   Escape(written) + "\"");
  }
}

}  // namespace
}  // namespace vox::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vox::fuzz::CheckPo(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
