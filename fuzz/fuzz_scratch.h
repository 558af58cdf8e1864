// The fuzz process's scratch directory, where the program targets plant
// their files; each empties it before an input. Gone at a normal end; after
// a crash it stays, to be looked at.
#pragma once

#include "scratch_dir.h"

namespace vox::fuzz {

const test::ScratchDir& Scratch();

}  // namespace vox::fuzz
