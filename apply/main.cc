#include "applier.h"
#include "listing_cache_disk.h"
#include "program_frame.h"

int main(int argc, char** argv) {
  // Every source's backup name is resolved in its directory: one listing
  // serves them all.
  vox::ListingCacheDisk disk(vox::RealDisk());
  return vox::RunApplier(disk, vox::Arguments(argc, argv));
}
