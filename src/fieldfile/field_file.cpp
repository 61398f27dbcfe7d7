#include "driver/phases.h"

void LoadFieldFile() {}
