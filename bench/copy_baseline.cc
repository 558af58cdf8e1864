// The floor for the benchmarks: copies the files of a directory with plain
// read() and write() calls and a 64 KiB buffer, doing no other work.
//
//   copy_baseline concat SRCDIR OUTFILE   every file, one after another, into OUTFILE
//   copy_baseline each SRCDIR DESTDIR     every file to a file of its name in DESTDIR
//
// The files are the regular files of SRCDIR whose names do not begin with ".",
// in ascending byte order of their names, as the programs list them.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace vox::bench {
namespace {

constexpr size_t kBufferSize = 64 * 1024;

int Fail(const std::string& path) {
  std::fprintf(stderr, "copy_baseline: %s: %s\n", path.c_str(), std::strerror(errno));
  return 1;
}

bool ListFiles(const std::string& dir, std::vector<std::string>* names) {
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return false;
  while (const dirent* entry = readdir(d)) {
    if (entry->d_name[0] == '.') continue;
    const std::string path = dir + "/" + entry->d_name;
    struct stat status;
    if (stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode)) {
      names->push_back(entry->d_name);
    }
  }
  closedir(d);
  std::sort(names->begin(), names->end());
  return true;
}

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    // At most one buffer a call: Windows takes the count as an unsigned int.
    const auto chunk = static_cast<unsigned>(std::min(size, kBufferSize));
    const ssize_t done = write(fd, data, chunk);
    if (done < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += done;
    size -= static_cast<size_t>(done);
  }
  return true;
}

// Appends the whole of `path` to `out`; returns 0 or 1 after a message.
int CopyInto(const std::string& path, int out, const std::string& out_path, char* buffer) {
  const int in = open(path.c_str(), O_RDONLY);
  if (in < 0) return Fail(path);
  for (;;) {
    const ssize_t got = read(in, buffer, kBufferSize);
    if (got < 0) {
      if (errno == EINTR) continue;
      const int result = Fail(path);
      close(in);
      return result;
    }
    if (got == 0) break;
    if (!WriteAll(out, buffer, static_cast<size_t>(got))) {
      close(in);
      return Fail(out_path);
    }
  }
  close(in);
  return 0;
}

int Run(std::string_view mode, const std::string& source, const std::string& dest) {
  std::vector<std::string> names;
  if (!ListFiles(source, &names)) return Fail(source);
  std::vector<char> buffer(kBufferSize);
  if (mode == "concat") {
    const int out = open(dest.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0) return Fail(dest);
    for (const std::string& name : names) {
      if (CopyInto(source + "/" + name, out, dest, buffer.data()) != 0) {
        close(out);
        return 1;
      }
    }
    return close(out) == 0 ? 0 : Fail(dest);
  }
  for (const std::string& name : names) {
    const std::string target = dest + "/" + name;
    const int out = open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0) return Fail(target);
    const int result = CopyInto(source + "/" + name, out, target, buffer.data());
    if (close(out) != 0) return Fail(target);
    if (result != 0) return result;
  }
  return 0;
}

}  // namespace
}  // namespace vox::bench

int main(int argc, char** argv) {
  if (argc != 4 || (std::strcmp(argv[1], "concat") != 0 && std::strcmp(argv[1], "each") != 0)) {
    std::fprintf(stderr,
                 "usage: copy_baseline concat SRCDIR OUTFILE\n"
                 "       copy_baseline each SRCDIR DESTDIR\n");
    return 2;
  }
  return vox::bench::Run(argv[1], argv[2], argv[3]);
}
