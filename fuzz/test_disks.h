// A disk for the fuzz targets that keeps a program run inside a scratch
// directory and catches its console and standard output.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "disk.h"
#include "forwarding_disk.h"

namespace vox::fuzz {

using vox::ForwardingDisk;

// Refuses (EACCES) every path that could lead out of the current directory:
// absolute paths and paths with a ".." component. Writes to descriptors 1
// and 2 are kept in memory instead; descriptor 1 is no terminal and has no
// identity, so the listing programs write their result there.
class SandboxDisk : public ForwardingDisk {
 public:
  explicit SandboxDisk(Disk& inner) : ForwardingDisk(inner) {}

  int OpenRead(const std::string& path, Fd* fd) override;
  int CreateExclusive(const std::string& path, uint32_t mode, Fd* fd) override;
  int Write(Fd fd, const char* data, size_t size) override;
  int Stat(const std::string& path, FileStatus* status) override;
  int LinkStat(const std::string& path, FileStatus* status) override;
  int FdStat(Fd fd, FileStatus* status) override;
  int ReadLink(const std::string& path, std::string* target) override;
  int ListDirectory(const std::string& dir, std::vector<std::string>* names) override;
  int Link(const std::string& from, const std::string& to) override;
  int Rename(const std::string& from, const std::string& to) override;
  int Unlink(const std::string& path) override;
  int Access(const std::string& path, int how) override;
  bool IsTerminal(Fd fd) override;

  const std::string& standard_output() const { return stdout_; }
  const std::string& console() const { return console_; }
  void ClearOutputs() {
    stdout_.clear();
    console_.clear();
  }

 private:
  std::string stdout_;
  std::string console_;
};

// The path stays below the current directory (no "/" at its start, no ".."
// component).
bool StaysInside(const std::string& path);

}  // namespace vox::fuzz
