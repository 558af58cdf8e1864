/*
 * Passes reads of one descriptor through and settles, at the first byte above 7Fh, whether its
 * text is UTF-8 or code page bytes. Read hands such a block to Decide before its caller gets it;
 * Decide scans on through ReadAhead and leaves the result in the shared TranslationText. What
 * ReadAhead takes from a pipe waits in held_, which later Reads drain before they turn to the pipe
 * again.
 */
#include "utf8_probe.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

namespace vox {
namespace {

constexpr size_t kScanBlock = 64 * 1024;

// Tests eight bytes at once; the mask is the same in each byte, so byte order does not matter, and
// memcpy allows any alignment. With n = 19, two words cover bytes 0 to 15 and the tail loop 16 to
// 18.
bool HasByteAbove7F(const char* p, size_t n) {
  constexpr uint64_t kHighBits = 0x8080808080808080u;
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t w;
    std::memcpy(&w, p + i, 8);
    if ((w & kHighBits) != 0) return true;
  }
  for (; i < n; ++i)
    if (static_cast<unsigned char>(p[i]) >= 0x80) return true;
  return false;
}

}  // namespace

Utf8Probe::Utf8Probe(Disk& inner, Fd fd, const CodePage& page, TranslationText* text)
    : ForwardingDisk(inner), fd_(fd), page_(page), text_(text) {
  text_->page = &page;
  text_->utf8 = nullptr;
}

int Utf8Probe::Read(Fd fd, char* buffer, size_t size, size_t* got) {
  if (fd != fd_) return inner_.Read(fd, buffer, size, got);
  if (held_at_ < held_.size()) {
    *got = std::min(size, held_.size() - held_at_);
    std::memcpy(buffer, held_.data() + held_at_, *got);
    held_at_ += *got;
    if (held_at_ == held_.size()) {
      held_.clear();
      held_.shrink_to_fit();
      held_at_ = 0;
    }
    offset_ += *got;
    return 0;
  }
  const int error = inner_.Read(fd, buffer, size, got);
  if (error != 0) return error;
  if (!decided_ && HasByteAbove7F(buffer, *got)) {
    if (const int decide_error = Decide(buffer, *got, offset_); decide_error != 0) {
      *got = 0;
      return decide_error;
    }
  }
  offset_ += *got;
  return 0;
}

int Utf8Probe::ReadAhead(uint64_t offset, char* buffer, size_t size, size_t* got) {
  if (!pipe_) {
    const int error = inner_.ReadAt(fd_, buffer, size, offset, got);
    if (error != ESPIPE) return error;
    pipe_ = true;
  }
  // A pipe has no positions: it already stands just behind the bytes last read, so `offset` plays
  // no part.
  const int error = inner_.Read(fd_, buffer, size, got);
  if (error == 0) held_.append(buffer, *got);
  return error;
}

int Utf8Probe::DecideAhead() {
  if (decided_ || pipe_) return 0;
  std::unique_ptr<char[]> block(new char[kScanBlock]);
  for (uint64_t offset = offset_;;) {
    size_t got = 0;
    const int error = inner_.ReadAt(fd_, block.get(), kScanBlock, offset, &got);
    // decided_ stays false, so Read still asks at the first high byte.
    if (error == ESPIPE) return 0;
    if (error != 0) return error;
    if (got == 0) {
      decided_ = true;  // ASCII to the end: read the same either way
      return 0;
    }
    if (HasByteAbove7F(block.get(), got)) return Decide(block.get(), got, offset);
    offset += got;
  }
}

int Utf8Probe::Decide(const char* block, size_t size, uint64_t block_offset) {
  decided_ = true;
  // A mark stands only at the very start; its three bytes may come apart.
  std::string start;
  bool start_known = block_offset != 0;
  bool mark = false;
  Utf8Check check;
  // Returns whether to scan on. When EF BB ends one read and BF begins the next, `start` completes
  // the mark on the second call, which ends the scan.
  auto feed = [&](const char* p, size_t n) {
    if (!start_known) {
      start.append(p, std::min(n, kByteOrderMark.size() - start.size()));
      if (!kByteOrderMark.starts_with(start)) {
        start_known = true;
      } else if (start.size() == kByteOrderMark.size()) {
        start_known = true;
        mark = true;
      }
    }
    // Bytes before the block were ASCII: nothing of a sequence is pending.
    return !mark && check.Feed(std::string_view(p, n));
  };
  bool go_on = feed(block, size);
  uint64_t offset = block_offset + size;
  std::unique_ptr<char[]> scan;
  while (go_on) {
    if (!scan) scan.reset(new char[kScanBlock]);
    size_t got = 0;
    if (const int error = ReadAhead(offset, scan.get(), kScanBlock, &got); error != 0) return error;
    if (got == 0) break;
    offset += got;
    go_on = feed(scan.get(), got);
  }
  const bool utf8 = mark || (check.Finish() && check.above_ascii());
  if (utf8) {
    // text_->utf8 points into this object from here on, so the probe must outlive its use.
    decoder_.emplace(page_);
    text_->utf8 = &*decoder_;
  }
  text_->not_utf8 = !utf8;
  return 0;
}

}  // namespace vox
