/*
 * Runs the cleaner on the real disk; its result becomes the exit code.
 */
#include "cleaner.h"
#include "program_frame.h"

int main(int argc, char** argv) {
  return vox::RunCleaner(vox::RealDisk(), vox::Arguments(argc, argv));
}
