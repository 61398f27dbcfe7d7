#include "driver/phases.h"

void ShowTitleScreen() {}
