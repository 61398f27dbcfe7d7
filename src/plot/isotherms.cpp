#include <cmath>

#include "platform/screen/screen.h"
#include "plot/plot.h"
#include "plot/plot_state.h"

// Reals are stored as 32-bit floats, rounded at every store; the arithmetic
// inside one expression is done in double.

namespace {

constexpr int kStepsPerSide = 20;
constexpr std::int32_t MaxLevelCount = 1000;

enum class Side { UpperRight, Right, Bottom };

// The centre of cell (i, j), where TempGrid(i, j) is drawn.
float CentreX(int i) {
    return Real32(double(Shared.GridOriginX) + double(Shared.GridStepX) * double(i - 1) +
                  double(Shared.GridStepX) / 2.0);
}
float CentreY(int j) {
    return Real32(double(Shared.GridOriginY) + double(Shared.GridStepY) * double(j - 1) +
                  double(Shared.GridStepY) / 2.0);
}

// Whole units from the colder end to the crossing: the first of the side's
// steps that comes within less than 1.0 of the level. When the side spans 20
// degrees or more no step may come that close; then the step nearest to the
// level is taken, the first one on a tie.
int PlacementOffset(float tCold, float tWarm, float level) {
    const float step = Real32((double(tWarm) - double(tCold)) / double(kStepsPerSide));
    float t = Real32(double(tCold) + double(step));
    int nearest = 1;
    double nearestGap = std::numeric_limits<double>::infinity();
    for (int k = 1; k <= kStepsPerSide; ++k) {
        const double gap = std::fabs(double(t) - double(level));
        // The integer part of 10 |t - L| is 9 or less; said without the
        // conversion, which would cost more than the rest of the step.
        if (!(10.0 * gap >= 10.0)) return k;
        if (gap < nearestGap) {
            nearestGap = gap;
            nearest = k;
        }
        // The steps never go down, so once one lies a whole degree above the
        // level no later one can qualify or come nearer.
        if (double(t) - double(level) >= 1.0) break;
        t = Real32(double(t) + double(step));
    }
    return nearest;
}

void RecordCrossing(int i, int j, float x, float y) {
    Plot.CrossingFlag(j, i) = 1;
    Plot.CrossingX(j, i) = x;
    Plot.CrossingY(j, i) = y;

    // A symmetric problem joins a crossing only to one in the square on its
    // left; the pieces are tied together by the second pass. Column 1 has no
    // square on its left and always takes the pen path.
    if (Shared.ProblemType == 0 && i > 1 && Plot.CrossingFlag(j, i - 1) == 0) {
        MoveTo(x, y);
        return;
    }
    if (Plot.PenState == 0.0f) {
        MoveTo(x, y);
        Plot.RowStartX = x;
        Plot.RowStartY = y;
        Plot.PenState = 2.0f;
    } else {
        LineTo(x, y);
    }
}

// Tests one side of scan square (i, j) for a crossing of the current level
// and records the crossing. Returns whether there was one.
bool TestSide(Side side, int i, int j) {
    float t1 = 0.0f, t2 = 0.0f;
    bool firstColder = false;
    switch (side) {
    case Side::UpperRight:
        t1 = Shared.TempGrid(i + 1, 2);
        t2 = Shared.TempGrid(i + 1, 3);
        firstColder = !(t1 > t2);
        break;
    case Side::Right:
        t1 = Shared.TempGrid(i + 1, j);
        t2 = Shared.TempGrid(i + 1, j + 1);
        firstColder = t2 > t1;
        break;
    case Side::Bottom:
        t1 = Shared.TempGrid(i, j + 1);
        t2 = Shared.TempGrid(i + 1, j + 1);
        firstColder = t2 > t1;
        break;
    }
    const float tCold = firstColder ? t1 : t2;
    const float tWarm = firstColder ? t2 : t1;
    const float level = Shared.IsothermLevel;

    // A right side must straddle the level; the others may touch it.
    const bool crosses =
        side == Side::Right ? (tCold < level && level < tWarm) : (tCold <= level && level <= tWarm);
    if (!crosses) return false;

    const int k = PlacementOffset(tCold, tWarm, level);
    float x = 0.0f, y = 0.0f;
    switch (side) {
    case Side::UpperRight:
        x = CentreX(i + 1);
        y = firstColder ? Real32(double(CentreY(2)) + k) : Real32(double(CentreY(3)) - k);
        break;
    case Side::Right:
        x = CentreX(i + 1);
        y = firstColder ? Real32(double(CentreY(j)) + k) : Real32(double(CentreY(j + 1)) - k);
        break;
    case Side::Bottom:
        y = CentreY(j + 1);
        x = firstColder ? Real32(double(CentreX(i)) + k) : Real32(double(CentreX(i + 1)) - k);
        break;
    }

    if (side == Side::Right) Plot.LowerEdgeSeen = 1.0f;
    RecordCrossing(i, j, x, y);
    return true;
}

void EndRow(int j) {
    for (int i = 1; i <= 20; ++i) {
        if (Plot.CrossingFlag(j, i) == 1) {
            Plot.RowStartX = Plot.CrossingX(j, i);
            Plot.RowStartY = Plot.CrossingY(j, i);
            break;
        }
    }
    if (Plot.PenState == 2.0f) MoveTo(Plot.RowStartX, Plot.RowStartY);
    Plot.LowerEdgeSeen = 0.0f;
}

// The topmost crossing of column c, or 0 when it has none.
int TopmostRow(int c) {
    for (int r = 2; r <= 20; ++r)
        if (Plot.CrossingFlag(r, c) == 1) return r;
    return 0;
}

// Symmetric problems: one line through the topmost crossing of each column.
void SecondPass() {
    for (int c = 2; c <= 20; ++c) {
        if (const int r = TopmostRow(c)) {
            MoveTo(Plot.CrossingX(r, c), Plot.CrossingY(r, c));
            break;
        }
    }
    for (int c = 3; c <= 19; ++c) {
        if (const int r = TopmostRow(c)) LineTo(Plot.CrossingX(r, c), Plot.CrossingY(r, c));
    }
}

void TraceLevel() {
    const double offLevel = std::fabs(double(Shared.TempGrid(1, 3)) - double(Shared.IsothermLevel));
    if (TruncateToInt(10.0 * offLevel) <= 1) {
        MoveTo(CentreX(1), CentreY(3));
        Plot.PenState = 1.0f;
    } else {
        Plot.PenState = 0.0f;
    }
    Plot.LowerEdgeSeen = 0.0f;

    for (int j = 3; j <= 18; ++j) {
        for (int i = 1; i <= 19; ++i) {
            if (j == 3) TestSide(Side::UpperRight, i, j);
            TestSide(Side::Right, i, j);
            if (Plot.LowerEdgeSeen == 0.0f) TestSide(Side::Bottom, i, j);
        }
        EndRow(j);
    }

    if (Shared.ProblemType == 0) SecondPass();

    Plot.CrossingFlag = {};
    Plot.CrossingX = {};
    Plot.CrossingY = {};
}

}  // namespace

void TraceIsotherms() {
    Shared.LevelColour = kFirstLevelColour;
    SetDrawColour(kFirstLevelColour);
    Shared.LevelCount = 1;
    Shared.LevelStep = 10.0f;
    Shared.EndTemperature = Shared.TempGrid(18, 18);
    Shared.IsothermLevel = Real32(double(Shared.TempGrid(1, 2)) + double(Shared.LevelStep));

    for (;;) {
        TraceLevel();

        const float previous = Shared.IsothermLevel;
        Shared.IsothermLevel = Real32(double(Shared.IsothermLevel) + double(Shared.LevelStep));
        Shared.LevelColour += 1;
        SetDrawColour(Shared.LevelColour);

        // The ladder ends at the first level within half a step of the end
        // temperature, and also once it has passed that temperature, once the
        // level no longer grows in 32 bits, or after MaxLevelCount levels.
        const float distance = Real32(double(Shared.IsothermLevel) - double(Shared.EndTemperature));
        if (distance >= -5.0f) break;
        if (Shared.IsothermLevel == previous) break;
        if (Shared.LevelCount >= MaxLevelCount) break;
        Shared.LevelCount += 1;
    }
}
