// A ConsoleDisk with faults planned per file, by the name part of its path:
// opening fails, reading stops with EIO after some bytes, or closing reports
// EIO (the descriptor is still released).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "console_disk.h"

namespace vox::testing {

class FileFaultDisk : public ConsoleDisk {
 public:
  void FailOpen(const std::string& name, int error) { open_failures_[name] = error; }
  void FailReadAfter(const std::string& name, size_t bytes) { read_limits_[name] = bytes; }
  void FailClose(const std::string& name) { close_failures_.push_back(name); }

  int OpenRead(const std::string& path, Fd* fd) override;
  int Read(Fd fd, char* buffer, size_t size, size_t* got) override;
  int Close(Fd fd) override;

 private:
  std::map<std::string, int> open_failures_;
  std::map<std::string, size_t> read_limits_;  // bytes left to read, by name
  std::vector<std::string> close_failures_;
  std::map<Fd, std::string> names_;  // of the files open now
};

}  // namespace vox::testing
