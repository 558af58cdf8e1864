/*
 * Creates one scratch directory on first use and shares it between inputs.
 */
#include "fuzz_scratch.h"

namespace vox::fuzz {

const testing::ScratchDir& Scratch() {
  static const testing::ScratchDir dir("vox-fuzz-");
  return dir;
}

}  // namespace vox::fuzz
