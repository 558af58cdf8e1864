/*
 * Runs the applier on the real disk with the command line's arguments.
 */
#include "applier.h"
#include "program_frame.h"

int main(int argc, char** argv) {
  return vox::RunApplier(vox::RealDisk(), vox::Arguments(argc, argv));
}
