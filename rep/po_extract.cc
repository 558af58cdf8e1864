#include "po_extract.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "failure.h"
#include "group_overflow.h"
#include "group_walk.h"
#include "line_reader.h"
#include "listed_source.h"
#include "paths.h"
#include "po_strings.h"
#include "po_writer.h"
#include "source_line.h"
#include "translation_file.h"
#include "translation_file_skip.h"
#include "utf8.h"

namespace vox {
namespace {

constexpr std::string_view kNameNotUtf8 = "name is not UTF-8 and cannot stand in a PO file";

// The entries of one source, in the order of their texts' first places.
class SourceEntries {
 public:
  SourceEntries(std::string context, const CodePage& page, const CommandLine& cl)
      : context_(std::move(context)), encoder_(page), target_(cl.tag), only_new_(cl.new_flag) {}

  // Adds the strings of a group.
  void AddGroup(const LineGroup& group) {
    const uint32_t count = group.count();
    if (count == 0) return;
    const uint32_t target = group.IndexOfTag(target_);
    const bool has_target = target < count;
    // /NEW: a group that has a line in the target language is left out.
    if (only_new_ && count >= 2 && has_target) return;
    const uint32_t main = MainLineIndex(group, kPoMainTag);
    const std::string_view main_code = group.entry(main).code;
    FindStrings(main_code, &main_strings_);
    // The target line's strings translate the main line's, one by one, when
    // it is a line of its own that differs and has as many.
    translated_.clear();
    if (has_target && target != main && group.entry(target).code != main_code) {
      FindStrings(group.entry(target).code, &translated_);
      if (translated_.size() != main_strings_.size()) translated_.clear();
    }
    std::vector<std::string> comments;
    for (uint32_t i = 0; i < count; ++i) {
      const LineEntry& e = group.entry(i);
      if (i != main && (i == target || e.tag.empty())) continue;
      std::string comment(i == main && e.tag.empty() ? kPoMainTag : e.tag);
      comment += ' ';
      std::string_view code = e.code;
      code.remove_prefix(LeadingSpaces(code));
      undefined_ += encoder_.Append(code, &comment);
      comments.push_back(std::move(comment));
    }
    const std::string reference = context_ + ":" + std::to_string(group.first_line() + main);
    for (size_t s = 0; s < main_strings_.size(); ++s) {
      const std::string_view text = main_strings_[s].TextIn(main_code);
      // An empty string has nothing to translate (and msgid "" is the header).
      if (text.empty()) continue;
      std::string id;
      undefined_ += encoder_.Append(text, &id);
      auto [it, added] = index_.try_emplace(id, entries_.size());
      if (added) {
        entries_.emplace_back();
        PoEntry& e = entries_.back();
        e.has_context = true;
        e.context = context_;
        e.id = std::move(id);
      }
      PoEntry& e = entries_[it->second];
      if (e.translation.empty() && !translated_.empty())
        undefined_ +=
            encoder_.Append(translated_[s].TextIn(group.entry(target).code), &e.translation);
      // A text twice in one line is one place, as xgettext counts.
      if (e.references.empty() || e.references.back() != reference)
        e.references.push_back(reference);
      for (const std::string& c : comments)
        if (std::find(e.comments.begin(), e.comments.end(), c) == e.comments.end())
          e.comments.push_back(c);
    }
  }

  // Bytes of the source that its code page does not define, written as
  // U+FFFD.
  size_t undefined() const { return undefined_; }

  void Write(LineSink& out) const {
    std::string text;
    for (const PoEntry& e : entries_) {
      text.clear();
      AppendPoEntry(e, &text);
      out.WriteBytes(text);
    }
  }

 private:
  std::string context_;
  Utf8Encoder encoder_;
  size_t undefined_ = 0;
  std::string_view target_;
  bool only_new_;
  std::vector<PoEntry> entries_;
  std::unordered_map<std::string, size_t> index_;
  std::vector<QuotedString> main_strings_;
  std::vector<QuotedString> translated_;
};

}  // namespace

std::string_view LanguageCode(std::string_view tag) {
  if (tag.size() < 5 || !tag.starts_with("VOX(") || !tag.ends_with(")")) return tag;
  return tag.substr(4, tag.size() - 5);
}

void WritePoHeader(RunContext& ctx, const FileList& files) {
  if (files.empty()) return;
  const CommandLine& cl = ctx.command_line;
  std::string project;
  for (const std::string& p : cl.patterns) project += (project.empty() ? "" : " ") + p;
  std::string text;
  AppendPoHeader({{"Project-Id-Version", project},
                  {"PO-Revision-Date", ""},
                  {"Last-Translator", ""},
                  {"Language-Team", ""},
                  {"Language", std::string(LanguageCode(cl.tag))},
                  {"MIME-Version", "1.0"},
                  {"Content-Type", "text/plain; charset=UTF-8"},
                  {"Content-Transfer-Encoding", "8bit"},
                  {"X-Source-Language", std::string(LanguageCode(kPoMainTag))},
                  {"X-Generator", "VOXrep /PO"}},
                 &text);
  ctx.out.WriteBytes(text);
}

void ExtractPoFile(RunContext& ctx, LineGroup& group, const FileNode& node) {
  if (IsBackupName(node.name)) return;
  const std::string full_name = node.FullName();
  Utf8Check name_check;
  if (!name_check.Feed(full_name) || !name_check.Finish()) {
    ctx.reporter.Fail(full_name, kNameNotUtf8);
    return;
  }
  ListedSource source(ctx, node, full_name);
  if (!source.readable()) return;
  LineReader& reader = source.reader();

  // Blank lines hold no string; the first other line tells a translation
  // file, which gives no entries.
  SourceEntries entries(full_name, *ctx.command_line.code_page, ctx.command_line);
  GroupWalk walk(reader, group, GroupRule::kStrings);
  bool content_seen = false;
  WalkItem item;
  while ((item = walk.Next()) != WalkItem::kEnd && item != WalkItem::kTooLong) {
    if (!content_seen) {
      const SourceStart start = JudgeSourceStart(walk, item);
      if (start == SourceStart::kBlank) continue;
      if (start == SourceStart::kTranslationFile) {
        ReportTranslationFile(ctx.reporter, node);
        return;
      }
      content_seen = true;
    }
    if (item == WalkItem::kOverflow) throw GroupOverflow{};
    if (item == WalkItem::kGroup) entries.AddGroup(group);
  }
  if (reader.error() != 0) {
    ctx.reporter.Fail(full_name, reader.ErrorText());
    return;
  }
  // The entries of the lines before it are written; the failure is told on
  // the console alone, since a PO file has no place for a message.
  entries.Write(ctx.out);
  // Reported by the frame as a converting output's are.
  ctx.out.CountUndefinedBytes(entries.undefined());
  if (item == WalkItem::kTooLong)
    ctx.reporter.Fail(full_name, AtLine(walk.lines() + 1, kLineTooLong));
  if (const int error = source.Close(); error != 0) ctx.reporter.Fail(full_name, error);
}

}  // namespace vox
