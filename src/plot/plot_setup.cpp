#include "driver/phases.h"

void SetUpPlot() {}
