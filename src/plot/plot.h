// The plot phases, in the order the driver runs them.
#pragma once

void SetUpPlot();                // geometry, mode 18, frames, node grid
void DrawConstructionOutline();  // borders between cells of different code
void TraceIsotherms();           // the level ladder and its isotherms
void DrawLegendAndLabels();      // level values, end temperatures, labels
void DescribeDrawnPlot();        // what was drawn, for the displays
[[noreturn]] void ClosePlot();   // the last pause and the stop
