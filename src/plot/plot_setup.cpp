#include "platform/screen/screen.h"
#include "plot/plot.h"
#include "plot/plot_state.h"

PlotState Plot{};

void SetUpPlot() {
    Shared.GridStepY = 20.0f;
    Shared.GridStepX = 20.0f;
    Shared.GridOriginX = 40.0f;
    Shared.GridOriginY = 40.0f;

    // The dialogue's text page goes first, so nothing of it shows should the
    // graphics mode be unavailable.
    ClearScreen(0);
    SetMode(18);
    // Palette entry 0, and with it every undrawn pixel, becomes a near-black
    // dark red.
    SetBackground(7);

    SetDrawColour(10);
    DrawBox(2, 4.0, 20.0, 636.0, 440.0);  // OuterFrame
    SetDrawColour(14);
    DrawBox(2, 490.0, 280.0, 610.0, 400.0);  // SideFrame
    SetDrawColour(8);
    DrawBox(2, 40.0, 40.0, 440.0, 420.0);  // GridFrame

    Shared.GridEndX = 440.0f;
    Shared.GridEndY = 420.0f;

    Plot.NodeX(1) = 40.0f;
    Plot.NodeY(1) = 40.0f;
    for (int i = 1; i <= 19; ++i)
        Plot.NodeY(i + 1) = Real32(double(Plot.NodeY(i)) + double(Shared.GridStepY));
    for (int i = 1; i <= 19; ++i)
        Plot.NodeX(i + 1) = Real32(double(Plot.NodeX(i)) + double(Shared.GridStepX));

    // The grid lines stop where the frame's sides do: the vertical ones at its
    // bottom, the horizontal ones run on to its right side, a column beyond
    // the last node.
    for (int i = 1; i <= 20; ++i) {
        MoveTo(Plot.NodeX(i), Shared.GridOriginY);
        LineTo(Plot.NodeX(i), Shared.GridEndY);
    }
    for (int i = 1; i <= 20; ++i) {
        MoveTo(Shared.GridOriginX, Plot.NodeY(i));
        LineTo(Shared.GridEndX, Plot.NodeY(i));
    }
}
