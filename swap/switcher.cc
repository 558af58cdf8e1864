#include "switcher.h"
