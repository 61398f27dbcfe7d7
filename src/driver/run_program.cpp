/*
 * Runs the phases in sequence over shared static state, and can put that state back to its
 * starting values for another run.
 */
#include "driver/run_program.h"
#include "fieldfile/field_file.h"
#include "platform/hub/platform.h"
#include "platform/io/console_state.h"
#include "plot/plot.h"
#include "plot/plot_state.h"
#include "state/shared_state.h"
#include "textscreens/text_screens.h"

void RunProgram() {
    LoadFieldFile();
    ShowTitleScreen();
    RunProblemTypeDialogue();
    SetUpPlot();
    DrawConstructionOutline();
    TraceIsotherms();
    DrawLegendAndLabels();
    // Has to precede ClosePlot, which never returns.
    DescribeDrawnPlot();
    ClosePlot();
}

void StartFreshRun() {
    Shared = SharedState{};
    Plot = PlotState{};
    ResetConsole();
    Platform::instance().reset();
}
