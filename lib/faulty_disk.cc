#include "faulty_disk.h"
