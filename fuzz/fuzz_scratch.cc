/*
 * Creates the directory on the first call; later calls share it.
 */
#include "fuzz_scratch.h"

namespace vox::fuzz {

const test::ScratchDir& Scratch() {
  static const test::ScratchDir dir("vox-fuzz-");
  return dir;
}

}  // namespace vox::fuzz
