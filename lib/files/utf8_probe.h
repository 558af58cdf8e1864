// Finds out, while a translation file is read, whether it is UTF-8: when it
// begins with a UTF-8 byte-order mark, or when it is valid UTF-8 throughout
// and holds a character above U+007F. Otherwise it is code page bytes.
//
// Bytes up to the first one above 7Fh read the same either way, so the
// question is only asked when the first such byte arrives, before it is
// handed on: one look per block of the file until then, none after. A file
// that can be read by position is then read ahead to its end, or to its
// first byte that is not UTF-8; a pipe's bytes from there on are kept in
// memory for the reader that follows, to the end or to that byte.
#pragma once

#include <optional>
#include <string>

#include "code_page.h"
#include "forwarding_disk.h"
#include "translation_file.h"
#include "utf8.h"

namespace vox {

class Utf8Probe final : public ForwardingDisk {
 public:
  // Reads of `fd` go through the probe; `text` learns the answer.
  Utf8Probe(Disk& inner, Fd fd, const CodePage& page, TranslationText* text);

  int Read(Fd fd, char* buffer, size_t size, size_t* got) override;
  // Finds the answer now, when it is not known yet, by reading the file on
  // by position from where the reader stands: for a reader of a part of
  // the file beyond it (a section read again). Returns a read error; the
  // answer is then unknown. Nothing to do for a pipe, which no one reads
  // again.
  int DecideAhead();

 private:
  // `block` (read at `block_offset`) holds the first byte above 7Fh. A read
  // error on the way is returned: the answer is then unknown.
  int Decide(const char* block, size_t size, uint64_t block_offset);
  // Reads on from `offset` (by position) or from the pipe (into held_).
  int ReadAhead(uint64_t offset, char* buffer, size_t size, size_t* got);

  Fd fd_;
  const CodePage& page_;
  TranslationText* text_;
  uint64_t offset_ = 0;  // of the next byte the reader gets
  bool decided_ = false;
  bool pipe_ = false;
  std::string held_;  // a pipe's bytes read ahead
  size_t held_at_ = 0;
  std::optional<Utf8Decoder> decoder_;
};

}  // namespace vox
