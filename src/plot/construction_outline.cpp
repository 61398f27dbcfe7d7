#include "driver/phases.h"

void DrawConstructionOutline() {}
