#include "extractor.h"
