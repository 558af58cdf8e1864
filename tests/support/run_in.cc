// The shorthands of RunProcess, the same on every platform.
#include "run_process.h"
#include "temp_dir.h"

namespace vox::test {

RunResult RunInDirectory(const std::string& program, const std::vector<std::string>& args,
                         const std::string& cwd, StdoutKind out) {
  RunOptions options;
  options.cwd = cwd;
  // A program that reads standard input meets its end at once instead of waiting for data.
  options.stdin_is_null = true;
  options.stdout_kind = out;
  return RunProcess(program, args, options);
}

RunResult RunIn(const std::string& program, const std::vector<std::string>& args,
                const TempDir& dir, StdoutKind out) {
  // Only the path is handed on; `dir` must outlive the call, or the child loses its working
  // directory.
  return RunInDirectory(program, args, dir.path(), out);
}

}  // namespace vox::test
