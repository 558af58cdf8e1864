#include "source_line.h"
