// A Disk that hands out bytes read ahead of a descriptor before the bytes
// that follow them: what was read to recognise a file is read again by its
// reader, also from a pipe.
#pragma once

#include <cstring>
#include <string>

#include "forwarding_disk.h"

namespace vox {

class HeldBytesDisk final : public ForwardingDisk {
 public:
  explicit HeldBytesDisk(Disk& inner) : ForwardingDisk(inner) {}

  // The next reads of `fd` get `bytes` first.
  void Hold(Fd fd, std::string bytes) {
    fd_ = fd;
    held_ = std::move(bytes);
    at_ = 0;
  }

  int Read(Fd fd, char* buffer, size_t size, size_t* got) override {
    if (fd != fd_ || at_ == held_.size()) return inner_.Read(fd, buffer, size, got);
    *got = std::min(size, held_.size() - at_);
    std::memcpy(buffer, held_.data() + at_, *got);
    at_ += *got;
    if (at_ == held_.size()) Hold(-1, {});
    return 0;
  }

 private:
  Fd fd_ = -1;
  std::string held_;
  size_t at_ = 0;
};

}  // namespace vox
