#include "listing_cache_disk.h"
#include "program_frame.h"
#include "switcher.h"

int main(int argc, char** argv) {
  // Every source's backup name is resolved in its directory: one listing
  // serves them all.
  vox::ListingCacheDisk disk(vox::RealDisk());
  return vox::RunSwitcher(disk, vox::Arguments(argc, argv));
}
