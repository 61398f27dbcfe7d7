#include "driver/phases.h"

void RunProblemTypeDialogue() {}
