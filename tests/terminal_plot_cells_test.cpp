// The mode-18 screen as character cells: the program's text as characters,
// thin symbols for the drawing, and the rows shared out on short terminals.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <ostream>
#include <set>
#include <string>

#include "platform/hub/module_host.h"
#include "platform/screen/cp866.h"
#include "platform/screen/vga_screen.h"
#include "platform/terminal/plot_cells.h"

using namespace term;

namespace {

std::array<bool, 30> textAt(std::initializer_list<int> rows) {
    std::array<bool, 30> text{};
    for (int r : rows) text[static_cast<std::size_t>(r)] = true;
    return text;
}

// The plot's own text rows: temperatures, legend, prompt.
const std::array<bool, 30> kPlotText = textAt({3, 18, 19, 20, 21, 22, 28});

struct RowsCase {
    int terminalRows;
    std::array<bool, 30> text;
};
void PrintTo(const RowsCase& c, std::ostream* os) { *os << c.terminalRows << " rows"; }

class RowMapping : public ::testing::TestWithParam<RowsCase> {};

// Whatever the height, the bands cover the screen once, top to bottom, and
// every text row that can have a row of its own has one, shown 1:1.
TEST_P(RowMapping, CoversTheScreenAndGivesTextRowsTheirOwn) {
    const RowsCase& c = GetParam();
    const std::vector<RowBand> bands = mapPlotRows(c.text, c.terminalRows);
    ASSERT_EQ(static_cast<int>(bands.size()), std::min(c.terminalRows, 30));
    int y = 0;
    for (const RowBand& band : bands) {
        EXPECT_EQ(band.top, y);
        EXPECT_GE(band.bottom, band.top + 1);
        y = band.bottom;
    }
    EXPECT_EQ(y, 480);
    const int textRows = static_cast<int>(std::count(c.text.begin(), c.text.end(), true));
    int runs = 0;
    for (int r = 0; r < 30; ++r)
        runs += !c.text[static_cast<std::size_t>(r)] && (r == 0 || c.text[static_cast<std::size_t>(r - 1)]);
    std::set<int> shown;
    for (const RowBand& band : bands)
        if (band.textRow >= 0) {
            EXPECT_EQ(band.top, band.textRow * 16);
            EXPECT_EQ(band.bottom, band.top + 16);
            shown.insert(band.textRow);
        }
    if (textRows + runs <= c.terminalRows) {
        for (int r = 0; r < 30; ++r) EXPECT_EQ(shown.count(r) == 1, c.text[static_cast<std::size_t>(r)]) << r;
    } else {
        EXPECT_TRUE(shown.empty()) << "too few rows for text and drawing apart: all share alike";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Heights, RowMapping,
    ::testing::Values(RowsCase{30, kPlotText}, RowsCase{60, kPlotText}, RowsCase{25, kPlotText},
                      RowsCase{24, kPlotText}, RowsCase{12, kPlotText}, RowsCase{8, kPlotText},
                      RowsCase{7, kPlotText}, RowsCase{5, kPlotText}, RowsCase{1, kPlotText},
                      RowsCase{25, textAt({})}, RowsCase{25, textAt({0, 29})},
                      RowsCase{10, textAt({0, 1, 2, 3, 4, 5, 6, 7, 8, 9})}),
    [](const ::testing::TestParamInfo<RowsCase>& info) {
        return std::to_string(info.param.terminalRows) + "_rows_" + std::to_string(info.index);
    });

bool braille(char32_t ch) { return ch >= 0x2800 && ch <= 0x28FF; }

class PlotCellsTest : public ::testing::Test {
protected:
    void SetUp() override {
        s.setMode(18);
        s.setBackground(7);
        s.setDrawColour(7);
        s.moveTo(100, 0);
        s.lineTo(100, 479);  // one pixel wide, column 12 of every row
        s.setTextColour(10);
        s.setTextCell(20, 67);
        write(" -16  ");
        s.setTextCell(21, 67);
        write("  -6  ");
        s.setTextColour(14);
        s.setTextCell(4, 45);
        write(
            " -26  \xF8"
            "C ");
        s.setTextColour(15);
        s.setTextCell(29, 11);
        write("PRESS KEY");
        // A line drawn later over the first letter of "KEY".
        s.setDrawColour(12);
        s.moveTo(128, 450);
        s.lineTo(132, 450);
    }
    void write(std::string_view text) { s.writeText(text.data(), static_cast<int>(text.size())); }
    // The terminal row that shows screen row `row` (0-based) 1:1.
    int rowShowing(const PlotCells& cells, int row) {
        for (std::size_t r = 0; r < cells.bands().size(); ++r)
            if (cells.bands()[r].textRow == row) return static_cast<int>(r);
        return -1;
    }

    std::unique_ptr<vga::VirtualScreen> screen = std::make_unique<vga::VirtualScreen>();
    vga::VirtualScreen& s = *screen;
    const std::uint32_t background = vga::packRgb(vga::Rgb{7, 0, 0});
};

TEST_F(PlotCellsTest, TextIsCharactersAndLinesAreThinSymbols) {
    PlotCells cells(SymbolSet::Thin, programHost());
    const TermGrid g = cells.render(s, PlotShape{80, 25});
    ASSERT_EQ(g.rows(), 25);
    ASSERT_EQ(g.columns(), 80);
    const int legend = rowShowing(cells, 19), base = rowShowing(cells, 3), prompt = rowShowing(cells, 28);
    ASSERT_GE(legend, 0);
    ASSERT_GE(base, 0);
    ASSERT_GE(prompt, 0);
    const std::uint32_t green = vga::packRgb(vga::kStandardPalette[10]),
                        yellow = vga::packRgb(vga::kStandardPalette[14]);
    EXPECT_EQ(g.at(legend, 67), (TermCell{U'-', green, background, false}));
    EXPECT_EQ(g.at(legend, 69), (TermCell{U'6', green, background, false}));
    EXPECT_EQ(g.at(base, 50), (TermCell{U'°', yellow, background, false}));
    EXPECT_EQ(g.at(base, 51), (TermCell{U'C', yellow, background, false}));
    EXPECT_EQ(g.at(prompt, 10).ch, U'P');
    EXPECT_NE(g.at(prompt, 16).ch, U'K') << "drawn over since: graphics";
    EXPECT_EQ(g.at(prompt, 17).ch, U'E');
    // The one-pixel line: a symbol in every row, in its exact colour over
    // the exact background, never a solid block (the prompt was written over it).
    const std::uint32_t grey = vga::packRgb(vga::kStandardPalette[7]);
    for (int r = 0; r < g.rows(); ++r) {
        if (r == prompt) continue;
        const TermCell& cell = g.at(r, 12);
        EXPECT_TRUE(braille(cell.ch)) << "row " << r << ": U+" << std::hex << static_cast<unsigned>(cell.ch);
        EXPECT_EQ(cell.fg, grey) << r;
        EXPECT_EQ(cell.bg, background) << r;
    }
    EXPECT_EQ(g.at(10, 30), (TermCell{U' ', background, background, false})) << "empty background";
}

TEST_F(PlotCellsTest, AFullTerminalShowsEveryRowOneToOne) {
    PlotCells cells(SymbolSet::Thin, programHost());
    const TermGrid g = cells.render(s, plotShape(80, 40));
    ASSERT_EQ(g.rows(), 30);
    EXPECT_EQ(g.at(19, 67).ch, U'-');
    EXPECT_EQ(g.at(28, 10).ch, U'P');
}

TEST(PlotShape, FollowsTheTerminalInStepsThatKeepTheGridEven) {
    const struct {
        int columns, rows;
        PlotShape shape;
        // clang-format off
    } cases[] = {
        {80, 25, {80, 25}},   {80, 24, {80, 24}},     {80, 30, {80, 30}},     {81, 31, {80, 30}},
        {120, 40, {96, 36}},  {200, 60, {160, 60}},   {400, 60, {160, 60}},   {200, 25, {80, 25}},
        {60, 20, {48, 20}},   {60, 40, {48, 30}},     {40, 12, {32, 12}},     {10, 5, {10, 5}},
        {10000, 10000, {320, 120}}, {65535, 65535, {320, 120}}, {0, 0, {0, 0}}, {-3, 7, {0, 7}},
    };
    // clang-format on
    for (const auto& c : cases) {
        const PlotShape shape = plotShape(c.columns, c.rows);
        EXPECT_EQ(shape, c.shape) << c.columns << 'x' << c.rows << ": " << shape.columns << 'x' << shape.rows;
    }
}

// The text of the cells [column, column + length) of a grid's row.
std::string cellsText(const TermGrid& g, int row, int column, int length) {
    std::string text;
    for (int c = column; c < column + length && c < g.columns(); ++c)
        cp866::appendUtf8(text, g.at(row, c).ch);
    return text;
}

// Where `text` stands in the grid: row and column of its first cell.
std::pair<int, int> find(const TermGrid& g, std::string_view text) {
    for (int r = 0; r < g.rows(); ++r) {
        const std::string row = cellsText(g, r, 0, g.columns());
        const std::size_t at = row.find(text);
        if (at == std::string::npos) continue;
        int column = 0;
        for (std::size_t i = 0; i < at;) {
            cp866::decodeUtf8(row, i);
            ++column;
        }
        return {r, column};
    }
    return {-1, -1};
}

class ScaledPlot : public PlotCellsTest, public ::testing::WithParamInterface<PlotShape> {};

// On any size the text stays text in its colours, in the middle of where
// its cells went, the legend's values aligned as written; the one-pixel
// line stays a line of dots where its pixels went.
TEST_P(ScaledPlot, KeepsTheTextAsTextWhereItsCellsWent) {
    const PlotShape shape = GetParam();
    PlotCells cells(SymbolSet::Thin, programHost());
    const TermGrid g = cells.render(s, shape);
    ASSERT_EQ(g.rows(), shape.rows);
    ASSERT_EQ(g.columns(), shape.columns);
    const auto [legendRow, legendColumn] = find(g, "-16");
    const auto [nextRow, nextColumn] = find(g, "-6");
    ASSERT_GE(legendRow, 0);
    ASSERT_GT(nextRow, legendRow);
    EXPECT_EQ(nextColumn, legendColumn + 1) << "right-aligned as written";
    // " -16  " was written over screen columns 66..71 (0-based); the middle
    // of those went to 69 * w / 80, and the middle of the text is there.
    const int middle = 69 * shape.columns / 80;
    EXPECT_LE(std::abs(legendColumn - 1 + 3 - middle), 1) << legendColumn;
    EXPECT_EQ(g.at(legendRow, legendColumn).fg, vga::packRgb(vga::kStandardPalette[10]));
    EXPECT_EQ(g.at(legendRow, legendColumn).bg, background);
    const auto [baseRow, baseColumn] = find(g, "-26  °C");
    EXPECT_GE(baseRow, 0);
    EXPECT_LT(baseRow, legendRow);
    EXPECT_GE(find(g, "PRESS").first, nextRow);
    // The line at x = 100: dots in the column its pixels went to, in the
    // rows that hold no text.
    const int lineColumn = 100 * shape.columns / 640;
    int dots = 0;
    for (int r = 0; r < g.rows(); ++r) dots += braille(g.at(r, lineColumn).ch);
    EXPECT_GE(dots, g.rows() - 4) << "column " << lineColumn;
    // A cell of the prompt's text (row 28, from column 10) is where that
    // text went, the cell right after it too: where the cursor waits.
    const auto [promptRow, promptColumn] = find(g, "PRESS");
    EXPECT_EQ(cells.cellOf(28, 10), (std::pair<int, int>{promptRow, promptColumn}));
    EXPECT_EQ(cells.cellOf(28, 16), (std::pair<int, int>{promptRow, promptColumn + 6}));
}

INSTANTIATE_TEST_SUITE_P(Shapes, ScaledPlot,
                         ::testing::Values(PlotShape{80, 25}, PlotShape{160, 60}, PlotShape{96, 36},
                                           PlotShape{48, 20}, PlotShape{320, 120}),
                         [](const ::testing::TestParamInfo<PlotShape>& info) {
                             return std::to_string(info.param.columns) + "x" +
                                    std::to_string(info.param.rows);
                         });

TEST_F(PlotCellsTest, TheLinuxConsoleGetsOnlyWhatItsFontsHold) {
    std::set<char32_t> allowed{U' '};
    for (int byte = 0xB0; byte <= 0xDF; ++byte)
        allowed.insert(cp866::displayedCharacter(static_cast<std::uint8_t>(byte)));
    for (char32_t ch : std::u32string_view(U"-0123456789°CPRESKY")) allowed.insert(ch);
    PlotCells cells(SymbolSet::LinuxConsole, programHost());
    const TermGrid g = cells.render(s, PlotShape{80, 25});
    ASSERT_EQ(g.rows(), 25);
    for (int r = 0; r < g.rows(); ++r)
        for (int c = 0; c < g.columns(); ++c)
            EXPECT_EQ(allowed.count(g.at(r, c).ch), 1u)
                << r << ',' << c << ": U+" << std::hex << static_cast<unsigned>(g.at(r, c).ch);
    EXPECT_NE(g.at(5, 12).ch, U' ') << "the line still shows";
}

}  // namespace
