#include "line_sink.h"

namespace vox {

void LineSink::HandOverUnits() {
  char* const start = buffer_.get();
  const size_t size = static_cast<size_t>(next_ - start);
  const size_t units = size - size % kHandOverUnit;
  if (units == 0) {
    HandOver();
    return;
  }
  next_ = start;  // first: a throwing Drain leaves nothing to hand over twice
  Drain(start, units);
  const size_t rest = size - units;
  if (rest != 0) std::memmove(start, start + units, rest);
  next_ = start + rest;
}

void LineSink::MakeRoom(size_t size) {
  HandOverUnits();
  if (size > Left()) HandOver();  // the rest kept leaves too little room
}

void LineSink::WriteThrough(std::string_view text) {
  if (text.size() >= kBufferSize) {
    // Too large to gain anything from the buffer: handed over as it is.
    HandOver();
    Drain(text.data(), text.size());
    return;
  }
  MakeRoom(text.size());
  std::memcpy(next_, text.data(), text.size());
  next_ += text.size();
}

}  // namespace vox
