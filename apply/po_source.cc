/*
 * Puts the translations of a PO file into one source. ApplyPoToSource resolves the source's name
 * and starts a PoSourcePass, whose Run streams the source and hands the groups it meets to
 * ApplyGroup. That asks TranslatedCode for the main line in the target language, places the result
 * in the group and has WriteActive write it into a StringSink first. A group that cannot be
 * applied goes out with its old texts. The early returns of Run all come before Commit.
 */
#include "po_source.h"

#include <string>
#include <vector>

#include "applied_group.h"
#include "failure.h"
#include "group_overflow.h"
#include "group_walk.h"
#include "line_group.h"
#include "line_rule.h"
#include "named_source.h"
#include "paths.h"
#include "po_strings.h"
#include "reporter.h"
#include "safe_rewrite.h"
#include "utf8.h"
#include "write_active.h"

namespace vox {
namespace {

// What WriteActive writes, kept until it is known to be fit.
class StringSink final : public LineSink {
 public:
  explicit StringSink(LineEnd end) : LineSink(end) {}
  // The whole text written; the sink is empty after it.
  std::string Release() {
    // Comes before the move, so that what the base class still holds reaches text_ through Drain.
    HandOver();
    return std::move(text_);
  }

 private:
  void Drain(const char* data, size_t size) override { text_.append(data, size); }
  std::string text_;
};

std::string PoLine(std::string_view po_name, const PoEntry& entry) {
  return std::string(po_name) + " line " + std::to_string(entry.line);
}

// One pass over one source. It keeps references to the run, the catalogue and the entries, and a
// view of the PO file's name, so all of these must outlive it.
class PoSourcePass {
 public:
  PoSourcePass(ApplyRun& run, const PoCatalogue& catalogue, const PoSourceEntries& source,
               std::string_view po_name, std::string display)
      : run_(run),
        reporter_(run.ctx.reporter),
        catalogue_(catalogue),
        source_(source),
        po_name_(po_name),
        display_(std::move(display)),
        active_(run.ctx.command_line.tag_given ? std::string_view(run.ctx.command_line.tag)
                                               : std::string_view()),
        encoder_(*run.ctx.command_line.code_page),
        decoder_(*run.ctx.command_line.code_page),
        rewrite_(run.names) {}

  void Run(const std::string& path, const LocatedSource& located) {
    // Set before Begin, which is the call that may have to wait for another run.
    rewrite_.set_wait_note([this] { reporter_.Note(display_ + ": " + std::string(kWaitingNote)); });
    if (const int error = rewrite_.Begin(path, &located); error != 0) {
      reporter_.Fail(rewrite_.ShownName(display_), error);
      return;
    }
    // The name given may be a link, so the test is made on the path it leads to.
    if (IsBackupName(rewrite_.target_path())) {
      reporter_.Fail(display_, "is a link to a backup file, section skipped");
      return;
    }
    LineReader& in = rewrite_.reader();
    OutputFile& out = rewrite_.writer();
    GroupWalk walk(in, group_, GroupRule::kStrings);
    for (;;) {
      const WalkItem item = walk.Next();
      if (item == WalkItem::kEnd) break;
      if (item == WalkItem::kTooLong) {
        // The rest could not be copied as it is: the source stays whole.
        reporter_.Fail(display_, AtLine(walk.lines() + 1, kLineTooLong));
        return;
      }
      // Leaves Run before Commit; nothing here catches it.
      if (item == WalkItem::kOverflow) throw GroupOverflow{};
      if (item == WalkItem::kGroup) {
        ApplyGroup(out);
      } else {
        out.WriteLine(walk.line());
      }
    }
    // The walk also ends when reading fails, so the error is looked at before Commit: a source
    // read only in part must not replace the whole one.
    if (in.error() != 0) {
      reporter_.Fail(display_, in.ErrorText());
      return;
    }
    if (const int error = rewrite_.Commit(); error != 0) {
      reporter_.Fail(rewrite_.ShownName(display_), error);
      return;
    }
    // Only after a successful Commit, with the file's status before and after, so that a later
    // name or link for the same source is recognised.
    run_.rewritten.Add(rewrite_.original(), rewrite_.rewritten());
    // These count groups, not strings, and a refused group is in neither: it has its own message.
    if (untranslated_ + fuzzy_ > 0) {
      const uint64_t left = untranslated_ + fuzzy_;
      reporter_.Note(display_ + ": " + std::to_string(left) +
                     (left == 1 ? " group left: " : " groups left: ") +
                     std::to_string(untranslated_) + " untranslated, " + std::to_string(fuzzy_) +
                     " fuzzy");
    }
  }

 private:
  void WriteAsItWas(OutputFile& out) {
    for (uint32_t i = 0; i < group_.count(); ++i) out.WriteLine(group_.entry(i).text);
  }
  void Refuse(uint64_t line, std::string_view why) {
    reporter_.Fail(
        display_, "line " + std::to_string(line) + ": " + std::string(why) + ", group not applied");
  }

  // The main line with every text replaced by its translation into `code`;
  // false when the group stays as it is (counted or reported).
  bool TranslatedCode(std::string_view main_code, uint64_t line, std::string* code) {
    // strings_ and entries_ run in parallel: entry i belongs to string i, and is null for an empty
    // string, which is copied unchanged.
    FindStrings(main_code, &strings_);
    bool any = false;
    bool untranslated = false;
    bool fuzzy = false;
    entries_.clear();
    for (const QuotedString& s : strings_) {
      const std::string_view text = s.TextIn(main_code);
      if (text.empty()) {
        entries_.push_back(nullptr);
        continue;
      }
      any = true;
      // The source holds code page bytes while by_text is keyed by UTF-8, so the text is converted
      // before the lookup.
      id_.clear();
      encoder_.Append(text, &id_);
      const auto it = source_.by_text.find(id_);
      const PoEntry* entry = it == source_.by_text.end() ? nullptr : it->second;
      if (entry == nullptr || entry->translation.empty()) {
        untranslated = true;
      } else if (entry->fuzzy) {
        fuzzy = true;
      }
      entries_.push_back(entry);
    }
    // A line without texts has nothing to translate.
    if (!any) return false;
    // All or nothing: one text without a usable translation keeps the whole line back.
    // Untranslated wins over fuzzy, so a line with one missing and one fuzzy text adds 1 to
    // untranslated_ only. Past this point no entry of a non-empty string is null.
    if (untranslated || fuzzy) {
      ++(untranslated ? untranslated_ : fuzzy_);
      return false;
    }
    code->clear();
    // The first byte of main_code not yet copied. In ? "a" + "b" the first string opens at 2 and
    // closes at 4: bytes 0 and 1 are copied and `at` becomes 5, so the second string, opening at
    // 8, is preceded by the three bytes of " + ".
    size_t at = 0;
    for (size_t i = 0; i < strings_.size(); ++i) {
      const QuotedString& s = strings_[i];
      code->append(main_code.substr(at, s.open - at));
      at = s.close + 1;
      if (entries_[i] == nullptr) {
        code->append(main_code.substr(s.open, s.close + 1 - s.open));
        continue;
      }
      const PoEntry& entry = *entries_[i];
      const Utf8Decoder::Result converted = decoder_.Convert(entry.translation, &translated_);
      if (!converted.converted) {
        Refuse(line, "the translation (" + PoLine(po_name_, entry) + ") holds " +
                         CharacterName(converted.refused) + ", which code page " +
                         std::string(decoder_.page().name) + " cannot hold");
        return false;
      }
      for (char c : translated_) {
        // A line feed here would split the source line in two. The cast keeps bytes from 0x80 up,
        // which are letters in a code page, from comparing as negative.
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t') {
          Refuse(line, "the translation (" + PoLine(po_name_, entry) +
                           ") holds a control character, which no source line can");
          return false;
        }
      }
      // The string keeps its quote unless the translation holds it.
      char quote = s.quote;
      // A translation l'eau for a string in single quotes is written in double quotes. The second
      // test then looks for the new quote, and finds it only when the text holds both.
      if (translated_.find(quote) != std::string::npos) quote = quote == '"' ? '\'' : '"';
      if (translated_.find(quote) != std::string::npos) {
        Refuse(line,
               "the translation (" + PoLine(po_name_, entry) + ") holds both quote characters");
        return false;
      }
      code->push_back(quote);
      code->append(translated_);
      code->push_back(quote);
    }
    code->append(main_code.substr(at));
    return true;
  }

  void ApplyGroup(OutputFile& out) {
    const uint32_t main = MainLineIndex(group_, catalogue_.main);
    const uint64_t line = group_.first_line() + main;
    const LineEntry& main_entry = group_.entry(main);
    // An untagged line is in the main language only where it is the main line.
    if (main_entry.tag.empty() && main != 0) return WriteAsItWas(out);
    if (!TranslatedCode(main_entry.code, line, &code_)) return WriteAsItWas(out);

    const std::string_view target = catalogue_.target;
    // An untagged main line stays, as the main language's.
    TagPlainFirstLine(group_, catalogue_.main);
    // Equal to or above count() when the target language has no line yet. Looked up after the
    // first line got its tag, so that this tag is seen too.
    const uint32_t existing = group_.IndexOfTag(target);
    // Without a language parameter the group keeps its active language.
    std::string active(active_.empty() ? group_.entry(0).tag : active_);
    // Settled, as a copy, before the entries change below: entry 0 may soon be the new line.
    if (active.empty()) active = catalogue_.main;
    // Both must hold: with the right text but another language active, the group is still written
    // anew.
    if (existing < group_.count() && group_.entry(existing).code == code_ &&
        SameTag(group_.entry(0).tag, active))
      return WriteAsItWas(out);  // applied already
    // Checked before the target's line is assigned or added, so that a refusal can still write the
    // lines as they were.
    for (uint32_t i = 0; i < group_.count(); ++i) {
      if (group_.entry(i).hides_text) {
        Refuse(group_.first_line() + i, FailureText(kHiddenText));
        return WriteAsItWas(out);
      }
    }

    // Copies of the texts, since the entries are about to be overwritten and the group may yet
    // have to go out unchanged.
    original_.clear();
    for (uint32_t i = 0; i < group_.count(); ++i) original_.emplace_back(group_.entry(i).text);
    text_ = code_ + std::string(kSeparator) + std::string(target);
    if (existing < group_.count()) {
      // A line that exists keeps its marker state; a new one starts commented out. WriteActive is
      // told the active language separately.
      const bool commented = group_.entry(existing).commented;
      group_.entry(existing).Assign(text_, code_, target, commented);
    } else {
      LineEntry added;
      added.Assign(text_, code_, target, true);
      // The swaps carry the new line from the last place to the first and keep the order of the
      // others: A B C N becomes N A B C.
      group_.Add(added, group_.first_line() + group_.count());
      // In front, as the translation file's main line stands: WriteActive
      // puts it right after the active line.
      for (uint32_t i = group_.count() - 1; i > 0; --i) group_.entry(i).Swap(group_.entry(i - 1));
    }
    // Takes the line end of `out`, because the text is later passed on as bytes and not line by
    // line.
    StringSink written(out.line_end());
    // The length is known only once the group is written. Nothing has reached `out` by then, so
    // the original lines can take its place.
    if (WriteActive(group_, written, active) >= kLongLine) {
      Refuse(line, FailureText(kLongOutput));
      for (const std::string& t : original_) out.WriteLine(t);
      return;
    }
    out.Write(written.Release());
  }

  ApplyRun& run_;
  Reporter& reporter_;
  const PoCatalogue& catalogue_;
  const PoSourceEntries& source_;
  std::string_view po_name_;
  std::string display_;
  // Empty when the command line gives no tag; each group then keeps the language of its first
  // line.
  std::string_view active_;
  Utf8Encoder encoder_;
  Utf8Decoder decoder_;
  SourceRewrite rewrite_;
  LineGroup group_;
  uint64_t untranslated_ = 0;
  uint64_t fuzzy_ = 0;
  // Reused from group to group.
  std::vector<QuotedString> strings_;
  std::vector<const PoEntry*> entries_;
  std::vector<std::string> original_;
  std::string id_;
  std::string translated_;
  std::string code_;
  std::string text_;
};

}  // namespace

void ApplyPoToSource(ApplyRun& run, const PoCatalogue& catalogue, const PoSourceEntries& source,
                     std::string_view po_name) {
  NamedSource named;
  if (!FindNamedSource(run, source.name, &named)) return;
  // Kept off the stack: the group holds its capacity of lines.
  auto pass = std::make_unique<PoSourcePass>(run, catalogue, source, po_name, named.display);
  pass->Run(named.path, named.located);
}

}  // namespace vox
