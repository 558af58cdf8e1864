#include "program_frame.h"
