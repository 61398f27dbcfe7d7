#include "driver/run_program.h"
#include "fieldfile/field_file.h"
#include "plot/plot.h"
#include "textscreens/text_screens.h"

void RunProgram() {
    LoadFieldFile();
    ShowTitleScreen();
    RunProblemTypeDialogue();
    SetUpPlot();
    DrawConstructionOutline();
    TraceIsotherms();
    DrawLegendAndLabels();
    DescribeDrawnPlot();
    ClosePlot();
}
