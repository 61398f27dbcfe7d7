#include "phases.h"

void RunProgram() {
    LoadFieldFile();
    ShowTitleScreen();
    RunProblemTypeDialogue();
    SetUpPlot();
    DrawConstructionOutline();
    TraceIsotherms();
    DrawLegendAndLabels();
    ClosePlot();
}
