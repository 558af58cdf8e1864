#include "line_sink.h"

namespace vox {

void LineSink::HandOverUnits() {
  char* const start = buffer_.get();
  const size_t size = static_cast<size_t>(next_ - start);
  // The bytes past the last unit boundary of the whole output.
  const auto past = static_cast<size_t>((handed_ + size) % kHandOverUnit);
  if (past >= size) {
    HandOver();
    return;
  }
  const size_t part = size - past;
  next_ = start;  // first: a throwing Drain leaves nothing to hand over twice
  handed_ += part;
  Drain(start, part);
  if (past != 0) std::memmove(start, start + part, past);
  next_ = start + past;
}

void LineSink::MakeRoom(size_t size) {
  HandOverUnits();
  if (size > Left()) HandOver();  // the rest kept leaves too little room
}

void LineSink::WriteThrough(std::string_view text) {
  if (text.size() >= kBufferSize) {
    // Too large to gain anything from the buffer: handed over as it is.
    HandOver();
    handed_ += text.size();
    Drain(text.data(), text.size());
    return;
  }
  MakeRoom(text.size());
  std::memcpy(next_, text.data(), text.size());
  next_ += text.size();
}

}  // namespace vox
