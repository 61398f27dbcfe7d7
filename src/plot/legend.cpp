#include <cstring>

#include "platform/io/console.h"
#include "platform/screen/cp866.h"
#include "platform/screen/screen.h"
#include "plot/plot.h"
#include "plot/plot_state.h"

namespace {

// A blank, a number text and the unit behind it: " -20  °C ".
void WriteTemperature(int row, std::int32_t value) {
    char numberText[4];
    FormatInteger(numberText, 4, value, 3);
    constexpr auto unit = cp866text<" °C ">;
    char bytes[9];
    bytes[0] = ' ';
    std::memcpy(bytes + 1, numberText, 4);
    std::memcpy(bytes + 5, unit.data(), 4);
    SetTextCell(row, 45);
    WriteText(bytes, 9);
}

}  // namespace

void DrawLegendAndLabels() {
    // The level values, one row each in the colour of its isotherm. From the
    // twelfth level on the rows lie below the screen and the screen keeps
    // them on its last row.
    Shared.LevelColour = kFirstLevelColour;
    std::int32_t row = 20;
    float value = Shared.TempGrid(1, 2);
    const std::int32_t levels = Shared.LevelCount;
    for (std::int32_t k = 1; k <= levels; ++k) {
        // The sum is truncated before it is narrowed, as the level was formed.
        const double sum = double(value) + double(Shared.LevelStep);
        const std::int32_t shown = TruncateToInt(sum);
        value = Real32(sum);

        SetTextColour(Shared.LevelColour);
        SetTextCell(row, 67);
        char levelText[4];
        FormatInteger(levelText, 4, shown, 3);
        char bytes[6];
        bytes[0] = ' ';
        std::memcpy(bytes + 1, levelText, 4);
        bytes[5] = ' ';
        WriteText(bytes, 6);

        row += 1;
        Shared.LevelColour += 1;
    }

    // The two temperatures the ladder runs between.
    const std::int32_t endShown = TruncateToInt(Shared.EndTemperature);
    const std::int32_t baseShown = TruncateToInt(Shared.TempGrid(1, 2));
    SetTextColour(14);
    WriteTemperature(4, baseShown);
    WriteTemperature(19, endShown);

    // The unit label and the axis numbers are written in the background
    // colour: their cells blank out what lies beneath them.
    SetTextColour(0);
    SetTextCell(17, 67);
    constexpr auto unitLabel = cp866::join(cp866text<"t °C ">, cp866::zeros<2>());
    WriteText(unitLabel.data(), unitLabel.size());

    SetTextColour(0);
    constexpr auto topLeft = cp866::join(cp866text<"  1         5           10 ">, cp866::zeros<2>());
    constexpr auto topRight = cp866::join(cp866text<"          15           20 ">, cp866::zeros<2>());
    constexpr auto sideOne = cp866::join(cp866text<"1">, cp866::zeros<2>());
    constexpr auto sideFive = cp866::join(cp866text<"5">, cp866::zeros<2>());
    static_assert(topLeft.size() == 29 && topRight.size() == 28 && sideOne.size() == 3);
    SetTextCell(2, 5);
    WriteText(topLeft.data(), topLeft.size());
    SetTextCell(2, 31);
    WriteText(topRight.data(), topRight.size());
    SetTextCell(4, 3);
    WriteText(sideOne.data(), sideOne.size());
    SetTextCell(9, 3);
    WriteText(sideFive.data(), sideFive.size());

    std::int32_t number = 5;
    row = 9;
    do {
        number += 5;
        row += 6;
        char numberText[2];
        FormatInteger(numberText, 2, number, 2);
        const char bytes[4] = {' ', numberText[0], numberText[1], ' '};
        SetTextCell(row, 2);
        WriteText(bytes, 4);
    } while (number != 20);
}

void ClosePlot() {
    WriteRecords("(/)");
    constexpr auto prompt = cp866text<"          PRESS KEY \" ENTER \" ">;
    static_assert(prompt.size() == 30);
    PauseForEnter(prompt.data(), prompt.size());
    ClearScreen(0);
    SetMode(-1);
    StopProgram();
}
