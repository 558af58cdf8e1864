#include "cleaner.h"
