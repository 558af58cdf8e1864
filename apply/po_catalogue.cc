#include "po_catalogue.h"

#include "command_line.h"
#include "po_reader.h"

namespace vox {
namespace {

// "VOX(code)" for a header's language code, empty when it is no code a tag
// can carry (as the command line's rule).
LanguageTag TagOfCode(std::string_view code) {
  if (code.empty() || code.size() > kMaxCodeLength || code.find("&&") != code.npos ||
      code.find_first_of(")\r\n") != code.npos)
    return {};
  return "VOX(" + LowCaseCp437(code) + ")";
}

}  // namespace

bool LoadPoCatalogue(std::string_view text, std::string_view po_name, Reporter& reporter,
                     PoCatalogue* catalogue) {
  *catalogue = PoCatalogue{};
  const auto fail = [&](uint64_t line, std::string_view why) {
    std::string message = line == 0 ? std::string() : "line " + std::to_string(line) + ": ";
    message += why;
    message += ", nothing applied";
    reporter.Fail(po_name, message);
    return false;
  };
  if (const PoReadFailure failure = ReadPo(text, &catalogue->entries); failure)
    return fail(failure.line, failure.reason);

  const PoEntry* header = nullptr;
  for (const PoEntry& e : catalogue->entries)
    if (e.IsHeader()) header = &e;
  if (header == nullptr) return fail(0, "no header entry");
  const std::string language = PoHeaderField(header->translation, "Language");
  catalogue->target = TagOfCode(language);
  if (catalogue->target.empty())
    return fail(header->line, language.empty() ? "its header names no Language"
                                               : "its header's Language is no language code");
  const std::string main = PoHeaderField(header->translation, "X-Source-Language");
  catalogue->main = main.empty() ? LanguageTag(kDefaultTag) : TagOfCode(main);
  if (catalogue->main.empty())
    return fail(header->line, "its header's X-Source-Language is no language code");

  std::unordered_map<std::string, size_t> source_of;
  for (const PoEntry& e : catalogue->entries) {
    if (e.IsHeader()) continue;
    if (!e.has_context) {
      reporter.Fail(po_name, "line " + std::to_string(e.line) +
                                 ": an entry without msgctxt names no source, left out");
      continue;
    }
    if (e.plural) {
      reporter.Fail(po_name, "line " + std::to_string(e.line) +
                                 ": a plural entry has no place in a source, left out");
      continue;
    }
    auto [it, added] = source_of.try_emplace(e.context, catalogue->sources.size());
    if (added) catalogue->sources.push_back({e.context, {}});
    catalogue->sources[it->second].by_text.emplace(e.id, &e);
  }
  return true;
}

}  // namespace vox
