// Every text that a program can print stands in its manual page. The texts
// are found in the product's code, not in a list: every string literal of
// the programs' folders and of lib/ that holds two words is a text a program
// may print (a piece of a message put together from several, a line of the
// usage screen, a reason). A literal of a program's folder must stand in that
// program's page; one of lib/ in the page of every program, except the
// programs that the table below says cannot print it, and why.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace vox {
namespace {

namespace fs = std::filesystem;

const std::string kRoot = VOX_SOURCE_DIR;

const std::map<std::string, std::string> kProgramFolders = {
    {"apply", "VOXapply"}, {"swap", "VOXswap"}, {"rep", "VOXrep"}, {"clean", "VOXclean"}};
// The library's folders and files whose texts a program prints; of os/ only
// the failure texts, the rest of it speaks to the system.
const std::vector<std::string> kLibraryFolders = {"lib/frame", "lib/files", "lib/format",
                                                  "lib/os/failure.h"};

// Texts of lib/ that some programs cannot print, by a part of the text.
struct NotPrinted {
  const char* text;
  std::set<std::string> programs;
  const char* why;
};
const NotPrinted kNotPrinted[] = {
    {"changed by another program during the rewrite",
     {"VOXrep", "VOXclean"},
     "they rewrite nothing"},
    {"waiting for another run that rewrites it", {"VOXrep", "VOXclean"}, "they rewrite nothing"},
    {"a line of its group would be 210 characters or more",
     {"VOXrep", "VOXclean"},
     "they write no groups into sources"},
    {"text in or after the language annotation would be lost",
     {"VOXrep", "VOXclean"},
     "they write no groups into sources"},
    {"210 characters or more, the rest of the file was not read",
     {"VOXapply", "VOXswap"},
     "their long lines have messages of their own"},
    {"VOXrep: line too long in file", {"VOXapply"}, "a long source line goes through whole"},
    {"VOXrep: file scanning aborted!!!",
     {"VOXapply", "VOXrep"},
     "VOXrep writes one exclamation mark, VOXapply neither"},
    {"VOXrep: file scanning aborted!", {"VOXapply"}, "a long source line goes through whole"},
    {"its first line is not after the group before it",
     {"VOXswap", "VOXrep", "VOXclean"},
     "only VOXapply reads translation files"},
    {"its line count is not 1 to 100",
     {"VOXswap", "VOXrep", "VOXclean"},
     "only VOXapply reads translation files"},
    {"a number is too large",
     {"VOXswap", "VOXrep", "VOXclean"},
     "only VOXapply reads translation files"},
    {"skipped, it is the output file", {"VOXapply", "VOXswap"}, "they write no standard output"},
    {"holds bytes that code page", {"VOXapply", "VOXswap"}, "they convert no text to UTF-8"},
    {"does not define, written as U+FFFD",
     {"VOXapply", "VOXswap"},
     "they convert no text to UTF-8"},
    {"being used by another process",
     {"VOXapply", "VOXswap", "VOXrep", "VOXclean"},
     "the system's reason on Windows, which the pages give as a reason"},
    // The PO reader's reasons for refusing a file.
    {"syntax error", {"VOXswap", "VOXrep", "VOXclean"}, "only VOXapply reads PO files"},
    {"end of line within string",
     {"VOXswap", "VOXrep", "VOXclean"},
     "only VOXapply reads PO files"},
    {"invalid control sequence", {"VOXswap", "VOXrep", "VOXclean"}, "only VOXapply reads PO files"},
    {"inconsistent use of", {"VOXswap", "VOXrep", "VOXclean"}, "only VOXapply reads PO files"},
    {"duplicate message definition",
     {"VOXswap", "VOXrep", "VOXclean"},
     "only VOXapply reads PO files"},
    {"bytes that are not UTF-8", {"VOXswap", "VOXrep", "VOXclean"}, "only VOXapply reads PO files"},
    {"is no character of charset",
     {"VOXswap", "VOXrep", "VOXclean"},
     "only VOXapply reads PO files"},
    {"unknown, convert the file with msgconv",
     {"VOXswap", "VOXrep", "VOXclean"},
     "only VOXapply reads PO files"},
    {"skipped, it is a translation file",
     {"VOXapply", "VOXclean"},
     "VOXapply reads translation files, VOXclean lists any file"},
};

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << path;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The page's text as a reader sees it, blanks collapsed: requests and font
// changes gone, escapes made the characters they stand for.
std::string PageText(const std::string& program) {
  const std::string source = ReadAll(kRoot + "/man/" + program + ".1");
  std::string text;
  size_t start = 0;
  while (start < source.size()) {
    size_t end = source.find('\n', start);
    if (end == std::string::npos) end = source.size();
    std::string line = source.substr(start, end - start);
    start = end + 1;
    if (line.starts_with(".")) {
      const size_t blank = line.find(' ');
      line = blank == std::string::npos ? "" : line.substr(blank + 1);
      std::erase(line, '"');
    }
    text += line + ' ';
  }
  const std::pair<const char*, const char*> escapes[] = {
      {"\\fI", ""},   {"\\fB", ""},    {"\\fR", ""}, {"\\fP", ""},  {"\\-", "-"},
      {"\\(aq", "'"}, {"\\(dq", "\""}, {"\\&", ""},  {"\\e", "\\"},
  };
  for (const auto& [from, to] : escapes) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
      text.replace(at, std::string_view(from).size(), to);
      at += std::string_view(to).size();
    }
  }
  return std::regex_replace(text, std::regex("\\s+"), " ");
}

struct Literal {
  std::string file;
  std::string text;
};

// The string literals of a C++ source, escapes resolved; comments and
// character literals are passed over.
std::vector<std::string> StringLiterals(const std::string& code) {
  std::vector<std::string> found;
  for (size_t i = 0; i < code.size(); ++i) {
    if (code.compare(i, 2, "//") == 0) {
      i = code.find('\n', i);
      if (i == std::string::npos) break;
    } else if (code.compare(i, 2, "/*") == 0) {
      i = code.find("*/", i + 2);
      if (i == std::string::npos) break;
      ++i;
    } else if (code[i] == '\'' || code[i] == '"') {
      const char quote = code[i];
      std::string text;
      for (++i; i < code.size() && code[i] != quote; ++i) {
        if (code[i] == '\\' && i + 1 < code.size()) {
          ++i;
          text += code[i] == 'n' ? '\n' : code[i] == 'r' ? '\r' : code[i] == 't' ? '\t' : code[i];
        } else {
          text += code[i];
        }
      }
      if (quote == '"') found.push_back(text);
    }
  }
  return found;
}

// The lines of the literals in `folder` (or in the one file it names) that
// hold two words.
std::vector<Literal> TextsIn(const std::string& folder) {
  const std::regex two_words("[A-Za-z]{2,}[ ,]+[A-Za-z(]{2,}");
  std::vector<Literal> texts;
  std::vector<fs::path> files;
  if (fs::is_regular_file(kRoot + "/" + folder)) {
    files.push_back(kRoot + "/" + folder);
  } else {
    for (const auto& entry : fs::directory_iterator(kRoot + "/" + folder))
      files.push_back(entry.path());
  }
  for (const fs::path& path : files) {
    const std::string name = path.filename().string();
    if (!name.ends_with(".cc") && !name.ends_with(".h")) continue;
    for (const std::string& literal : StringLiterals(ReadAll(path))) {
      size_t start = 0;
      while (start <= literal.size()) {
        size_t end = literal.find_first_of("\r\n", start);
        if (end == std::string::npos) end = literal.size();
        std::string line =
            std::regex_replace(literal.substr(start, end - start), std::regex("\\s+"), " ");
        // A piece that follows a number or a name begins with its separator.
        line = std::regex_replace(line, std::regex("^[:, ]+| +$"), "");
        if (std::regex_search(line, two_words))
          texts.push_back({fs::relative(path, kRoot).string(), line});
        start = end + 1;
      }
    }
  }
  return texts;
}

bool MayPrint(const std::string& program, const std::string& text) {
  for (const NotPrinted& n : kNotPrinted) {
    if (text.find(n.text) != std::string::npos && n.programs.contains(program)) return false;
  }
  return true;
}

TEST(ManPages, EveryTextAProgramPrintsStandsInItsPage) {
  std::map<std::string, std::string> pages;
  for (const auto& [folder, program] : kProgramFolders) pages[program] = PageText(program);
  size_t checked = 0;
  for (const auto& [folder, program] : kProgramFolders) {
    for (const Literal& literal : TextsIn(folder)) {
      ++checked;
      EXPECT_NE(pages[program].find(literal.text), std::string::npos)
          << program << ".1 does not show \"" << literal.text << "\" (" << literal.file << ")";
    }
  }
  for (const std::string& folder : kLibraryFolders) {
    for (const Literal& literal : TextsIn(folder)) {
      for (const auto& [program, page] : pages) {
        if (!MayPrint(program, literal.text)) continue;
        ++checked;
        EXPECT_NE(page.find(literal.text), std::string::npos)
            << program << ".1 does not show \"" << literal.text << "\" (" << literal.file << ")";
      }
    }
  }
  // The texts are found at all.
  EXPECT_GT(checked, 40u);
}

// Each exception still names a text that the code holds.
TEST(ManPages, EveryExceptionNamesAText) {
  std::vector<Literal> texts;
  for (const std::string& folder : kLibraryFolders) {
    for (Literal& literal : TextsIn(folder)) texts.push_back(std::move(literal));
  }
  for (const NotPrinted& n : kNotPrinted) {
    bool found = false;
    for (const Literal& literal : texts)
      found = found || literal.text.find(n.text) != std::string::npos;
    EXPECT_TRUE(found) << "no text of lib/ holds \"" << n.text << "\"";
  }
}

}  // namespace
}  // namespace vox
