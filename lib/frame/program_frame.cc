#include "program_frame.h"

#include <cerrno>
#include <exception>
#include <optional>

#include "group_overflow.h"
#include "process_setup.h"
#include "safe_rewrite.h"
#include "temp_registry.h"
#include "translation_file.h"

namespace vox {
namespace {

constexpr std::string_view kStandardOutputName = "(standard output)";
constexpr std::string_view kSkippedOutput = ": skipped, it is the output file";
constexpr std::string_view kUndefinedBytes = "holds bytes that code page ";
constexpr std::string_view kWrittenAsReplacement = " does not define, written as U+FFFD";
constexpr std::string_view kCopyright = "Copyright (c) 2026 the VOX authors, under the MIT licence";

// The usage screen: each "\n"-separated line ended by the console's line end.
void WriteUsage(OutputFile& console, std::string_view usage) {
  while (!usage.empty()) {
    const size_t end = usage.find('\n');
    console.WriteLine(usage.substr(0, end));
    if (end == std::string_view::npos) break;
    usage.remove_prefix(end + 1);
  }
  console.Flush();
}

// --help and --version answer on standard output, in the console's line
// ends; a failed write there is reported as for any other output.
int AnswerOnStandardOutput(Disk& disk, const ProgramInfo& info, OutputFile& console,
                           std::string_view text) {
  OutputFile standard_output(disk, kStandardOutput, kConsoleCrLf ? LineEnd::kCrLf : LineEnd::kLf,
                             OutputFile::OnError::kRecord);
  WriteUsage(standard_output, text);
  const int error = standard_output.Flush();
  if (error == 0) return kExitOk;
  if (error != EPIPE) Reporter(info.name, console).Fail(kStandardOutputName, error);
  return kExitFailure;
}

std::string VersionText(std::string_view program) {
  std::string text(program);
  text += " " VOX_VERSION "\n";
  text += kCopyright;
  return text;
}

// A failed write on standard output: a broken pipe ends the run silently,
// any other reason is reported.
int StandardOutputFailed(Reporter& reporter, const OutputError& failure) {
  if (failure.error != EPIPE) reporter.Fail(kStandardOutputName, failure.error);
  return kExitFailure;
}

int ReportOverflow(RunContext& ctx) {
  try {
    ctx.out.WriteLine(kOutOfMemory);
    ctx.out.Flush();
  } catch (const OutputError& failure) {
    StandardOutputFailed(ctx.reporter, failure);
  } catch (const GroupOverflow&) {
  }
  return kExitOverflow;
}

int RunBody(RunContext& ctx, const ProgramBody& body) {
  try {
    body(ctx);
    ctx.out.Flush();
  } catch (const GroupOverflow&) {
    // The rewrite in progress was abandoned while the stack unwound.
    return ReportOverflow(ctx);
  } catch (const OutputError& failure) {
    return StandardOutputFailed(ctx.reporter, failure);
  } catch (const std::exception& failure) {
    // Caught so that the stack unwinds and no temporary file stays behind.
    try {
      ctx.reporter.Note(failure.what());
    } catch (const OutputError& output_failure) {
      StandardOutputFailed(ctx.reporter, output_failure);
    }
    return kExitFailure;
  }
  return ctx.reporter.failed() ? kExitFailure : kExitOk;
}

}  // namespace

int RunProgram(Disk& disk, const ProgramInfo& info, const std::vector<std::string>& args,
               const ProgramBody& body) {
  SetUpProcess();
  if (info.rewrites_sources) InstallRewriteSignalCleanup();

  OutputFile console(disk, kStandardError, kConsoleCrLf ? LineEnd::kCrLf : LineEnd::kLf,
                     OutputFile::OnError::kRecord);
  CommandLine command_line;
  switch (ParseCommandLine(args, console, &command_line)) {
    case ParseOutcome::kUsage:
      WriteUsage(console, info.usage);
      return kExitOk;
    case ParseOutcome::kHelp:
      return AnswerOnStandardOutput(disk, info, console, info.usage);
    case ParseOutcome::kVersion:
      return AnswerOnStandardOutput(disk, info, console, VersionText(info.name));
    case ParseOutcome::kError:
      // The language message has no line end: the usage screen continues its line.
      WriteUsage(console, info.usage);
      return kExitCommandLine;
    case ParseOutcome::kRun:
      break;
  }

  std::optional<OutputFile> standard_output;
  FileStatus out_identity;
  if (info.follows_redirection && !disk.IsTerminal(kStandardOutput)) {
    standard_output.emplace(disk, kStandardOutput, LineEnd::kCrLf, OutputFile::OnError::kThrow);
    // Unknown identity (a closed descriptor) matches no file.
    if (disk.FdStat(kStandardOutput, &out_identity) != 0) out_identity = FileStatus{};
  }
  OutputFile& out = standard_output ? *standard_output : console;
  // Standard output goes out before each message, so that the two keep
  // their order where they meet.
  Reporter reporter(info.name, console, standard_output ? &*standard_output : nullptr);
  if (command_line.utf8 && info.utf8_result != Utf8Result::kIgnored) {
    out.ConvertToUtf8(*command_line.code_page);
    // Kept until the first write of the run.
    if (info.utf8_result == Utf8Result::kWithByteOrderMark) out.WriteBytes(kByteOrderMark);
  }
  FoldedNames names(disk);
  RunContext ctx{names.disk(), names, out, console, reporter, command_line, out_identity};
  const int exit_code = RunBody(ctx, body);
  console.Flush();
  return exit_code;
}

int RunFileFrame(Disk& disk, const ProgramInfo& info, const std::vector<std::string>& args,
                 const PerFileRoutine& per_file, const FileListRoutine& before,
                 const FileListRoutine& after) {
  return RunProgram(disk, info, args, [&](RunContext& ctx) {
    const FileList files = BuildFileList(ctx.names, ctx.command_line.patterns, ctx.reporter);
    if (before) before(ctx, files);
    for (const FileNode& node : files) {
      // The identity found when the file was listed: the output was opened
      // before the run began.
      if (ctx.out_is_stdout()) {
        if (node.id == ctx.out_identity.id) {
          std::string note = node.FullName();
          note += kSkippedOutput;
          ctx.reporter.Note(note);
          continue;
        }
      }
      const size_t undefined_before = ctx.out.undefined_bytes();
      per_file(ctx, node);
      ctx.out.Flush();
      if (ctx.out.undefined_bytes() != undefined_before) {
        std::string reason(kUndefinedBytes);
        reason += ctx.command_line.code_page->name;
        reason += kWrittenAsReplacement;
        ctx.reporter.Fail(node.FullName(), reason);
      }
    }
    if (after) after(ctx, files);
  });
}

}  // namespace vox
