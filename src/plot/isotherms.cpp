#include "driver/phases.h"

void TraceIsotherms() {}
