#include "safe_rewrite.h"
