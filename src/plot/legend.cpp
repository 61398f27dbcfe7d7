#include "driver/phases.h"
#include "platform/console.h"

void DrawLegendAndLabels() {}

void ClosePlot() { StopProgram(); }
