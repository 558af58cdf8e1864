#include "applier.h"
