#include "platform/screen/screen.h"
#include "plot/plot.h"
#include "plot/plot_state.h"

// The borders between cells of different code are drawn in the background
// colour, so they show as gaps cut into the node grid. The pen steps to the
// next node after every cell, drawn or not.
void DrawConstructionOutline() {
    SetDrawColour(0);

    // Horizontal borders: between rows j-1 and j, for j = 3..20.
    for (int j = 3; j <= 20; ++j) {
        float x = Shared.GridOriginX;
        float y = j == 3 ? Real32(double(Shared.GridStepY) * 2.0 + double(Shared.GridOriginY))
                         : Real32(double(Shared.GridOriginY) + double(j - 1) * double(Shared.GridStepY));
        MoveTo(x, y);
        for (int i = 1; i <= 20; ++i) {
            // Widened to 32 bits, so the codes compare correctly whatever they are.
            const std::int32_t below = Shared.CodeGrid(i, j);
            const std::int32_t above = Shared.CodeGrid(i, j - 1);
            x = Real32(double(x) + double(Shared.GridStepX));
            if (below - above != 0) LineTo(x, y);
            MoveTo(x, y);
        }
    }

    // Vertical borders: between columns i-1 and i, for i = 2..20, rows 3..19.
    float x = Shared.GridOriginX;
    for (int i = 2; i <= 20; ++i) {
        x = Real32(double(x) + double(Shared.GridStepX));
        float y = Real32(double(Shared.GridStepY) * 2.0 + double(Shared.GridOriginY));
        MoveTo(x, y);
        for (int j = 3; j <= 19; ++j) {
            const std::int32_t right = Shared.CodeGrid(i, j);
            const std::int32_t left = Shared.CodeGrid(i - 1, j);
            y = Real32(double(y) + double(Shared.GridStepY));
            if (right - left != 0) LineTo(x, y);
            MoveTo(x, y);
        }
    }
}
