// VOXapply refuses a source named by a translation file's header and one
// named by a PO entry's context alike: the same names, the same messages,
// every file left as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lines.h"
#include "run_process.h"
#include "skip_on_windows.h"
#include "temp_dir.h"
#include "translation_lines.h"

namespace vox {
namespace {

using test::FileHeader;
using test::GroupHeader;
using test::kCaseBlindFileSystem;
using test::Lines;
using test::RunIn;
using test::RunResult;
using test::TempDir;

std::string TranslationFile(const std::string& name) {
  return Lines({FileHeader(name), GroupHeader(1, 1), "? 'B'  && VOX(de)"});
}

std::string PoFile(const std::string& name) {
  return Lines({"msgid \"\"", "msgstr \"\"", "\"Language: de\\n\"",
                "\"Content-Type: text/plain; charset=UTF-8\\n\"", "", "msgctxt \"" + name + "\"",
                "msgid \"A\"", "msgstr \"B\""},
               "\n");
}

TEST(NamedSource, BothRoadsRefuseTheSameNamesAlike) {
  const struct {
    const char* name;
    std::string named;    // as the file names it
    std::string message;  // the one console line
  } cases[] = {
      {"Missing", "missing.prg", "VOXapply: missing.prg: No such file or directory\n"},
      {"MissingDirectory", "nowhere/a.prg", "VOXapply: nowhere/a.prg: No such file or directory\n"},
      {"Backup", "keep.bak", "VOXapply: keep.bak: is a backup file, section skipped\n"},
      // The directory part as given, the file name as found.
      {"BackupSpelledOtherwise", "./KEEP.BAK",
       std::string("VOXapply: ./") + (kCaseBlindFileSystem ? "KEEP.BAK" : "keep.bak") +
           ": is a backup file, section skipped\n"},
      {"Directory", "sub", "VOXapply: sub: Is a directory\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const bool po : {false, true}) {
      SCOPED_TRACE(po ? "PO file" : "translation file");
      TempDir dir;
      dir.Write("keep.bak", Lines({"? 'A'  && VOX(us)"}));
      dir.MakeDir("sub");
      dir.Write("in.txt", po ? PoFile(c.named) : TranslationFile(c.named));
      const auto before = dir.Stamps();
      const RunResult r = RunIn(VOXAPPLY_PATH, {"in.txt", "VOX(de)"}, dir);
      EXPECT_EQ(r.exit_code, 1);
      EXPECT_EQ(r.err, c.message);
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(dir.Stamps(), before);
    }
  }
}

}  // namespace
}  // namespace vox
