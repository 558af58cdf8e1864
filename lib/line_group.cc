#include "line_group.h"
