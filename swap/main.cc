/*
 * Passes the command line to the switcher and returns its exit code.
 */
#include "program_frame.h"
#include "switcher.h"

int main(int argc, char** argv) {
  return vox::RunSwitcher(vox::RealDisk(), vox::Arguments(argc, argv));
}
