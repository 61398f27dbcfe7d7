// The phases of a run, in the order the driver runs them. Each is one
// operation without arguments; they share only `Shared` and the screen.
#pragma once

void LoadFieldFile();             // fieldfile/
void ShowTitleScreen();           // textscreens/
void RunProblemTypeDialogue();    // textscreens/
void SetUpPlot();                 // plot/: geometry, mode 18, frames, node grid
void DrawConstructionOutline();   // plot/
void TraceIsotherms();            // plot/
void DrawLegendAndLabels();       // plot/
[[noreturn]] void ClosePlot();    // plot/: the last pause and the stop

// The whole sequence; ends inside ClosePlot (or a run-time error).
[[noreturn]] void RunProgram();
