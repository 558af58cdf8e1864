/*
 * Runs the extractor on the real disk and returns its result as the process's exit code.
 */
#include "extractor.h"
#include "program_frame.h"

int main(int argc, char** argv) {
  return vox::RunExtractor(vox::RealDisk(), vox::Arguments(argc, argv));
}
